// How the library answers a host's request for a scene at a thermal level:
// the service's lookup with its fall-back to the default entry, asked of
// the library itself, then the checks before it sends. Which entry gives the
// settings (the scene's own at the level or a lower one, or the default's),
// what the request carries, and when nothing is sent, why and at which line.
#ifndef CAMSCHED_TOOLS_RESOLVE_H
#define CAMSCHED_TOOLS_RESOLVE_H

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "snapshot.h"

namespace camsched_tools {

// A request as the service gets it, once the level is known.
struct SceneRequest {
    std::string scene;   // a camera scene's configuration name, or one a developer forced
    std::string app;     // the application, for thirdPartyApp
    int durationMs = 0;  // the host's; 0 keeps the configured one

    // The name the lookup asks for: thirdPartyApp extended with the application.
    std::string Key() const;
};

// The request that looks a configuration's scene name up: thirdPartyApp::x
// is thirdPartyApp for application x, any other name itself.
SceneRequest RequestFor(const std::string& configName);

// Whether a camera scene asks for the name, so that it falls back to the
// default entry; other names are reached only through the debug property.
bool IsRequestedName(const std::string& configName);

enum class Fallback { Own, LowerLevel, Default, DefaultLowerLevel };

// "", "lower-level", "default", "default-lower-level".
const char* FallbackName(Fallback fallback);

// Why a request sends nothing, the first reason that decides.
enum class Cause {
    None,
    LevelAboveMaximum,          // the level is above the last one looked up
    EmptyName,                  // the scene name is empty
    NoEntry,                    // no entry at the level or below (and no usable default)
    EntryDisabled,              // the entry found is disabled (and no usable default)
    EntryWithoutSettings,       // the entry found has no settings (and no usable default)
    DurationAboveLimit,         // the configured duration of the entry used is above the limit
    RequestDurationAboveLimit,  // the host's duration is above the limit
};

// "level-above-maximum", "no-entry", ... ("" for None).
const char* CauseName(Cause cause);

struct EntryRef {
    std::string scene;  // as the file names it
    int level = -1;
    int line = 0;  // of its thermal element
};

// What one lookup found, for the reasons.
struct LookupPart {
    Cause cause = Cause::None;  // NoEntry, EntryDisabled or EntryWithoutSettings; None when usable
    EntryRef entry;             // when one was found
    int line = 0;               // where the reason stands: the enable flag's scene element, or the thermal element
};

struct Resolution {
    int level = 0;          // asked at
    bool answered = false;  // an enabled entry with settings was found
    bool sent = false;      // and the duration allows it: the library sends a configuration
    EntryRef entry;         // the entry the settings come from, when answered
    Fallback fallback = Fallback::Own;
    int durationMs = 0;                             // as the service decides it: configured, its default, or the host's
    std::vector<ZrVeloSched::OutputInfo> settings;  // in ascending tag id, when answered
    Cause cause = Cause::None;
    int causeLine = 0;
    // The default entry's part in a refusal (its cause is None when it was not asked).
    LookupPart fallbackPart;
    bool fellBack = false;
    std::string fallbackName;  // the name the retry looked up: the default entry's, or empty for other names
    std::string why;           // the cause as a sentence with its lines; empty when sent

    // The setting of a tag, or nullptr.
    const ZrVeloSched::OutputInfo* Setting(int32_t id) const;
};

// The first entry in tree order that answers requested at level: names of a
// family stand for one another.
EntryRef AnsweringEntry(const Snapshot& s, const std::string& requested, int level);

// Asks the library. s must be the configuration it holds now: the last one
// a snapshot was taken of.
Resolution Resolve(const Snapshot& s, const SceneRequest& request, int level);

// Every request name s has (its scenes and the default entry), each at
// levels 0 to 7, with extra names (another file's) after them.
using RequestGrid = std::map<std::string, std::vector<Resolution>>;
RequestGrid ResolveAll(const Snapshot& s, const std::vector<std::string>& extraNames = {});

// The scene names of a snapshot that are request rows: every name of the
// tree, in tree order.
std::vector<std::string> RowNames(const Snapshot& s);

// {"scene", "level", "line"} or null; the cause as {"kind", "line", "text"} or null.
nlohmann::json EntryJson(const Resolution& r);
nlohmann::json CauseJson(const Resolution& r);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_RESOLVE_H
