#include "commands.h"

#include <CamCipher.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "config_io.h"
#include "diff.h"
#include "json_shape.h"
#include "schedVelo.h"
#include "schedVeloVocabulary.h"
#include "snapshot.h"

namespace camsched_tools {
namespace {

bool HaveKey() {
    const char* k = std::getenv("CAMSCHED_KEY_FILE");
    if (k && *k) return true;
    std::fprintf(stderr, "camsched-config: no key: give --key FILE or set CAMSCHED_KEY_FILE\n");
    return false;
}

std::string Dump(const nlohmann::json& j) { return j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace); }

}  // namespace

int RunEncrypt(const std::string& in, const std::string& out) {
    Secret data;
    std::string why;
    if (!ReadInput(in, Sit::CamCipher::kMaxPlainLength, &data, &why)) {
        std::fprintf(stderr, "camsched-config: %s\n", why.c_str());
        return 2;
    }
    if (IsSealed(data.data(), data.size())) {
        std::fprintf(stderr, "camsched-config: %s is already encrypted\n", DisplayName(in).c_str());
        return 1;
    }
    if (!HaveKey()) return 2;
    CollectCipherLines();
    TakeCipherLines();
    // Sealed in a private folder first, so that the target is replaced whole or not at all.
    TempDir dir;
    if (!dir.ok()) {
        std::fprintf(stderr, "camsched-config: cannot create a temporary folder\n");
        return 2;
    }
    const std::string sealed = dir.path() + "/sealed";
    if (!Sit::CamCipher::DoEncryptFile(sealed.c_str(), data.data(), static_cast<unsigned int>(data.size()))) {
        std::fprintf(stderr, "camsched-config: cannot encrypt %s: %s\n", DisplayName(in).c_str(),
                     TakeCipherLines().c_str());
        return 1;
    }
    data.Wipe();
    Secret image;
    if (!ReadInput(sealed, MaxInputLength(), &image, &why) || !WriteOutput(out, image.data(), image.size(), &why)) {
        std::fprintf(stderr, "camsched-config: %s\n", why.c_str());
        return 2;
    }
    return 0;
}

int RunDecrypt(const std::string& in, const std::string& out) {
    Secret image;
    std::string why;
    if (!ReadInput(in, MaxInputLength(), &image, &why)) {
        std::fprintf(stderr, "camsched-config: %s\n", why.c_str());
        return 2;
    }
    if (!IsSealed(image.data(), image.size())) {
        std::fprintf(stderr, "camsched-config: %s is not an encrypted configuration\n", DisplayName(in).c_str());
        return 1;
    }
    if (!HaveKey()) return 2;
    CollectCipherLines();
    Secret plain;
    if (!DecryptImage(image, &plain, &why)) {
        std::fprintf(stderr, "camsched-config: cannot decrypt %s: %s\n", DisplayName(in).c_str(),
                     InUserTerms(why, DisplayName(in)).c_str());
        return 1;
    }
    if (!WriteOutput(out, plain.data(), plain.size(), &why)) {
        std::fprintf(stderr, "camsched-config: %s\n", why.c_str());
        return 2;
    }
    return 0;
}

int RunDiff(const std::string& a, const std::string& b, bool json) {
    if (a == "-" && b == "-") {
        std::fprintf(stderr, "camsched-config: only one of the two files can be standard input\n");
        return 2;
    }
    Snapshot sa, sb;
    const std::string* names[2] = {&a, &b};
    Snapshot* shots[2] = {&sa, &sb};
    for (int i = 0; i < 2; ++i) {
        Secret input;
        std::string why;
        if (!ReadInput(*names[i], MaxInputLength(), &input, &why) ||
            !TakeSnapshot(input, DisplayName(*names[i]), shots[i], &why)) {
            std::fprintf(stderr, "camsched-config: %s\n", why.c_str());
            return 2;
        }
        if (!shots[i]->loaded) {
            const std::string where = shots[i]->refusalLine ? ":" + std::to_string(shots[i]->refusalLine) : "";
            std::fprintf(stderr, "camsched-config: %s%s: the loader refuses the file: %s\n", shots[i]->file.c_str(),
                         where.c_str(), shots[i]->refusal.c_str());
            return 2;
        }
    }
    const std::vector<Change> changes = DiffSnapshots(sa, sb);
    if (json) {
        std::printf("%s\n", Dump(DiffJson(sa.file, sb.file, changes)).c_str());
    } else {
        for (const Change& c : changes) std::printf("%s\n", FormatChange(c, sa.file, sb.file).c_str());
    }
    return changes.empty() ? 0 : 1;
}

int RunList(const std::string& what, bool json) {
    nlohmann::json rows = nlohmann::json::array();
    if (what == "scenes") {
        for (const auto& kv : ZrVeloSched::sceneModeNameMap) {
            const auto name = ZrVeloSched::sceneNameMap.find(kv.first);
            const std::string config = name == ZrVeloSched::sceneNameMap.end() ? std::string() : name->second;
            const bool basic = ZrVeloSched::IsBasicScene(kv.first);
            if (json)
                rows.push_back({{"enumerator", kv.second},
                                {"value", static_cast<int>(kv.first)},
                                {"name", config},
                                {"kind", basic ? "basic" : "configured"}});
            else
                std::printf("%-44s %2d  %-30s %s\n", kv.second, static_cast<int>(kv.first), config.c_str(),
                            basic ? "basic (boost event)" : "configured");
        }
    } else {
        std::vector<std::pair<int, std::string>> byId;
        byId.reserve(ZrVeloSched::tagIdMap.size());
        for (const auto& kv : ZrVeloSched::tagIdMap) byId.emplace_back(kv.second, kv.first);
        std::sort(byId.begin(), byId.end());
        for (const auto& t : byId) {
            if (json)
                rows.push_back({{"name", t.second}, {"id", t.first}});
            else
                std::printf("%-44s %d\n", t.second.c_str(), t.first);
        }
    }
    if (json) {
        nlohmann::json j{{"version", kJsonVersion}, {"command", "list"}, {"list", what}, {"items", rows}};
        std::printf("%s\n", Dump(j).c_str());
    }
    return 0;
}

}  // namespace camsched_tools
