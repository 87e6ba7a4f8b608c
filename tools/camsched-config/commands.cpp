/*
 * Carries out encrypt, decrypt and list, and lends Trouble and SecretText to the other commands.
 * Encrypt and decrypt mirror each other: read the input, make sure it is of the right kind, make
 * sure of a key, transform, write. The kind is tested before the key, so a wrong file is reported
 * as such even when no key is set. Neither claims its output; main does that before calling them.
 */
#include "commands.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "cipher.h"
#include "file_io.h"
#include "json_shape.h"
#include "json_text.h"
#include "schedVelo.h"
#include "schedVeloVocabulary.h"
#include "view_input.h"

namespace camsched_tools {
namespace {

// Says itself what is missing, so a caller only has to return 2.
bool KeyGiven() {
    if (HaveKey()) return true;
    std::fprintf(stderr, "camsched-config: no key: give --key FILE or set CAMSCHED_KEY_FILE\n");
    return false;
}

}  // namespace

int Trouble(const std::string& why) {
    std::fprintf(stderr, "camsched-config: %s\n", why.c_str());
    return 2;
}

Secret SecretText(const std::string& text) {
    Secret s;
    s.Assign(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    return s;
}

int RunEncrypt(const std::string& in, const std::string& out) {
    Secret plain;
    std::string why;
    if (!ReadInput(in, InputKind::Configuration, &plain, &why)) return Trouble(why);
    // The wrong kind of input gives 1 and not 2, as does a cipher failure below; 2 is kept for
    // reading, writing and a missing key.
    if (IsSealed(plain)) {
        std::fprintf(stderr, "camsched-config: %s is already encrypted\n", DisplayName(in).c_str());
        return 1;
    }
    if (!KeyGiven()) return 2;
    Secret image;
    if (!Seal(DisplayName(in), plain, &image, &why)) {
        std::fprintf(stderr, "camsched-config: cannot encrypt %s: %s\n", DisplayName(in).c_str(), why.c_str());
        return 1;
    }
    // The plain bytes are not needed once the image exists, so they are wiped before the write and
    // not only at the end of the scope.
    plain.Wipe();
    return WriteOutput(out, image.data(), image.size(), &why) ? 0 : Trouble(why);
}

int RunDecrypt(const std::string& in, const std::string& out) {
    Secret image;
    std::string why;
    if (!ReadInput(in, InputKind::Configuration, &image, &why)) return Trouble(why);
    if (!IsSealed(image)) {
        std::fprintf(stderr, "camsched-config: %s is not an encrypted configuration\n", DisplayName(in).c_str());
        return 1;
    }
    if (!KeyGiven()) return 2;
    Secret plain;
    if (!Open(DisplayName(in), image, &plain, &why)) {
        std::fprintf(stderr, "camsched-config: cannot decrypt %s: %s\n", DisplayName(in).c_str(), why.c_str());
        return 1;
    }
    return WriteOutput(out, plain.data(), plain.size(), &why) ? 0 : Trouble(why);
}

int RunList(const std::string& what, bool json) {
    nlohmann::json rows = nlohmann::json::array();
    // Everything other than "scenes" lists the tags; main's option check lets only the two words
    // through.
    if (what == "scenes") {
        for (const auto& kv : ZrVeloSched::sceneModeNameMap) {
            const auto name = ZrVeloSched::sceneNameMap.find(kv.first);
            // A scene that has no configuration name is still listed, with an empty one.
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
        // Turned round to put the id first, so that the plain pair sort orders by number and, for
        // equal ids, by name.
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
        // Text rows were printed as they came up; the JSON rows had to be gathered first to make
        // one document.
        nlohmann::json j{{"version", kJsonVersion}, {"command", "list"}, {"list", what}, {"items", rows}};
        std::printf("%s\n", JsonText(j, 2).c_str());
    }
    return 0;
}

}  // namespace camsched_tools
