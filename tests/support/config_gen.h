// Builds power configuration files in the layout of a device file: the use
// switch, one run of scene elements, then the temperature table, indented
// the way the files are written by hand. Shared by the benchmarks (files of
// a given size) and the tests (random files).
#ifndef CAMSCHED_TESTS_CONFIG_GEN_H
#define CAMSCHED_TESTS_CONFIG_GEN_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "schedVeloVocabulary.h"

namespace camsched_gen {

struct Thermal {
    std::string level;  // attribute text, so tests can write odd values
    std::vector<std::pair<std::string, int32_t>> tags;
};

struct Scene {
    std::string name;
    std::string enable = "true";
    int32_t durationMs = 0;
    std::vector<Thermal> thermals;
};

struct TemperatureTable {
    std::string enable = "true";
    std::vector<std::pair<int32_t, int32_t>> levelTemperatures;  // (level, temperature)
};

inline void AppendEscaped(std::string& out, const std::string& text) {
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
}

// The element names are written out as device files have them, on purpose: a
// golden copy, so that a loader reading other names fails the tests.
inline std::string ConfigXml(const std::vector<Scene>& scenes, const TemperatureTable* temperatures, int use = 1) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<camerapowerconfig>\n";
    xml += "    <usecamerapowerconfig>" + std::to_string(use) + "</usecamerapowerconfig>\n";
    for (const Scene& scene : scenes) {
        xml += "    <scence name=\"";
        AppendEscaped(xml, scene.name);
        xml += "\" enable=\"" + scene.enable + "\">\n";
        xml += "        <VELO_TAG_DURATION>" + std::to_string(scene.durationMs) + "</VELO_TAG_DURATION>\n";
        for (const Thermal& thermal : scene.thermals) {
            xml += "        <thermal level=\"" + thermal.level + "\">\n";
            for (const auto& tag : thermal.tags) {
                xml += "            <" + tag.first + ">" + std::to_string(tag.second) + "</" + tag.first + ">\n";
            }
            xml += "        </thermal>\n";
        }
        xml += "    </scence>\n";
    }
    if (temperatures != nullptr) {
        xml += "    <temperature name=\"thermal\" enable=\"" + temperatures->enable + "\">\n";
        for (const auto& lt : temperatures->levelTemperatures) {
            // The level is read from the name after an 18-character prefix.
            const std::string name = "VELO_THERMAL_LEVEL" + std::to_string(lt.first);
            xml += "        <" + name + ">" + std::to_string(lt.second) + "</" + name + ">\n";
        }
        xml += "    </temperature>\n";
    }
    return xml + "</camerapowerconfig>\n";
}

// Levels 0..7 at the built-in temperature steps, so temperature 0 is level 0.
inline TemperatureTable DefaultTemperatures() {
    TemperatureTable table;
    for (int32_t level = 0; level < 8; ++level) table.levelTemperatures.emplace_back(level, level * 256);
    return table;
}

inline std::vector<std::string> TagNames() {
    std::vector<std::string> names;
    for (const auto& tag : ZrVeloSched::tagIdMap) names.push_back(tag.first);
    return names;
}

