/*
 * Turns field sessions into scenario text with a single Writer, which WriteDeskScenario feeds the
 * earlier sessions of the process, oldest first, and then the chosen one. The Writer carries its
 * picture of the desk from call to call and session to session: line count, clock, properties,
 * whether the library is initialised and what is applied. Each call is written as notes, property
 * changes, queued service answers, the call itself and then its expectations. That order matters,
 * since properties and answers must be in place before the call that meets them.
 */
#include "desk_scenario.h"

#include <cctype>
#include <utility>
#include <vector>

#include "scene_names.h"
#include "schedVeloDebug.h"
#include "schedVeloImpl.h"
#include "schedVeloLimits.h"
#include "schedVeloVocabulary.h"
#include "tag_names.h"

namespace camsched_tools {
namespace {

// A service code the log does not give, for the desk to refuse with.
constexpr int kStandInCode = 1;

// The id sits in the map's values, so it is found by a scan; one without an entry is written as
// its number.
std::string CommandText(int id) {
    for (const auto& kv : ZrVeloSched::boostCmdMap)
        if (kv.second.first == id) return kv.second.second;
    return std::to_string(id);
}

// Whether text can stand as one word of a scenario line.
bool Word(const std::string& text) {
    // An empty text would vanish from the line, and '#' is what this writer starts comments with.
    if (text.empty()) return false;
    for (const char c : text)
        if (std::isspace(static_cast<unsigned char>(c)) || c == '#' || c == '\0') return false;
    return true;
}

std::string SceneWord(int32_t scene) {
    const char* name = SceneNameOf(scene);
    return name ? std::string(name) : std::to_string(scene);
}

class Writer {
public:
    explicit Writer(const std::string& label) : m_label(label) {}

    // All text goes through here, one line at a time. After the call m_line is the number, from 1,
    // of the line just written; a newline inside text would make it fall behind and spoil the map
    // of calls.
    void Line(const std::string& text) {
        m_text += text + "\n";
        ++m_line;
    }
    void Comment(const std::string& text) { Line("# " + text); }

    void Session(const FieldSession& s, bool expectations, std::map<int, size_t>* calls);
    std::string Text() const { return m_text; }

private:
    void Properties(const ReadProperties& p);
    void SetProp(const char* name, const std::string& value);
    void Refusals(const FieldCall& c);
    void Expectations(const FieldCall& c);
    void Call(const FieldCall& c, size_t index, bool expectations, std::map<int, size_t>* calls);

