/*
 * Asks the library's own lookup which configuration entry answers a request at a thermal level,
 * and puts into words why nothing would be sent. Resolve turns down an empty name or too high a
 * level, calls the service, ties the answer to an entry and line of the snapshot and then applies
 * the duration limit. Only when no usable entry came back does it repeat the lookups through Part
 * to find the cause. The service singleton is shared state, so its loaded configuration must be
 * the one the snapshot describes. RequestFor and ResolveAll turn a file's names into such
 * requests.
 */
#include "resolve.h"

#include <climits>

#include "schedVelo.h"
#include "schedVeloConfigFile.h"
#include "schedVeloLimits.h"
#include "schedVeloParamIndex.h"
#include "schedVeloSendRule.h"
#include "schedVeloService.h"
#include "schedVeloVocabulary.h"

namespace camsched_tools {
namespace {

using nlohmann::json;
using ZrVeloSched::schedVeloService;

std::string Num(int n) { return std::to_string(n); }

// The enable flag stands on the scene element while an entry's node is its thermal child, hence
// the step to the parent. 0 means no such node was found.
int SceneElementLine(const Snapshot& s, const EntryRef& e) {
    const Node* thermal = s.NodeAt(s.EntryNode(ZrVeloSched::xmlInputInfo{e.scene, e.level}));
    const Node* scene = thermal ? s.NodeAt(thermal->parent) : nullptr;
    return scene ? scene->line : 0;
}

// The duration is a sibling of the thermal element, so it is looked for under the parent. 0 makes
// the caller leave the line out of its sentence.
int DurationLine(const Snapshot& s, const EntryRef& e) {
    const Node* thermal = s.NodeAt(s.EntryNode(ZrVeloSched::xmlInputInfo{e.scene, e.level}));
    const Node* duration = thermal ? s.NodeAt(s.FirstChild(thermal->parent, ZrVeloSched::kElementDuration)) : nullptr;
    return duration ? duration->line : 0;
}

// What a lookup of name at level found, and why it is not usable.
LookupPart Part(const Snapshot& s, const std::string& name, int level) {
    LookupPart part;
    const Answer a = LookUp(name, level);
    if (!a.found) {
        part.cause = Cause::NoEntry;
        return part;
    }
    // The level that answered is used, not the one asked for: asked at 5 and found at 3, the entry
    // and its line are those of level 3.
    part.entry = AnsweringEntry(s, name, a.level);
    // The flag is tested before the settings, so an entry that is both disabled and empty counts
    // as disabled.
    if (!a.value.enable) {
        part.cause = Cause::EntryDisabled;
        part.line = SceneElementLine(s, part.entry);
    } else if (a.value.params.empty()) {
        part.cause = Cause::EntryWithoutSettings;
        part.line = part.entry.line;
    }
    return part;
}

std::string EntryText(const EntryRef& e) {
    return e.scene + " level " + Num(e.level) + (e.line ? " (line " + Num(e.line) + ")" : std::string());
}

// "backVideo30FPS has no entry at level 2 or below", "backVideo30FPS level 0 (line 207) is disabled (...)".
std::string PartText(const LookupPart& p, const std::string& name, int level) {
    switch (p.cause) {
        case Cause::NoEntry:
            return (name.empty() ? std::string("the empty name") : name) + " has no entry at level " + Num(level) +
                   " or below";
        case Cause::EntryDisabled:
            return EntryText(p.entry) + " is disabled" +
                   (p.line ? " (its enable flag, line " + Num(p.line) + ")" : std::string());
        case Cause::EntryWithoutSettings:
            return EntryText(p.entry) + " has no settings";
        default:
            return std::string();
    }
}

// Leaves answered, entry and settings alone, so a request refused for its duration still shows the
// entry it would have used.
void Refuse(Resolution* r, Cause cause, int line, const std::string& why) {
    r->sent = false;
    r->cause = cause;
    r->causeLine = line;
    r->why = why;
}

}  // namespace

std::string SceneRequest::Key() const {
    return scene == ZrVeloSched::kThirdPartyAppScene ? ZrVeloSched::ThirdPartyKey(app) : scene;
}

SceneRequest RequestFor(const std::string& configName) {
    SceneRequest r;
    // An empty application gives the bare prefix. A name must be longer than that to be split, so
    // the prefix alone is not taken for an application's entry.
    const std::string prefix = ZrVeloSched::ThirdPartyKey("");
    sceneMode id = VELO_MODE_OPEN_CAMERA;
    if (configName.size() > prefix.size() && configName.compare(0, prefix.size(), prefix) == 0) {
        r.scene = ZrVeloSched::kThirdPartyAppScene;
        r.app = configName.substr(prefix.size());
    } else if (ZrVeloSched::InSceneFamily(configName) && !ZrVeloSched::FindSceneByName(configName, &id)) {
        // Reached by applications whose package name holds the family's word.
        r.scene = ZrVeloSched::kThirdPartyAppScene;
        // The whole name serves as the application. Key() then puts the prefix before it, and the
        // entry is reached because names of one family match each other.
        r.app = configName;
    } else {
        r.scene = configName;
    }
    return r;
}

bool IsRequestedName(const std::string& configName) {
    const SceneRequest r = RequestFor(configName);
    // The bare third-party scene name arrives here with an empty application, since RequestFor had
    // nothing to split off, and does not count as requested.
    if (r.scene == ZrVeloSched::kThirdPartyAppScene) return !r.app.empty();
    sceneMode id = VELO_MODE_OPEN_CAMERA;
    return ZrVeloSched::FindSceneByName(configName, &id) && !ZrVeloSched::IsBasicScene(id) &&
           id != VELO_MODE_THIRD_PARTY_APP && id != VELO_MODE_COUNT;
}

const char* FallbackName(Fallback fallback) {
    switch (fallback) {
        case Fallback::LowerLevel:
            return "lower-level";
        case Fallback::Default:
            return "default";
        case Fallback::DefaultLowerLevel:
            return "default-lower-level";
        case Fallback::Own:
            break;
    }
    return "";
}

const char* CauseName(Cause cause) {
    switch (cause) {
        case Cause::LevelAboveMaximum:
            return "level-above-maximum";
        case Cause::EmptyName:
            return "empty-name";
        case Cause::NoEntry:
            return "no-entry";
        case Cause::EntryDisabled:
            return "entry-disabled";
        case Cause::EntryWithoutSettings:
            return "entry-without-settings";
        case Cause::DurationAboveLimit:
            return "duration-above-limit";
        case Cause::RequestDurationAboveLimit:
            return "request-duration-above-limit";
        case Cause::None:
            break;
    }
    return "";
}

// The pointer leads into settings, so it holds only as long as this Resolution lives and that
// vector is unchanged.
const ZrVeloSched::OutputInfo* Resolution::Setting(int32_t id) const {
    for (const auto& p : settings)
        if (p.id == id) return &p;
    return nullptr;
}

EntryRef AnsweringEntry(const Snapshot& s, const std::string& requested, int level) {
    EntryRef e;
    e.scene = requested;
    e.level = level;
    // Several names of a family may match at this level; stopping at the first in tree order keeps
    // the result unambiguous. Without a match the requested name stays.
    for (const auto& kv : s.tree) {
        if (kv.first.thermalLevel == level && ZrVeloSched::SceneNamesMatch(kv.first.sceneName, requested)) {
            e.scene = kv.first.sceneName;
            break;
        }
    }
    e.line = s.EntryLine(ZrVeloSched::xmlInputInfo{e.scene, level});
    return e;
}

Resolution Resolve(const Snapshot& s, const SceneRequest& request, int level) {
    Resolution r;
    r.level = level;
    std::string key = request.Key();
    // The service's own refusals before it looks anything up.
    if (request.scene.empty()) {
        Refuse(&r, Cause::EmptyName, 0, "the scene name is empty");
        return r;
    }
    if (level > ZrVeloSched::kMaxThermalLevel) {
        Refuse(&r, Cause::LevelAboveMaximum, 0,
               "level " + Num(level) + " is above the maximum, " + Num(ZrVeloSched::kMaxThermalLevel));
        return r;
    }
    // The power-hint flag, set on the name as requested, decides the fall-back.
    sceneMode id = VELO_MODE_OPEN_CAMERA;
    ZrVeloSched::PerRequstVeloParam p{};
    // Tested on request.scene rather than key: for a third-party request the key also carries the
    // application, which must not decide the flag.
    p.outputInfo.isPowerHint = ZrVeloSched::FindSceneByName(request.scene, &id) && !ZrVeloSched::IsBasicScene(id);

    schedVeloService* service = schedVeloService::GetInstance();
    // A copy, so that level keeps what the caller asked for; the comparison with the answering
    // level below depends on it.
    int asked = level;
    service->GetXMLParam(key, asked, p);
    // Read straight after the lookup, as the record it left in the shared service. Part runs
    // further lookups later, so this must not move below it.
    r.fallbackName = service->GetDefaultSceneModeStr();
    r.fellBack = r.fallbackName != ZrVeloSched::kNoScene;
    // An empty name can thus mean no retry or a retry without a default entry; fellBack tells the
    // two apart.
    if (!r.fellBack) r.fallbackName.clear();

    const ZrVeloSched::xmlOutputInfo& out = p.outputInfo;
    r.answered = ZrVeloSched::IsUsableEntry(out);
    if (r.answered) {
        // After the call inputInfo is read as the name and level that answered, which can differ
        // from those asked for.
        r.entry = AnsweringEntry(s, p.inputInfo.sceneName, p.inputInfo.thermalLevel);
        r.settings = out.params;
        // Asked at 5 and answered by level 3, this is LowerLevel for the scene's own entry and
        // DefaultLowerLevel for the default's.
        const bool lower = p.inputInfo.thermalLevel != level;
        r.fallback = r.fellBack ? (lower ? Fallback::DefaultLowerLevel : Fallback::Default)
                                : (lower ? Fallback::LowerLevel : Fallback::Own);
    }
    r.durationMs = ZrVeloSched::RequestDurationMs(out.durationMs, request.durationMs);

    if (r.answered) {
        r.sent = ZrVeloSched::IsWithinDurationLimit(r.durationMs);
        if (r.sent) return r;
        const std::string limit = " is above the limit of " + Num(ZrVeloSched::kMaxDurationMs) + " ms";
        // A host's duration other than 0 replaces the configured one, so the request is to blame
        // and no line of the file can be given.
        if (request.durationMs != 0) {
            Refuse(&r, Cause::RequestDurationAboveLimit, 0,
                   "the request's duration " + Num(request.durationMs) + " ms" + limit);
        } else {
            const int line = DurationLine(s, r.entry);
            Refuse(&r, Cause::DurationAboveLimit, line,
                   "the duration " + Num(out.durationMs) + " ms of " + r.entry.scene +
                       (line ? " (line " + Num(line) + ")" : std::string()) + limit);
        }
        return r;
    }

    // Nothing usable: the scene's own lookup decides the cause, the retry adds its part.
    const LookupPart own = Part(s, key, level);
    std::string why = PartText(own, key, level);
    if (r.fellBack) {
        // Looked up at the level first asked for, as the scene's own name was, so both halves of
        // the sentence speak of the same level.
        r.fallbackPart = Part(s, r.fallbackName, level);
        if (r.fallbackName.empty())
            why += "; a name no camera scene asks for has no fall-back to " + DefaultSceneName();
        else
            why += ", and " + PartText(r.fallbackPart, r.fallbackName, level);
    }
    // The line of the first reason that has one: the own entry's, else the default's.
    int line = own.line;
    if (!line) line = r.fallbackPart.line ? r.fallbackPart.line : r.fallbackPart.entry.line;
    // Should the scene's own lookup find no fault although the service gave nothing usable,
    // NoEntry is reported, so a refusal does not carry Cause::None.
    Refuse(&r, own.cause == Cause::None ? Cause::NoEntry : own.cause, line, why);
    return r;
}

// Compares with the last name only, which relies on the tree keeping the levels of one scene next
// to each other.
std::vector<std::string> RowNames(const Snapshot& s) {
    std::vector<std::string> names;
    for (const auto& kv : s.tree)
        if (names.empty() || names.back() != kv.first.sceneName) names.push_back(kv.first.sceneName);
    return names;
}

RequestGrid ResolveAll(const Snapshot& s, const std::vector<std::string>& extraNames) {
    RequestGrid grid;
    std::vector<std::string> names = RowNames(s);
    names.insert(names.end(), extraNames.begin(), extraNames.end());
    for (const std::string& name : names) {
        // Must come before grid[name], which creates the row. Without it a name found in both
        // files would get its levels twice, 16 results in place of 8.
        if (grid.count(name)) continue;
        std::vector<Resolution>& row = grid[name];
        const SceneRequest request = RequestFor(name);
        for (int level = 0; level < kLevels; ++level) row.push_back(Resolve(s, request, level));
    }
    return grid;
}

// An unknown line becomes null, so a reader of the JSON does not take 0 for a place in the file.
json EntryJson(const Resolution& r) {
    if (!r.answered) return nullptr;
    return json{{"scene", r.entry.scene},
                {"level", r.entry.level},
                {"line", r.entry.line > 0 ? json(r.entry.line) : json(nullptr)}};
}

json CauseJson(const Resolution& r) {
    // A refusal without a place in the file, such as a level above the maximum, keeps its kind and
    // text and has a null line.
    if (r.sent) return nullptr;
    return json{
        {"kind", CauseName(r.cause)}, {"line", r.causeLine > 0 ? json(r.causeLine) : json(nullptr)}, {"text", r.why}};
}

}  // namespace camsched_tools
