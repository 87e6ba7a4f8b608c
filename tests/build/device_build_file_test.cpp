// Android.bp builds the device library from the same sources, libraries and
// version script as the CMake build. A unit added to one build and not the
// other links on the host and fails (or silently lacks symbols) on the device.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kRoot = CAMSCHED_SOURCE_ROOT;

bool ReadFile(const std::string& path, std::string* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    *out = s.str();
    return true;
}

// ------------------------------------------------------------ Android.bp

// Properties of one module: strings and lists of strings, by name. Nested
// maps (arch, target, ...) are flattened with a dotted name.
struct Module {
    std::string type;
    std::map<std::string, std::vector<std::string>> props;
};

class BlueprintReader {
public:
    explicit BlueprintReader(const std::string& text) : m_text(text) {}

    // False with a message on anything outside the subset used here.
    bool Read(std::vector<Module>* modules, std::string* error) {
        for (;;) {
            Skip();
            if (m_pos >= m_text.size()) return true;
            Module m;
            if (!Identifier(&m.type)) return Fail("module type expected", error);
            Skip();
            if (!Eat('{')) return Fail("'{' expected after " + m.type, error);
            if (!Body("", &m, error)) return false;
            modules->push_back(m);
        }
    }

private:
    bool Fail(const std::string& what, std::string* error) {
        *error = what + " at offset " + std::to_string(m_pos);
        return false;
    }
    void Skip() {
        while (m_pos < m_text.size()) {
            if (std::isspace(static_cast<unsigned char>(m_text[m_pos]))) {
                ++m_pos;
            } else if (m_text.compare(m_pos, 2, "//") == 0) {
                while (m_pos < m_text.size() && m_text[m_pos] != '\n') ++m_pos;
            } else if (m_text.compare(m_pos, 2, "/*") == 0) {
                const size_t end = m_text.find("*/", m_pos + 2);
                m_pos = end == std::string::npos ? m_text.size() : end + 2;
            } else {
                return;
            }
        }
    }
    bool Eat(char c) {
        Skip();
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    bool Identifier(std::string* out) {
        Skip();
        const size_t start = m_pos;
        while (m_pos < m_text.size() &&
               (std::isalnum(static_cast<unsigned char>(m_text[m_pos])) || m_text[m_pos] == '_')) {
            ++m_pos;
        }
        *out = m_text.substr(start, m_pos - start);
        return !out->empty();
    }
    bool String(std::string* out) {
        if (!Eat('"')) return false;
        const size_t end = m_text.find('"', m_pos);
        if (end == std::string::npos) return false;
        *out = m_text.substr(m_pos, end - m_pos);
        m_pos = end + 1;
        return true;
    }
    // After '{': name: value pairs up to the closing '}'.
    bool Body(const std::string& prefix, Module* m, std::string* error) {
        for (;;) {
            if (Eat('}')) return true;
            std::string name;
            if (!Identifier(&name)) return Fail("property name expected", error);
            if (!Eat(':')) return Fail("':' expected after " + name, error);
            const std::string key = prefix + name;
            std::vector<std::string>& values = m->props[key];
            Skip();
            std::string value;
            if (Eat('[')) {
                while (!Eat(']')) {  // a trailing comma is allowed
                    if (!String(&value)) return Fail("string expected in list " + key, error);
                    values.push_back(value);
                    if (Eat(']')) break;
                    if (!Eat(',')) return Fail("',' or ']' expected in " + key, error);
                }
            } else if (Eat('{')) {
                if (!Body(key + ".", m, error)) return false;
            } else if (String(&value)) {
                values.push_back(value);
            } else if (Identifier(&value)) {  // true, false, numbers
                values.push_back(value);
            } else {
                return Fail("value expected for " + key, error);
            }
            if (!Eat(',')) {
                if (Eat('}')) return true;
                return Fail("',' or '}' expected after " + key, error);
            }
        }
    }

    const std::string& m_text;
    size_t m_pos = 0;
};

// ------------------------------------------------------------ the CMake side

struct CMakeLibrary {
    std::set<std::string> sources;  // relative to the source root
    std::vector<std::string> links;
    std::vector<std::string> linkOptions;
};

std::string RelativeToRoot(const std::string& dir, const std::string& path) {
    std::string full = !path.empty() && path[0] == '/' ? path : dir + "/" + path;
    if (full.compare(0, kRoot.size() + 1, kRoot + "/") == 0) full = full.substr(kRoot.size() + 1);
    return full;
}

bool IsCompiled(const std::string& path) {
    for (const char* ext : {".c", ".cc", ".cpp"}) {
        const std::string e = ext;
        if (path.size() > e.size() && path.compare(path.size() - e.size(), e.size(), e) == 0) return true;
    }
    return false;
}

CMakeLibrary ReadCMakeLibrary() {
    CMakeLibrary lib;
    std::string text;
    EXPECT_TRUE(ReadFile(CAMSCHED_LIBRARY_BUILD_FILE, &text)) << CAMSCHED_LIBRARY_BUILD_FILE;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::istringstream f(line);
        std::string field;
        while (std::getline(f, field, '\t')) fields.push_back(field);
        if (fields.size() == 3 && fields[0] == "source" && IsCompiled(fields[2])) {
            lib.sources.insert(RelativeToRoot(fields[1], fields[2]));
        } else if (fields.size() == 2 && fields[0] == "link") {
            lib.links.push_back(fields[1]);
        } else if (fields.size() == 2 && fields[0] == "option") {
            lib.linkOptions.push_back(fields[1]);
        }
    }
    return lib;
}