    std::string m_label;
    std::string m_text;
    int m_line = 0;
    bool m_timed = false;
    TimeKind m_kind = TimeKind::None;
    // Taken from the first session written, so the times of the later ones count from the same
    // start.
    int64_t m_originMs = 0;
    // The time of the last 'at' line; it never goes back.
    uint64_t m_clockMs = 0;
    bool m_initialised = false;
    bool m_started = false;
    bool m_applied = false;
    // Kept after a release; m_applied tells whether it still holds.
    std::string m_appliedScene;
    std::string m_lastEnabled;                   // the key of the last configured scene enabled
    std::map<std::string, std::string> m_props;  // what the desk's properties are set to
};

// Writes a property only when it changes, with unset and empty counting as the same. Reading "3",
// "3" and then "" gives one line that sets it, nothing, and one bare line that clears it.
void Writer::SetProp(const char* name, const std::string& value) {
    const auto it = m_props.find(name);
    const std::string now = it == m_props.end() ? std::string() : it->second;
    if (now == value) return;
    m_props[name] = value;
    if (!value.empty() && !Word(value)) {
        Comment(std::string("the library read ") + name + " as a value a scenario cannot hold; it is left unset");
        // The record has to match the desk, where the property is now unset. The same unfit value
        // at the next call therefore differs again and is commented again.
        m_props[name].clear();
        Line(std::string("setprop ") + name);
        return;
    }
    Line(value.empty() ? std::string("setprop ") + name : std::string("setprop ") + name + " " + value);
}

// The properties as the library read them at this enable; only those it read.
void Writer::Properties(const ReadProperties& p) {
    if (!p.shown) return;
    SetProp(ZrVeloSched::kPropertyDebugLog, p.logOn ? "1" : "");
    SetProp(ZrVeloSched::kPropertyDebug, p.debugOn ? "1" : "");
    // With debug off, the remaining properties keep what earlier calls set, both on the desk and
    // in m_props, until a call with debug on compares them again.
    if (!p.debugOn) return;
    // -1 stands for a number that is not set, so it clears the property.
    auto number = [](int v) { return v == -1 ? std::string() : std::to_string(v); };
    SetProp(ZrVeloSched::kPropertyLevel, number(p.level));
    SetProp(ZrVeloSched::kPropertyTemperature, number(p.temperature));
    SetProp(ZrVeloSched::kPropertyIsPrint, number(p.isPrint));
    SetProp(ZrVeloSched::kPropertySceneMode, p.scene);
    SetProp(ZrVeloSched::kPropertyThirdPartyApp, p.thirdParty);
}

// The service's answers, in order: an acceptance is queued only ahead of a
// refusal meant for a later request of the same call.
void Writer::Refusals(const FieldCall& c) {
    // Stays at the size when nothing was refused, and then no answers are queued. For accepted,
    // refused, accepted it becomes 1: one "accept" and one "refuse" are written, and the third
    // request gets no line.
    size_t last = c.calls.size();
    for (size_t i = 0; i < c.calls.size(); ++i)
        if (!c.calls[i].Accepted()) last = i;
    if (last == c.calls.size()) return;
    for (size_t i = 0; i <= last; ++i) {
        const VeloCall& v = c.calls[i];
        if (v.Accepted()) {
            Line("accept");
        } else if (v.codeKnown) {
            Line("refuse " + std::to_string(v.result));
        } else {
            Comment("the service refused this request; its code is not in the log, " + std::to_string(kStandInCode) +
                    " stands for it");
            Line("refuse " + std::to_string(kStandInCode));
        }
    }
}

// Writes what the device did in a fixed order: the result, one entry per request, the level, and
// what is applied if this call changed it. It also updates m_applied, which later calls build on.
void Writer::Expectations(const FieldCall& c) {
    if (c.resultKnown && !c.result.empty() && c.result != "?") Line("expect result " + c.result);
    bool sent = false;
    bool appliedChanged = false;
    for (size_t i = 0; i < c.calls.size(); ++i) {
        const VeloCall& v = c.calls[i];
        sent = true;
        if (v.isEvent) {
            // An event without an argument counts as a start; an argument other than the start
            // value is written as an end.
            const int arg = v.ids.empty() ? ZrVeloSched::kBoostStart : v.ids[0];
            Line("expect velo event " + CommandText(v.first) + (arg == ZrVeloSched::kBoostStart ? " start" : " end"));
        } else if (v.IsRelease()) {
            // The pair counts as one release.
            const bool first =
                ZrVeloSched::IsReleaseRequest(static_cast<int>(v.ids.size()), v.ids.data(), v.values.data()) &&
                v.ids.size() == static_cast<size_t>(ZrVeloSched::kReleaseRequests[0].count);
            // The request with the first entry's count writes the line. The other writes none, but
            // its acceptance is what clears the applied scene, so a pair whose second half was
            // refused leaves the scene applied.
            if (first) Line("expect velo release");
            if (!first && v.Accepted()) {
                m_applied = false;
                appliedChanged = true;
            }
        } else if (!v.settingsKnown) {
            // The request still counts as sent, so "expect velo none" is not written for this
            // call.
            Comment("a configuration request whose settings the log does not show");
        } else {
            std::string line = "expect velo config";
            // A duration entry the log does not give is left out of the comparison.
            const bool assumed = i < c.durationAssumed.size() && c.durationAssumed[i];
            for (size_t k = 0; k < v.ids.size(); ++k) {
                // Only a duration in first place can be left out; anywhere else it is compared
                // like the other settings.
                if (k == 0 && v.ids[k] == ZrVeloSched::kTagDuration && assumed) continue;
                // A setting without a matching value is written as 0.
                line += " " + TagNameOrNumber(v.ids[k]) + "=" + std::to_string(k < v.values.size() ? v.values[k] : 0);
            }
            Line(line);
            if (v.Accepted()) {
                m_applied = true;
                m_appliedScene = c.key;
                appliedChanged = true;
            }
        }
    }
    // For an init that sent nothing, no such line is written.
    const bool couldSend = c.what == StepKind::Enable || c.what == StepKind::Disable || c.what == StepKind::Escape;
    if (!sent && couldSend) Line("expect velo none");
    if (c.level >= 0) Line("expect level " + std::to_string(c.level));
    // Written only when an accepted request changed the state, so a refused one adds no applied
    // line.
    if (appliedChanged && !m_applied)
        Line("expect applied none");
    else if (appliedChanged && Word(m_appliedScene))
        Line("expect applied " + m_appliedScene);
    else if (appliedChanged && !m_appliedScene.empty())
        Comment("the applied scene's name in the log is not one word; what is applied is not checked");
}

// Picks the host's line and gathers the notes on what had to be assumed, then writes everything in
// the order the desk needs. Notes are held back until the line is settled, while an uninit that
// the call depends on goes out at once.
void Writer::Call(const FieldCall& c, size_t index, bool expectations, std::map<int, size_t>* calls) {
    // The host's call.
    std::string line;
    std::vector<std::string> notes;
    switch (c.what) {
        case StepKind::Init:
            if (m_initialised) {
                Comment("not in the log: a new load means the host called uninit before it");
                Line("uninit");
            }
            line = "init";
            break;
        case StepKind::Escape:
            notes.push_back("an escape that acted; its count is not in the log (any multiple of " +
                            std::to_string(ZrVeloSched::kEscapeCadence) + " acts)");
            line = "escape " + std::to_string(ZrVeloSched::kEscapeCadence);
            break;
        case StepKind::Enable:
        case StepKind::Disable: {
            if (c.eitherEnableOrDisable) {
                notes.push_back("the log does not tell enable from disable here; either is refused alike");
                // The library answered -1 while the desk would still be initialised; the uninit
                // brings the two into step. Clearing the flag keeps the next init from writing
                // another uninit.
                if (c.result == "-1" && m_initialised && !c.sceneKnown) {
                    Comment("not in the log: the library was not initialised, so the host called uninit");
                    Line("uninit");
                    m_initialised = false;
                }
            }
            const bool enable = c.what == StepKind::Enable;
            int32_t scene = c.scene;
            if (!c.sceneKnown) {
                if (c.eitherEnableOrDisable) {
                    scene = 0;
                    notes.push_back("nor the scene: openCamera stands for it");
                } else {
                    // Any configured scene releases alike, and a forced name is looked up whatever the
                    // host's scene: the last one enabled stands for it, so the desk draws no other warning.
                    const std::string key = !c.key.empty() && enable ? c.key : m_lastEnabled;
                    // Only the part before the first colon names the scene: "thirdPartyApp::app"
                    // is looked up as "thirdPartyApp", and a key without a colon is looked up
                    // whole. An empty or unknown name ends at the default scene.
                    if (key.empty() || !SceneByName(key.substr(0, key.find(':')), &scene))
                        SceneByName(ZrVeloSched::kDefaultSceneModeHint, &scene);
                    notes.push_back("the host's scene is not in the log; " + SceneWord(scene) + " stands for it");
                }
            }
            line = std::string(enable ? "enable " : "disable ") + SceneWord(scene);
            if (c.appKnown && !c.app.empty() && Word(c.app))
                line += " app=" + c.app;
            else if (c.appKnown && !c.app.empty())
                notes.push_back("the application's name cannot be written in a scenario; none is given");
            if (c.durationKnown && c.durationMs != 0) line += " duration=" + std::to_string(c.durationMs);
            // It matters only where it is sent: a third-party name an escape re-applies.
            bool assumed = false;
            for (const bool a : c.durationAssumed) assumed = assumed || a;
            // The key for an empty application name serves as the prefix that third-party keys
            // share.
            const std::string thirdParty = ZrVeloSched::ThirdPartyKey("");
            if (enable && !c.durationKnown && (assumed || c.key.compare(0, thirdParty.size(), thirdParty) == 0))
                notes.push_back("the host's duration is not in the log; none is given");
            break;
        }
        default:
            // Other kinds of step write nothing at all, not even their properties.
            return;
    }
    for (const std::string& n : notes) Comment(n);
    Properties(c.properties);
    Refusals(c);
    Line(line);
    // Only a result of "0" counts, so an init that failed is not followed by an uninit before the
    // next one.
    if (c.what == StepKind::Init) m_initialised = c.result == "0";
    if (c.what == StepKind::Enable && !c.eitherEnableOrDisable && c.sceneKnown && !c.key.empty()) m_lastEnabled = c.key;
    // Has to come straight after the call's line and before its expectations, because m_line is
    // then still that line's number.
    if (calls) (*calls)[m_line] = index;
    if (expectations) Expectations(c);
}

void Writer::Session(const FieldSession& s, bool expectations, std::map<int, size_t>* calls) {
    const std::string where = m_label + " lines " + std::to_string(s.firstLine) + "-" + std::to_string(s.lastLine);
    Comment(std::string(expectations ? "Session " : "Replayed first, without expectations: session ") +
            std::to_string(s.number) + (s.hasPid ? " of process " + std::to_string(s.pid) : std::string()) + ", " +
            where + ".");
    // The first session written fixes the clock for the whole scenario and decides whether the
    // desk needs an init of its own; later sessions carry on from there.
    if (!m_started) {
        m_started = true;
        m_kind = s.clock.kind;
        m_timed = m_kind != TimeKind::None;
        m_originMs = s.clock.originMs;
        if (!m_timed) Comment("the log has no times: the calls follow one another without 'at' lines");
        if (!s.beginsWithLoad) {
            Comment("the log begins after the library was initialised: the desk initialises it first");
            Line("init");
            m_initialised = true;
        }
    }
    for (size_t i = 0; i < s.calls.size(); ++i) {
        const FieldCall& c = s.calls[i];
        // A session timed by another kind of clock cannot be placed on this axis, so its calls
        // follow without 'at' lines.
        if (m_timed && s.clock.kind == m_kind) {
            const int64_t abs = s.clock.originMs + static_cast<int64_t>(c.timeMs);
            // With a first origin of 5000, a session origin of 8000 and a call at 250, abs is 8250
            // and the call goes at 3250. A time before the first origin becomes 0.
            uint64_t at = abs > m_originMs ? static_cast<uint64_t>(abs - m_originMs) : 0;
            if (at > kMaxScenarioClockMs) {
                // Nothing the library does depends on the clock: later calls keep the scenario's last time.
                if (m_clockMs < kMaxScenarioClockMs)
                    Comment("the log runs past the week a scenario's clock holds: the calls from here keep its end");
                at = kMaxScenarioClockMs;
            }
            // Calls in the same millisecond share one 'at' line, and a call that seems earlier
            // keeps the time already reached.
            if (at > m_clockMs) {
                m_clockMs = at;
                Line("at " + std::to_string(at));
            }
        }
        Call(c, i, expectations, calls);
    }
}

}  // namespace

DeskScenario WriteDeskScenario(const FieldLog& log, const FieldSession& session, const std::string& label) {
    Writer w(label);
    w.Comment("A desk replay of session " + std::to_string(session.number) + " of " + label +
              ", written by camsched-host log --to-scenario.");
    w.Comment("Each call the library's lines show, at its time from the session's start, with what the device did");
    w.Comment("as expect lines. Run it where the device's configuration is: camsched-host --device-root DIR --key");
    w.Comment("KEY FILE. Escapes that did nothing write no line and are not replayed; nothing depends on them.");
    w.Line("");
    std::vector<const FieldSession*> before;
    // follows holds the number, from 1, of the session before, and 0 ends the chain; hence the n -
    // 1 for the index. If session 5 follows 3 and 3 follows 1, before ends up as 1, 3, because
    // each is inserted at the front.
    for (int n = session.follows; n > 0;) {
        const FieldSession& s = log.sessions[static_cast<size_t>(n - 1)];
        before.insert(before.begin(), &s);
        n = s.follows;
    }
    DeskScenario out;
    // No map is passed here, so only the chosen session's calls are recorded, though their line
    // numbers count the replayed text too.
    for (const FieldSession* s : before) w.Session(*s, false, nullptr);
    w.Session(session, true, &out.calls);
    out.text = w.Text();
    return out;
}

}  // namespace camsched_tools
