// Fixture and XML builders for the configuration tests. Texts go straight to
// the parse step; only tests of the decryption step write files, which the
// cipher double hands back as their decrypted text.
#ifndef CAMSCHED_TESTS_PARAM_TEST_SUPPORT_H
#define CAMSCHED_TESTS_PARAM_TEST_SUPPORT_H

#include <android/log.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "CamCipher.h"
#include "log_capture.h"
#include "schedVeloParam.h"

namespace camsched_test {

inline std::string Ptr(const void* p) {
    char buf[32];
    std::snprintf(buf, sizeof(buf), "%p", p);
    return buf;
}

// Scene element with one thermal element per level; each carries
// VELO_TAG_GPU_MIN = level and VELO_TAG_GPU_MAX = tag, so an answer tells
// which entry gave it.
inline std::string Scene(const std::string& name, std::initializer_list<int> levels, int tag = 0,
                         const std::string& enable = "true", int durationMs = 100) {
    std::string xml = "<scence name=\"" + name + "\" enable=\"" + enable + "\"><VELO_TAG_DURATION>" +
                      std::to_string(durationMs) + "</VELO_TAG_DURATION>";
    for (int level : levels) {
        xml += "<thermal level=\"" + std::to_string(level) + "\"><VELO_TAG_GPU_MIN>" + std::to_string(level) +
               "</VELO_TAG_GPU_MIN><VELO_TAG_GPU_MAX>" + std::to_string(tag) + "</VELO_TAG_GPU_MAX></thermal>";
    }
    return xml + "</scence>";
}

// Level elements are named with an 18-character prefix and the level.
inline std::string Temperature(const std::string& enable, std::initializer_list<std::pair<int, int>> levelTemps) {
    std::string xml = "<temperature name=\"t\" enable=\"" + enable + "\">";
    for (const auto& lt : levelTemps) {
        xml += "<VELO_THERMAL_LEVEL" + std::to_string(lt.first) + ">" + std::to_string(lt.second) +
               "</VELO_THERMAL_LEVEL" + std::to_string(lt.first) + ">";
    }
    return xml + "</temperature>";
}

// A well-formed file: the switch first, so the scene walk ends at the last scene.
inline std::string Config(const std::string& scenes, const std::string& tail = "", const std::string& use = "1") {
    return "<camerapowerconfig><usecamerapowerconfig>" + use + "</usecamerapowerconfig>" + scenes + tail +
           "</camerapowerconfig>";
}

class ParamTest : public ::testing::Test {
protected:
    void SetUp() override {
        param = ZrVeloSched::schedVeloParam::GetInstance();
        // Temperature entries survive a load whose file lacks them, so every
        // test starts from one known, disabled table.
        ASSERT_EQ(0, Load(Config(Scene("baseline", {0}), Temperature("false", {{0, 0}}), "0")));
        log.Clear();
    }

    void TearDown() override {
        param->SetLoadListener(nullptr);
        for (const std::string& path : m_paths) unlink(path.c_str());
    }

    std::string WriteFile(const std::string& content) {
        std::string path = ::testing::TempDir() + "paramXXXXXX";
        std::vector<char> name(path.begin(), path.end());
        name.push_back('\0');
        const int fd = mkstemp(name.data());
        EXPECT_GE(fd, 0);
        if (fd < 0) return "";
        EXPECT_EQ(static_cast<ssize_t>(content.size()), write(fd, content.data(), content.size()));
        close(fd);
        m_paths.emplace_back(name.data());
        return m_paths.back();
    }

    int Load(const std::string& content) { return param->ParseConfig(content.data(), content.size(), "text"); }

    // The device library would fail to decrypt a plain file.
    bool UsesCipherDouble() {
        const std::string path = WriteFile("<x/>");
        std::unique_ptr<unsigned char> data;
        unsigned int length = 0;
        const bool ok = Sit::CamCipher::DoDecryptFile(path.c_str(), data, &length);
        const bool plain = ok && length == 4 && std::string(reinterpret_cast<char*>(data.get()), length) == "<x/>";
        delete[] data.release();
        return plain;
    }

    // Texts of the lines one function logged at a priority, in order.
    std::vector<std::string> Texts(const std::string& function, int priority) const {
        std::vector<std::string> out;
        for (const LogLine& l : log.Lines("ZrVeloSched"))
            if (l.function == function && l.priority == priority) out.push_back(l.text);
        return out;
    }

    ZrVeloSched::schedVeloParam* param = nullptr;
    LogCapture log;

private:
    std::vector<std::string> m_paths;
};

}  // namespace camsched_test

#endif  // CAMSCHED_TESTS_PARAM_TEST_SUPPORT_H