// The configured scene names of the vocabulary, sorted so that files do not
// depend on the hash order of sceneNameMap.
inline std::vector<std::string> ConfiguredSceneNames() {
    std::vector<std::string> names;
    for (const auto& scene : ZrVeloSched::sceneNameMap) {
        if (!ZrVeloSched::IsBasicScene(scene.first) && scene.second != ZrVeloSched::kNoScene)
            names.push_back(scene.second);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A file of `entries` (scene, level) entries with `tagsPerEntry` settings
// each: `requested` first, then the vocabulary's scenes, then made-up ones
// whose names spread over the alphabet, so that `requested` lands inside the
// tree rather than at one end. Every scene has levels 0..7 (the last one
// fewer when entries is not a multiple of 8).
inline std::vector<Scene> SizedScenes(int entries, int tagsPerEntry, const std::string& requested) {
    std::vector<std::string> names{requested};
    for (const std::string& name : ConfiguredSceneNames())
        if (name != requested) names.push_back(name);
    const std::vector<std::string> tags = TagNames();
    const int sceneCount = (entries + 7) / 8;
    std::vector<Scene> scenes;
    uint32_t value = 2463534242u;
    for (int s = 0; s < sceneCount; ++s) {
        Scene scene;
        if (s < static_cast<int>(names.size())) {
            scene.name = names[s];
        } else {
            char name[40];
            std::snprintf(name, sizeof name, "%cScene%04dPreview", 'a' + s % 26, s);
            scene.name = name;
        }
        const int levels = std::min(8, entries - 8 * s);
        for (int level = 0; level < levels; ++level) {
            Thermal thermal;
            thermal.level = std::to_string(level);
            // Distinct tags while tagsPerEntry stays below the vocabulary's size.
            for (int t = 0; t < tagsPerEntry; ++t) {
                value ^= value << 13;
                value ^= value >> 17;
                value ^= value << 5;
                thermal.tags.emplace_back(tags[(s + level + t) % tags.size()], 300000 + value % 2800000);
            }
            scene.thermals.push_back(std::move(thermal));
        }
        scenes.push_back(std::move(scene));
    }
    return scenes;
}

// A tag and the range a device team would give it, its top at level 0.
struct TagRange {
    std::string name;
    int32_t lo, hi;
};

// `count` scenes tuned as a device team tunes them: the vocabulary's camera
// scenes, then third-party applications (two of the vantoa family), and
// defaultSceneModeHint last at levels 0, 3 and 6. Each has the given tags at
// a few levels, not always level 0, with values that fall as the level
// rises; the sixth scene is disabled and the tenth asks for 12000 ms.
inline std::vector<Scene> TuningScenes(int count, const std::vector<TagRange>& tags, uint32_t seed = 2463534242u) {
    std::vector<std::string> names;
    for (const std::string& name : ConfiguredSceneNames())
        if (name != ZrVeloSched::kThirdPartyAppScene && name != ZrVeloSched::kDefaultSceneModeHint)
            names.push_back(name);
    const std::string thirdParty = ZrVeloSched::ThirdPartyKey("");
    names.push_back(thirdParty + "com.vantoa.camera");
    names.push_back(thirdParty + "com.vantoa.beta");
    for (int i = 0; static_cast<int>(names.size()) < count - 1; ++i)
        names.push_back(thirdParty + "com.vendor.app" + std::to_string(i));
    names.resize(static_cast<size_t>(std::max(count - 1, 0)));
    names.push_back(ZrVeloSched::kDefaultSceneModeHint);

    uint32_t value = seed;
    auto next = [&value] {
        value ^= value << 13;
        value ^= value >> 17;
        value ^= value << 5;
        return value;
    };
    std::vector<Scene> scenes;
    for (size_t s = 0; s < names.size(); ++s) {
        Scene scene;
        scene.name = names[s];
        if (s == 5) scene.enable = "false";
        if (s == 9) scene.durationMs = 12000;
        std::vector<int> levels;
        if (s + 1 == names.size()) {
            levels = {0, 3, 6};
        } else {
            for (int level = 0; level < 8; ++level)
                if ((level == 0 && s % 7 != 3) || (level > 0 && next() % 100 < 40)) levels.push_back(level);
            if (levels.empty()) levels.push_back(static_cast<int>(next() % 8));
        }
        for (int level : levels) {
            Thermal thermal;
            thermal.level = std::to_string(level);
            for (const TagRange& tag : tags) {
                const int64_t span = static_cast<int64_t>(tag.hi) - tag.lo;
                const int64_t drop = span * level / 9 + static_cast<int64_t>(next() % 1000) * span / 5000;
                thermal.tags.emplace_back(tag.name, static_cast<int32_t>(std::max<int64_t>(tag.lo, tag.hi - drop)));
            }
            scene.thermals.push_back(std::move(thermal));
        }
        scenes.push_back(std::move(scene));
    }
    return scenes;
}

}  // namespace camsched_gen

#endif  // CAMSCHED_TESTS_CONFIG_GEN_H