class DeviceBuildFile : public ::testing::Test {
protected:
    void SetUp() override {
        cmake = ReadCMakeLibrary();
        ASSERT_FALSE(cmake.sources.empty()) << "no library sources in " << CAMSCHED_LIBRARY_BUILD_FILE;

        std::string text;
        ASSERT_TRUE(ReadFile(kRoot + "/Android.bp", &text)) << kRoot << "/Android.bp";
        std::vector<Module> modules;
        std::string error;
        ASSERT_TRUE(BlueprintReader(text).Read(&modules, &error)) << "Android.bp: " << error;
        for (const Module& m : modules) {
            auto name = m.props.find("name");
            if (m.type == "cc_library_shared" && name != m.props.end() && name->second.size() == 1 &&
                name->second[0] == "libcamschedVelo") {
                device = m;
                found = true;
            }
        }
        ASSERT_TRUE(found) << "Android.bp has no cc_library_shared named libcamschedVelo";
    }

    const std::vector<std::string>& Prop(const std::string& name) { return device.props[name]; }

    CMakeLibrary cmake;
    Module device;
    bool found = false;
};

TEST_F(DeviceBuildFile, ListsEverySourceOfTheLibrary) {
    const std::vector<std::string>& srcs = Prop("srcs");
    const std::set<std::string> listed(srcs.begin(), srcs.end());
    for (const std::string& source : cmake.sources) {
        EXPECT_EQ(listed.count(source), 1u) << source << " is built into the library by CMake but missing from "
                                            << "the srcs of libcamschedVelo in Android.bp";
    }
}

TEST_F(DeviceBuildFile, ListsNothingElse) {
    std::set<std::string> seen;
    for (const std::string& src : Prop("srcs")) {
        EXPECT_TRUE(seen.insert(src).second) << src << " is listed twice in Android.bp";
        EXPECT_EQ(cmake.sources.count(src), 1u) << src << " is in Android.bp but not among the CMake library's sources";
        std::ifstream exists(kRoot + "/" + src);
        EXPECT_TRUE(exists.good()) << src << " in Android.bp does not exist";
    }
}

TEST_F(DeviceBuildFile, LinksTheLibrariesCMakeLinks) {
    // CMake target -> device module. Threads come with bionic.
    const std::map<std::string, std::string> device_name = {
        {"camsched::tinyxml2", "libtinyxml2"}, {"camsched::liblog", "liblog"},
        {"cutils", "libcutils"},               {"lumenperf_client", "liblumenperf_client"},
        {"c_CamCipher", "libc_CamCipher"},     {"Threads::Threads", ""},
        // The project's own compile options; the device build states its cflags.
        {"camsched_options", ""},
    };
    const std::vector<std::string>& shared = Prop("shared_libs");
    const std::set<std::string> listed(shared.begin(), shared.end());
    std::set<std::string> expected;
    for (const std::string& link : cmake.links) {
        auto it = device_name.find(link);
        ASSERT_NE(it, device_name.end()) << "CMake links libcamschedVelo with " << link
                                         << ": name its device module here and add it to Android.bp";
        if (!it->second.empty()) expected.insert(it->second);
    }
    EXPECT_EQ(listed, expected) << "shared_libs of libcamschedVelo in Android.bp";
}

TEST_F(DeviceBuildFile, UsesTheSameVersionScriptAndWarnings) {
    std::string script;
    const std::string flag = "--version-script=";
    for (const std::string& option : cmake.linkOptions) {
        const size_t at = option.find(flag);
        if (at != std::string::npos) script = RelativeToRoot(kRoot, option.substr(at + flag.size()));
    }
    ASSERT_FALSE(script.empty()) << "the CMake library links without a version script";
    ASSERT_EQ(Prop("version_script").size(), 1u);
    EXPECT_EQ(Prop("version_script")[0], script);

    const std::vector<std::string>& cflags = Prop("cflags");
    const std::set<std::string> flags(cflags.begin(), cflags.end());
    for (const char* warning : {"-Wall", "-Wextra", "-Werror"}) {
        EXPECT_EQ(flags.count(warning), 1u) << warning << " missing from the cflags of libcamschedVelo";
    }
}

}  // namespace
