/*
 * Rebuilds the calls a process made to the library from the lines the library logged. Take gets
 * the lines in log order, lets Continues decide whether a line belongs to the open call, and
 * otherwise ends that call and starts another. Apply gathers in m_call what each line tells, and
 * Finish adds the call's step to the session, followed by the events gathered. Some endings may be
 * just the first part of an escape, so their result is held until the next line. After the last
 * line, the Finish without arguments closes the open call and the session.
 */
#include "field_decoder.h"

#include <android/log.h>

#include <cstdlib>
#include <utility>

#include "labels.h"
#include "scene_names.h"
#include "schedVeloImpl.h"
#include "schedVeloLimits.h"
#include "schedVeloLogMessages.h"
#include "schedVeloVocabulary.h"

namespace camsched_tools {
namespace {

using ZrVeloSched::kReleaseRequests;

// What part of a call a line belongs to.
enum class Cat {
    Load,
    LoadEnd,
    Debug,
    Thermal,
    LevelValue,  // written by the thermal fall-back and by the tree's lookup alike
    Lookup,
    Actuator,
    EnableOk,
    Release,
    DisableOk,
    BoostStart,
    BoostEnd,
    EscapeLevel,
    EscapeFailed,
    NotInitialized,
    Refused,
};

// Decides for each message which part of a call writes it; Start, Continues and Apply work from
// this answer. An id put in the wrong group makes calls split or run together.
Cat CategoryOf(Msg id) {
    switch (id) {
        case Msg::Initialized:
        case Msg::ConfigLoadFailed:
        case Msg::ActuatorInitFailed:
            return Cat::LoadEnd;
        case Msg::NoPath:
        case Msg::DecryptFailed:
        case Msg::ParseFailed:
        case Msg::NoRoot:
        case Msg::RequiredChildMissing:
        case Msg::NoTemperature:
        case Msg::SceneWalkStopped:
        case Msg::MissingAttribute:
        case Msg::ThermalWithoutChild:
        case Msg::UnknownTag:
        case Msg::TemperatureRejected:
        case Msg::TemperatureLevel:
        case Msg::EntryDuration:
        case Msg::TemperatureEntry:
        case Msg::TreeSetting:
        case Msg::TemperatureMapping:
            return Cat::Load;
        case Msg::DebugLogOn:
        case Msg::DebugCurrentLevel:
        case Msg::DebugLevel:
        case Msg::DebugLevelUnset:
        case Msg::DebugTemperatureRead:
        case Msg::DebugTemperatureUnset:
        case Msg::DebugTemperature:
        case Msg::DebugPrint:
        case Msg::DebugSceneUnset:
        case Msg::DebugScene:
        case Msg::DebugThirdPartyUnset:
        case Msg::DebugThirdParty:
            return Cat::Debug;
        case Msg::NearestStep:
        case Msg::BelowEveryStep:
        case Msg::StepLevel:
        case Msg::LevelTooHigh:
        case Msg::ThermalPrint:
        case Msg::TemperatureOff:
        case Msg::TemperatureUnmapped:
        case Msg::TemperatureResult:
            return Cat::Thermal;
        case Msg::LevelValue:
            return Cat::LevelValue;
        case Msg::BadNameOrLevel:
        case Msg::PowerHint:
        case Msg::RequestSetting:
        case Msg::Levels:
        case Msg::NoUsableEntry:
        case Msg::FirstLookup:
        case Msg::Lookup:
        case Msg::LookupSetting:
        case Msg::Candidate:
        case Msg::ChosenLevel:
        case Msg::NewLevel:
        case Msg::NoLowerLevel:
        case Msg::LevelNotFound:
        case Msg::FallbackEntry:
            return Cat::Lookup;
        case Msg::RequestNotInitialized:
        case Msg::FinalSettings:
        case Msg::FinalSetting:
        case Msg::ConfigAccepted:
        case Msg::ConfigRefused:
            return Cat::Actuator;
        case Msg::EnableOk:
            return Cat::EnableOk;
        case Msg::NothingApplied:
        case Msg::ReleaseNotInitialized:
        case Msg::ReleaseSetting:
        case Msg::FirstReleaseRefused:
        case Msg::SecondReleaseRefused:
            return Cat::Release;
        case Msg::DisableOk:
            return Cat::DisableOk;
        case Msg::BoostOk:
        case Msg::BoostFailed:
            return Cat::BoostStart;
        case Msg::BoostEndOk:
        case Msg::BoostEndFailed:
            return Cat::BoostEnd;
        case Msg::EscapeLevel:
            return Cat::EscapeLevel;
        case Msg::EscapeFailed:
            return Cat::EscapeFailed;
        case Msg::NotInitialized:
            return Cat::NotInitialized;
        // These ids leave the switch and count as Refused, and so would an id added to the library
        // without a case here.
        case Msg::UnknownScene:
        case Msg::NoBoostCommand:
        case Msg::Count:
            break;
    }
    return Cat::Refused;
}

// The order of an enable's parts; a line of an earlier part begins another call.
int PhaseOf(Cat cat) {
    switch (cat) {
        case Cat::Debug:
            return 0;
        case Cat::Thermal:
            return 1;
        case Cat::Lookup:
            return 2;
        case Cat::Actuator:
            return 3;
        case Cat::EnableOk:
            return 4;
        // The remaining parts have no place in the order. LevelValue is among them because two
        // parts write it, and Continues treats it on its own.
        default:
            return -1;
    }
}

// The lines a configured enable begins with: DebugSettingParam's first, or
// else the temperature table's answer.
bool BeginsEnable(Msg id) {
    return id == Msg::DebugLogOn || id == Msg::DebugCurrentLevel || id == Msg::TemperatureOff ||
           id == Msg::TemperatureUnmapped || id == Msg::TemperatureResult;
}

int Int(const std::string& text) { return std::atoi(text.c_str()); }

// Builds one of the library's two release requests from its own table, since the log does not list
// their settings here. A refusal gets a negative result with codeKnown false, as the code itself
// is not known.
VeloCall ReleaseCall(size_t which, bool accepted) {
    const ZrVeloSched::ReleaseRequest& r = kReleaseRequests[which];
    VeloCall c;
    c.first = ZrVeloSched::kConfigType;
    c.ids.assign(r.ids, r.ids + r.count);
    c.values.assign(r.values, r.values + r.count);
    if (!accepted) {
        c.result = -1;
        c.codeKnown = false;
    }
    return c;
}

VeloCall BoostCall(int command, int arg, bool accepted) {
    VeloCall c;
    c.isEvent = true;
    c.first = command;
    c.ids = {arg};
    if (!accepted) {
        c.result = -1;
        c.codeKnown = false;
    }
    return c;
}

std::string SceneText(int32_t scene) {
    const char* name = SceneNameOf(scene);
    return name ? std::string(name) + " (scene " + std::to_string(scene) + ")" : "scene " + std::to_string(scene);
}

// The host's scene and application behind a key the library looked up.
void FromKey(const std::string& key, FieldCall* call) {
    // With an empty application the key is just the common front part, so its length tells where
    // the application begins in a longer key.
    const std::string thirdParty = ZrVeloSched::ThirdPartyKey("");
    if (key.compare(0, thirdParty.size(), thirdParty) == 0) {
        call->sceneKnown = SceneByName(ZrVeloSched::kThirdPartyAppScene, &call->scene);
        call->appKnown = true;
        call->app = key.substr(thirdParty.size());
        return;
    }
    call->sceneKnown = SceneByName(key, &call->scene);
    call->appKnown = true;  // the library reads it for third-party applications only
}

std::string Describe(const FieldCall& c, bool forced) {
    switch (c.what) {
        case StepKind::Init:
            return "init";
        case StepKind::Escape:
            return "escape (its count is not in the log)";
        default:
            break;
    }
    // Has to come before the test of what, because Start enters Enable for calls that could be
    // either.
    if (c.eitherEnableOrDisable)
        return std::string("enable or disable") + (c.sceneKnown ? " of " + SceneText(c.scene) : "") +
               " (the log does not tell which)";
    std::string d = c.what == StepKind::Enable ? "enable " : "disable ";
    d += c.sceneKnown ? SceneText(c.scene) : std::string("(scene not in the log)");
    if (c.appKnown && !c.app.empty()) d += " app " + c.app;
    if (c.durationKnown && c.durationMs != 0) d += " duration " + std::to_string(c.durationMs) + " ms";
    if (forced) d += ", looked up as " + c.key + " (a debug property)";
    return d;
}

}  // namespace

ProcessDecoder::ProcessDecoder(std::string label, const FieldConfig* given, bool hasPid, int pid)
    : m_label(std::move(label)), m_given(given), m_hasPid(hasPid), m_pid(pid) {
    // A configuration given beside the log counts as known from the start; a successful load whose
    // settings are in the log replaces it later.
    if (given) m_known = *given;
}

// Turns a stamp into milliseconds since the session began. With an origin of 1000, the stamps
// 1500, 1200 and 1800 give 500, 500 and 800.
uint64_t ProcessDecoder::TimeOf(const Stamp& stamp) {
    const Clock& clock = m_session->clock;
    if (stamp.kind == clock.kind && stamp.absMs > clock.originMs) {
        const uint64_t ms = static_cast<uint64_t>(stamp.absMs - clock.originMs);
        if (ms > m_lastMs) m_lastMs = ms;
    }
    // A time that goes back (a clock set back, another kind of time) keeps the
    // last: the record's times only move forward.
    return m_lastMs;
}

// Ends the session before, if there is one, and opens the next with a Start event that says what
// is known at that point. A load in a process already seen carries over the applied configuration,
// a first load begins with nothing applied, and a log that begins mid-session leaves the start
// unknown.
void ProcessDecoder::BeginSession(size_t number, const Stamp& stamp, bool withLoad) {
    const int before = m_session ? m_session->number : 0;
    const bool carried = m_session != nullptr;
    // EndSession still writes to the old session through m_session and can add a last call to it.
    // It therefore runs before m_session is pointed elsewhere and before the state is copied, so
    // that the copy includes that call.
    if (m_session) EndSession();
    const SessionState previous = m_state;
    m_sessions.emplace_back();
    m_session = &m_sessions.back();
    m_session->number = static_cast<int>(m_sessions.size());  // renumbered over all processes by the reader
    m_session->hasPid = m_hasPid;
    m_session->pid = m_pid;
    m_session->follows = before;
    m_session->firstLine = number;
    m_session->beginsWithLoad = withLoad;
    m_session->clock = Clock{stamp.kind, stamp.yearKnown, stamp.absMs};
    // The session begins with the configuration known so far; a successful load with logged
    // settings replaces it when its last line is read.
    m_session->config = m_known;
    m_state = SessionState();
    m_lastMs = 0;

    Event start;
    start.kind = EventKind::Start;
    start.line = static_cast<int>(number);
    if (carried) {
        // Uncertainty is handed on: if it was unknown what the session before held at its start
        // and nothing cleared that up, this one begins unknown as well.
        start.known = !previous.startUnknown;
        start.text = "a new load in the process of the session before: the library keeps what it held across it";
        if (start.known && previous.applied) {
            start.call = previous.appliedCall;
            start.scene = previous.appliedScene;
            start.level = previous.appliedLevel;
            start.correction = previous.appliedCorrection;
            start.text += " (" + previous.appliedScene + "'s configuration applied)";
        }
    } else if (withLoad) {
        start.text = "the process's first load in the log: nothing is taken as applied before it";
    } else {
        start.known = false;
        start.text =
            "the log begins in the middle of the library's use: what was applied before, the level and "
            "the boosts are unknown";
    }
    Add(start);
    // A load does not log the use switch; the configuration given beside the log holds it.
    if (!withLoad && m_known.useKnown) UseSwitch(number);
}

void ProcessDecoder::UseSwitch(size_t number) {
    Event use;
    use.kind = EventKind::UseSwitch;
    use.timeMs = m_lastMs;
    use.line = static_cast<int>(number);
    use.use = m_known.use;
    Add(use);
}

void ProcessDecoder::EndSession() {
    // A call that may yet prove an escape has already had its closing line, so it ends as
    // complete. This covers a boost end too, which never sets open. Any other open call is cut
    // short by the end of the session.
    if (m_call.open != Open::None || m_call.maybeEscape) Finish(m_call.maybeEscape);
    Event end;
    end.kind = EventKind::End;
    end.timeMs = m_lastMs;
    end.line = static_cast<int>(m_lastNumber);
    Add(end);
    m_session->lastLine = m_lastNumber;
}

// The state takes in the event before the event is moved into the session; the other way round it
// would read an emptied one.
void ProcessDecoder::Add(Event e) {
    m_state.Apply(e);
    m_session->events.push_back(std::move(e));
}

// Tells whether a line can be the next one of the open call. The parts of an enable come in a
// fixed order, so a line from an earlier part shows that a new call has begun, even where the end
// of the last one is absent from the log.
bool ProcessDecoder::Continues(Msg id) const {
    const Cat cat = CategoryOf(id);
    const int phase = PhaseOf(cat);
    switch (m_call.open) {
        case Open::None:
            return false;
        case Open::Load:
            return cat == Cat::Load || cat == Cat::LoadEnd;
        case Open::Enable:
            // After an accepted request an enable has only its closing line left to write.
            if (m_call.accepted) return cat == Cat::EnableOk;
            // Both the thermal part and the lookup write this line, so it fits until the
            // actuator's part, phase 3, has begun.
            if (cat == Cat::LevelValue) return m_call.phase <= 2;
            // An opening line after the debug part means another enable, except for the
            // temperature result, which may close the thermal part of this one. In phase 1 a
            // TemperatureResult therefore continues the call, while in phase 2 it begins a new
            // one.
            if (BeginsEnable(id) && m_call.phase > 0) return id == Msg::TemperatureResult && m_call.phase == 1;
            // Staying in a part or going forward is allowed. From phase 2, an actuator line (3)
            // continues and a debug line (0) does not; the second test keeps out the lines without
            // a phase.
            return phase >= m_call.phase && phase >= 0;
        case Open::Escape:
        case Open::Orphan:
            // An escape is over once its request is accepted. An orphan can still turn out to be
            // an enable, and then its closing line follows.
            if (m_call.accepted) return m_call.open == Open::Orphan && cat == Cat::EnableOk;
            if (cat == Cat::EscapeFailed) return true;
            if (cat == Cat::LevelValue) return m_call.phase <= 2;
            if (cat == Cat::EnableOk) return m_call.open == Open::Orphan;
            // An escape has no debug or thermal lines of its own here, so only the lookup and the
            // actuator can follow, in that order.
            return (cat == Cat::Lookup || cat == Cat::Actuator) && phase >= m_call.phase;
        // The setting line opens a release only once: a second one while a release is under way
        // belongs to another call.
        case Open::Release:
            return !m_call.maybeEscape &&
                   (id == Msg::FirstReleaseRefused || id == Msg::SecondReleaseRefused || cat == Cat::DisableOk ||
                    (id == Msg::ReleaseSetting && !m_call.releaseStarted));
    }
    return false;
}

// Opens a call from its first line seen. Where open is left at None, as for boosts, refusals and a
// failed escape, the call consists of that single line, and Apply concludes it at once.
void ProcessDecoder::Start(Msg id, size_t number, uint64_t ms) {
    m_call.info.line = number;
    m_call.info.timeMs = ms;
    const Cat cat = CategoryOf(id);
    switch (cat) {
        case Cat::Load:
        case Cat::LoadEnd:
            m_call.open = Open::Load;
            m_call.info.what = StepKind::Init;
            // The closing line of a load with no load line before it means that the rest of that
            // load is absent from the log.
            if (cat == Cat::LoadEnd) {
                m_call.info.startInLog = false;
                Note("the lines of its load");
            }
            break;
        case Cat::Debug:
        case Cat::Thermal:
            m_call.open = Open::Enable;
            m_call.info.what = StepKind::Enable;
            m_call.phase = PhaseOf(cat);
            m_call.info.startInLog = BeginsEnable(id);
            // The debug properties count as shown only when the call is seen from its beginning;
            // in a call cut at the front, a property without a line may still have been set.
            m_call.info.properties.shown = m_call.info.startInLog;
            break;
        case Cat::LevelValue:
        case Cat::Lookup:
        case Cat::Actuator:
        case Cat::EnableOk:
            // A line from the middle of an enable or an escape, which share these parts. It counts
            // as an enable until a later line, or the lack of one, settles it.
            m_call.open = Open::Orphan;
            m_call.info.what = StepKind::Enable;
            m_call.info.startInLog = false;
            // LevelValue has no phase of its own and gets the lookup's, 2, so that lookup and
            // actuator lines can still follow.
            m_call.phase = PhaseOf(cat) < 0 ? 2 : PhaseOf(cat);
            break;
        case Cat::Release:
        case Cat::DisableOk:
            m_call.open = Open::Release;
            m_call.info.what = StepKind::Disable;
            // These three lines can open a release. A closing or refusing line on its own shows
            // that what came before it is absent.
            m_call.info.startInLog =
                id == Msg::ReleaseSetting || id == Msg::NothingApplied || id == Msg::ReleaseNotInitialized;
            break;
        case Cat::BoostStart:
            m_call.info.what = StepKind::Enable;
            break;
        case Cat::BoostEnd:
            m_call.info.what = StepKind::Disable;
            break;
        // Reached only when no release, boost end or refusal stands directly before it; otherwise
        // Take turns that call into the escape.
        case Cat::EscapeLevel:
            m_call.open = Open::Escape;
            m_call.info.what = StepKind::Escape;
            m_call.info.startInLog = false;
            m_call.phase = 2;
            Note("the release it began with");
            break;
        case Cat::EscapeFailed:
            m_call.info.what = StepKind::Escape;
            m_call.info.startInLog = false;
            break;
        case Cat::NotInitialized:
        case Cat::Refused:
            m_call.info.what = StepKind::Enable;
            // The library refuses before it knows the direction, so what is only nominal here, and
            // this flag keeps Describe and Finish from naming a direction.
            m_call.info.eitherEnableOrDisable = true;
            break;
    }
    if (!m_call.info.startInLog && m_call.open != Open::Load) Note("its first lines");
}

// Turns the call in progress into an escape. The requests and log lines gathered so far stay, as
// they are the escape's first part, while the scene and the result are forgotten because they
// described a disable. Phase 2 lets the lookup lines come next.
void ProcessDecoder::ToEscape() {
    m_call.open = Open::Escape;
    m_call.maybeEscape = false;
    m_call.info.what = StepKind::Escape;
    m_call.info.eitherEnableOrDisable = false;
    m_call.info.sceneKnown = false;
    m_call.info.resultKnown = false;
    m_call.phase = 2;
}

// Queues a request in the call's body and not in the session, because the call's step event has to
// stand first and Finish writes that last of all. The number of calls so far is the index this
// call will get.
void ProcessDecoder::Velo(VeloCall call, const std::string& unknown, bool durationAssumed) {
    Event e;
    e.kind = EventKind::Velo;
    e.timeMs = m_call.lastMs;
    e.line = static_cast<int>(m_lastNumber);
    e.step = m_session->calls.size();
    // Copied here, since the same call is moved into the call's own list further down.
    e.call = call;
    e.unknown = unknown;
    m_call.body.push_back(e);
    m_call.info.calls.push_back(std::move(call));
    m_call.info.durationAssumed.push_back(durationAssumed);
}

void ProcessDecoder::Result(const std::string& text, int value, const std::string& unknown) {
    // An empty unknown means that the log itself gives the result.
    m_call.info.resultKnown = unknown.empty();
    m_call.info.result = text;
    Event e;
    e.kind = EventKind::Result;
    e.timeMs = m_call.lastMs;
    e.line = static_cast<int>(m_lastNumber);
    e.step = m_session->calls.size();
    e.result = text;
    e.value = value;
    e.unknown = unknown;
    m_call.body.push_back(std::move(e));
}

// Works out what the accepted or refused request contained. The settings come from the verbose
// lines if there were some, and otherwise from the configuration known, by the entry the log
// names. If neither gives a reliable answer, settingsKnown is false and the lists stay empty.
VeloCall ProcessDecoder::Request() {
    VeloCall c;
    c.first = ZrVeloSched::kConfigType;
    if (!m_call.verbose.empty()) {
        for (const auto& kv : m_call.verbose) {
            c.ids.push_back(kv.first);
            c.values.push_back(kv.second);
        }
        return c;
    }
    // The entry the lookup's line names, as the configuration known holds it.
    std::string name = m_call.lookupName;
    int level = m_call.entryLevel;
    // Without a lookup line, the actuator's own line names the entry: its default scene if it has
    // one, or else the scene itself, at the corrected level.
    if (!m_call.lookupSeen && m_call.finalSeen) {
        name = m_call.finalDefault == ZrVeloSched::kNoScene ? m_call.finalScene : m_call.finalDefault;
        level = m_call.finalCorrection;
    }
    const FieldConfig::Entry* entry =
        m_known.known && (m_call.lookupSeen || m_call.finalSeen) ? m_known.Answer(name, level) : nullptr;
    // The entry has to agree with the enable flag and the duration the lookup logged. If the log
    // says 2000 ms and the entry 3000, the device ran with another configuration, and its settings
    // must not be reported as the ones sent.
    if (!entry || (m_call.lookupSeen && (entry->second.enable != m_call.lookupEnable ||
                                         entry->second.durationMs != m_call.lookupDuration))) {
        c.settingsKnown = false;
        return c;
    }
    // With a power hint the duration entry is still there, with the value 0.
    int duration = 0;
    if (!m_call.powerHint) {
        // Sent only for a name outside the scene table; the host's own duration
        // is not logged, so the entry's stands (as when the host gives none).
        duration = entry->second.durationMs > 0 ? entry->second.durationMs : ZrVeloSched::kDefaultDurationMs;
    }
    // The duration goes first and the entry's settings follow in their order. ids and values are
    // filled together, so that one index serves both.
    c.ids.push_back(ZrVeloSched::kTagDuration);
    c.values.push_back(duration);
    for (const ZrVeloSched::OutputInfo& s : entry->second.params) {
        c.ids.push_back(s.id);
        c.values.push_back(s.value);
    }
    return c;
}

// Takes one line into the open call. The switch reads the fields its message id defines, so
// line.fields has to hold as many as that message has. Requests are queued during the switch, then
// the log line, then a level that changed and at last the result.
void ProcessDecoder::Apply(const LibraryLine& line, Event log) {
    const std::vector<std::string>& f = line.fields;
    FieldCall& info = m_call.info;
    ReadProperties& props = info.properties;
    const Cat cat = CategoryOf(line.id);
    // The phase only goes up, and Continues measures the next line against it.
    if (PhaseOf(cat) > m_call.phase) m_call.phase = PhaseOf(cat);
    bool finish = false;
    bool afterLookup = false;
    std::string resultText, resultUnknown;
    int resultValue = 0;
    bool result = false;
    // Notes the result without queuing it, because the log line has to come first and the result
    // may have to be held.
    auto conclude = [&](const std::string& text, int value, const std::string& unknown = std::string()) {
        result = true;
        resultText = text;
        resultValue = value;
        resultUnknown = unknown;
    };

    switch (line.id) {
        // The load
        case Msg::TreeSetting:
            // The tree is gathered apart from m_known and takes its place only when the load
            // succeeds, so a load that fails leaves the configuration in use untouched.
            m_call.loaded.AddLoggedSetting(f[1], Int(f[2]), Int(f[3]) != 0, Int(f[4]), Int(f[6]), Int(f[7]));
            break;
        case Msg::DecryptFailed:
            m_call.loadRefusal = "the file could not be decrypted";
            break;
        case Msg::ParseFailed:
            m_call.loadRefusal = "the file is not XML the parser reads (error " + f[1] + ")";
            break;
        case Msg::NoRoot:
            m_call.loadRefusal = "the file has no root element";
            break;
        case Msg::RequiredChildMissing:
            m_call.loadRefusal = "the file has no <" + f[0] + "> element";
            break;
        case Msg::Initialized:
            ++m_session->loads;
            // Known only if the load logged at least one setting. A successful load without such
            // lines keeps the configuration known before.
            if (m_call.loaded.known) {
                m_call.loaded.source = "the load at " + m_label + ":" + std::to_string(info.line);
                if (m_given && m_given->known) {
                    // The use switch is the given file's only if the load logged that file's tree.
                    m_call.loaded.useKnown = m_given->useKnown && SameTree(m_given->tree, m_call.loaded.tree);
                    m_call.loaded.use = m_given->use;
                    if (!m_call.loaded.useKnown)
                        Note("whether it loaded " + m_given->source +
                             ": the tree its load logged is another, and is the one used here");
                }
                // The logged tree wins over a file given beside the log, because it shows what the
                // device really loaded.
                m_known = std::move(m_call.loaded);
                m_session->config = m_known;
            }
            conclude("0", 0);
            finish = true;
            break;
        case Msg::ConfigLoadFailed:
        case Msg::ActuatorInitFailed:
            // A refused load counts in both numbers, so loads minus refusedLoads gives the
            // successful ones.
            ++m_session->loads;
            ++m_session->refusedLoads;
            conclude("-1", -1);
            finish = true;
            break;

        // DebugSettingParam
        case Msg::DebugLogOn:
            props.logOn = true;
            break;
        case Msg::DebugCurrentLevel:
            props.debugOn = true;
            break;
        case Msg::DebugLevel:
            props.debugOn = true;
            props.level = Int(f[0]);
            break;
        case Msg::DebugTemperatureRead:
            props.temperature = Int(f[0]);
            // Drawn as the desk draws a forced temperature, where it changed.
            if (props.temperature != m_forcedTemperature) {
                m_forcedTemperature = props.temperature;
                Event t;
                t.kind = EventKind::Temperature;
                t.timeMs = m_call.lastMs;
                t.line = static_cast<int>(m_lastNumber);
                t.step = m_session->calls.size();
                t.temperature = props.temperature;
                m_call.body.push_back(std::move(t));
            }
            break;
        case Msg::DebugPrint:
            props.isPrint = Int(f[0]);
            break;
        case Msg::DebugScene:
            props.scene = f[0];
            // With a debug property the lookup runs under a forced name, so the key no longer
            // tells which scene the host asked for. Later steps leave the scene unknown instead of
            // working it out from the key.
            m_call.forced = true;
            info.key = f[0];
            break;
        case Msg::DebugThirdParty:
            props.thirdParty = f[0];
            m_call.forced = true;
            info.key = f[1];
            break;

        // TemperatureMapLevel
        case Msg::LevelTooHigh:
            if (m_call.open == Open::Enable || m_call.open == Open::Orphan) {
                conclude("-1", -1);
                finish = true;
            }
            break;

        // veloSetEnable, GetXMLParam
        case Msg::PowerHint:
            m_call.powerHintSeen = true;
            m_call.powerHint = Int(f[0]) != 0;
            // The scene in this line is taken as the host's only in a call known to be an enable
            // and without a forced name.
            if (!m_call.forced && m_call.open == Open::Enable) {
                info.sceneKnown = true;
                info.scene = Int(f[1]);
            }
            break;
        case Msg::FirstLookup:
            info.key = f[1];
            break;
        case Msg::Lookup:
        case Msg::LookupSetting:
            m_call.lookupSeen = true;
            m_call.lookupName = f[0];
            m_call.entryLevel = Int(f[2]);
            m_call.lookupEnable = Int(f[3]) != 0;
            m_call.lookupDuration = Int(f[4]);
            // The first number is the level asked for and the second the level of the entry that
            // answered. With 3 and 1, the device was at level 3 and the entry of level 1 was used.
            info.level = Int(f[1]);
            info.correction = Int(f[2]);
            afterLookup = true;
            break;
        case Msg::NoUsableEntry: {
            info.appKnown = true;
            info.app = f[4];
            const int sent = Int(f[3]);
            const int configured = m_call.lookupDuration > 0 ? m_call.lookupDuration : ZrVeloSched::kDefaultDurationMs;
            info.durationKnown = true;
            // A duration equal to the configured one is noted as 0, meaning that the host gave
            // none, since the log cannot show the difference. With 3000 configured, a logged 3000
            // becomes 0 and a logged 500 stays 500.
            info.durationMs = m_call.lookupSeen && sent == configured ? 0 : sent;
            // For an enable the failed lookup is the end. An escape stays open for the line that
            // reports its failure.
            if (m_call.open != Open::Escape) {
                conclude("-1", -1);
                finish = true;
            }
            break;
        }
        case Msg::BadNameOrLevel:
            if (m_call.open != Open::Escape) {
                conclude("-1", -1);
                finish = true;
            }
            break;

        // The actuator's request
        case Msg::FinalSettings:
            m_call.finalSeen = true;
            m_call.finalScene = f[0];
            m_call.finalDefault = f[1];
            m_call.finalCorrection = Int(f[3]);
            break;
        case Msg::FinalSetting:
            m_call.finalSeen = true;
            m_call.finalScene = f[1];
            m_call.finalDefault = f[2];
            m_call.finalCorrection = Int(f[4]);
            // Verbose logging writes one line for each setting; gathered in order, they give
            // Request the exact list.
            m_call.verbose.emplace_back(Int(f[6]), Int(f[7]));
            break;
        case Msg::ConfigAccepted:
        case Msg::ConfigRefused: {
            VeloCall c = Request();
            std::string unknown;
            // The duration is an assumption only when the settings come from the configuration and
            // the request is not a power hint; verbose lines show what was sent, and a power
            // hint's is 0.
            const bool assumed = c.settingsKnown && m_call.verbose.empty() && !m_call.powerHint;
            if (!c.settingsKnown)
                unknown = m_known.known
                              ? "its settings: the configuration known (" + m_known.source + ") has no such entry"
                              : "its settings: no load in the log and no --config";
            else if (assumed)
                unknown = "the host's own duration (the duration entry is the configured one, as when it gives none)";
            if (line.id == Msg::ConfigRefused) {
                c.result = Int(f[0]);
                // A result of 0 would read as success, so a refusal that logs 0 is kept as -1.
                if (c.result == 0) c.result = -1;
            }
            Velo(std::move(c), unknown, assumed);
            if (line.id == Msg::ConfigAccepted) {
                // What follows depends on the kind of call. An escape ends here with true, an
                // enable waits for its closing line, and an orphan is settled by the next line:
                // with EnableOk it was an enable, and with anything else Finish takes it for an
                // escape.
                m_call.accepted = true;
                if (m_call.open == Open::Escape) {
                    conclude("true", 1);
                    finish = true;
                }
            } else if (m_call.open == Open::Enable) {
                // Only a known enable ends with the refusal. An escape or an orphan stays open, as
                // a line about a failed escape may follow.
                conclude("-1", -1);
                finish = true;
            }
            break;
        }
        case Msg::RequestNotInitialized:
            if (m_call.open == Open::Enable) {
                conclude("-1", -1);
                finish = true;
            }
            break;
        case Msg::EnableOk:
            info.key = f[0];
            // The scene is worked out from the key only if the power hint line did not give it and
            // no debug property replaced the name.
            if (!info.sceneKnown && !m_call.forced) FromKey(f[0], &info);
            conclude("0", 0);
            finish = true;
            break;

        // The release
        case Msg::ReleaseSetting:
            // Remembered so that the closing line knows requests were sent, and so that a second
            // setting line is taken for the start of another release.
            m_call.releaseStarted = true;
            break;
        case Msg::FirstReleaseRefused:
            // The release stops at its first refusal, so only one request is recorded.
            Velo(ReleaseCall(0, false), "the service's code");
            conclude("?", 1, "the service's code, which the disable returns");
            // An escape begins with a release that logs the same lines, so the call stays
            // undecided until the next line.
            m_call.maybeEscape = true;
            break;
        case Msg::SecondReleaseRefused:
            // The second request is sent only after the first was accepted, so this one line
            // proves both.
            Velo(ReleaseCall(0, true));
            Velo(ReleaseCall(1, false), "the service's code");
            conclude("?", 1, "the service's code, which the disable returns");
            m_call.maybeEscape = true;
            break;
        case Msg::ReleaseNotInitialized:
            conclude("-1", -1);
            m_call.maybeEscape = true;
            break;
        case Msg::DisableOk:
            // The closing line gives no requests itself. After a setting line it means that both
            // were accepted; without one, none is recorded, because the log does not show that a
            // release was sent.
            if (m_call.releaseStarted) {
                Velo(ReleaseCall(0, true));
                Velo(ReleaseCall(1, true));
            }
            info.sceneKnown = SceneByName(f[0], &info.scene);
            info.key = f[0];
            // The line names the scene, not the application a third-party one was enabled with.
            if (f[0] == ZrVeloSched::kThirdPartyAppScene && m_state.enabled.count(m_thirdPartyKey)) {
                // Used only while that application's scene still counts as enabled, so that the
                // disable is matched with the enable it most likely ends. The note marks it as an
                // assumption.
                info.key = m_thirdPartyKey;
                Note("the application (" + m_thirdPartyKey.substr(f[0].size() + 2) +
                     ", the last one enabled, is taken)");
            }
            conclude("0", 0);
            m_call.maybeEscape = true;
            break;

        // Boost events
        case Msg::BoostOk:
        case Msg::BoostFailed:
        case Msg::BoostEndOk:
        case Msg::BoostEndFailed: {
            const bool start = line.id == Msg::BoostOk || line.id == Msg::BoostFailed;
            const bool ok = line.id == Msg::BoostOk || line.id == Msg::BoostEndOk;
            info.sceneKnown = true;
            info.scene = Int(f[0]);
            Velo(BoostCall(Int(f[2]), start ? ZrVeloSched::kBoostStart : ZrVeloSched::kBoostEnd, ok),
                 ok ? std::string() : "the service's code");
            conclude(ok ? "0" : "-1", ok ? 0 : -1);
            // A boost start is complete with its line, but a boost end may also be the first thing
            // an escape does.
            if (start)
                finish = true;
            else
                m_call.maybeEscape = true;
            break;
        }

        // Refusals before the library tells enable from disable
        case Msg::NotInitialized:
            conclude("-1", -1);
            // An escape on a library that is not initialized can begin with the same line, so the
            // next one decides here too.
            m_call.maybeEscape = true;
            break;
        case Msg::UnknownScene:
            info.sceneKnown = true;
            info.scene = Int(f[0]);
            conclude("-1", -1);
            finish = true;
            break;
        case Msg::NoBoostCommand:
            conclude("-1", -1);
            finish = true;
            break;

        // The escape
        case Msg::EscapeLevel:
            break;
        case Msg::EscapeFailed:
            conclude("false", 0);
            finish = true;
            break;

        default:
            break;
    }

    // Queued after the switch, so a request stands ahead of the log line that reports its outcome.
    m_call.body.push_back(std::move(log));
    // A lookup repeats the same numbers on several lines, and each enable does so again; a level
    // event is queued only when the level or the correction changes.
    if (afterLookup && (info.level != m_level || info.correction != m_correction)) {
        m_level = info.level;
        m_correction = info.correction;
        Event l;
        l.kind = EventKind::Level;
        l.timeMs = m_call.lastMs;
        l.line = static_cast<int>(m_lastNumber);
        l.step = m_session->calls.size();
        l.level = m_level;
        l.correction = m_correction;
        m_call.body.push_back(std::move(l));
    }
    if (result && m_call.maybeEscape) {
        // Kept until the next line tells whether the call began an escape.
        m_call.held = true;
        m_call.heldText = resultText;
        m_call.heldValue = resultValue;
        m_call.heldUnknown = resultUnknown;
    } else if (result) {
        Result(resultText, resultValue, resultUnknown);
    }
    // Has to be the last step: Finish moves info out and resets m_call, and info and props refer
    // to it.
    if (finish) Finish(true);
}

// Closes the open call and writes it to the session: first the step event, then the gathered body,
// then the call itself. complete is false when the next line or the end of the session cut the
// call short, and the call then gets a note and, if it has none, an unknown result.
void ProcessDecoder::Finish(bool complete) {
    FieldCall& info = m_call.info;
    // The held result is queued now that the call is known not to have become an escape.
    if (m_call.held) Result(m_call.heldText, m_call.heldValue, m_call.heldUnknown);
    if (!complete) {
        if (m_call.open == Open::Orphan && m_call.accepted) {
            // A request accepted and no line after it: only an escape ends so.
            info.what = StepKind::Escape;
            Result("true", 1);
        } else {
            Note("its last lines");
            // A result already held or queued stays as it is; only a call without one is given the
            // unknown one.
            if (!m_call.held && info.result.empty()) Result("?", -1, "what the call returned");
        }
    }
    if (info.what == StepKind::Enable && !info.eitherEnableOrDisable && !info.sceneKnown && !m_call.forced &&
        !info.key.empty())
        FromKey(info.key, &info);

    Event step;
    step.kind = EventKind::Step;
    step.what = info.what;
    step.timeMs = info.timeMs;
    step.line = static_cast<int>(info.line);
    step.step = m_session->calls.size();
    step.text = Describe(info, m_call.forced);
    step.sceneMode = info.scene;
    const bool sceneStep = info.what == StepKind::Enable || info.what == StepKind::Disable;
    // A step counts as configured when it has a key in the configuration and a definite direction.
    // A basic scene, which is served by boost events, does not count even when its number is
    // known.
    step.configured = sceneStep && !info.eitherEnableOrDisable && !info.key.empty() &&
                      !(info.sceneKnown && ZrVeloSched::IsBasicScene(info.scene));
    if (step.configured) {
        step.scene = info.key;
        // Remembers the latest third-party key, because the closing line of a disable names only
        // the scene.
        if (info.what == StepKind::Enable &&
            info.key.compare(0, ZrVeloSched::ThirdPartyKey("").size(), ZrVeloSched::ThirdPartyKey("")) == 0)
            m_thirdPartyKey = info.key;
    } else if (sceneStep && info.sceneKnown && SceneNameOf(info.scene)) {
        step.scene = SceneNameOf(info.scene);
    }
    if (info.what == StepKind::Enable && step.configured && !info.sceneKnown) Note("the host's scene");
    if (info.what == StepKind::Disable && !info.sceneKnown && !info.eitherEnableOrDisable)
        Note("the host's scene (any configured scene releases the same)");
    // Joins the notes gathered so far, so a Note made after this loop would not appear in the
    // step.
    for (size_t i = 0; i < m_call.unknowns.size(); ++i) step.unknown += (i ? "; " : "") + m_call.unknowns[i];

    // The index the step event is about to get, which has to be read before Add.
    info.event = m_session->events.size();
    // Read before info is moved away, as the use switch is added only after the body.
    const bool loaded = info.what == StepKind::Init && info.result == "0";
    Add(std::move(step));
    for (Event& e : m_call.body) Add(std::move(e));
    if (loaded && m_known.useKnown) UseSwitch(m_lastNumber);
    // Adding the call raises the count that Velo, Result and Take use as the index of the next
    // one.
    m_session->calls.push_back(std::move(info));
    // The next call starts afresh, in the room this one's lines took.
    std::vector<Event> room;
    room.swap(m_call.body);
    room.clear();
    m_call = Call();
    m_call.body.swap(room);
}

void ProcessDecoder::Garbled(size_t number) {
    // The content of such a line cannot be used, so the call open at that point only notes that a
    // line of it may be incomplete; between calls there is nothing to mark.
    if (m_call.open != Open::None) Note("line " + std::to_string(number) + " of it, which is cut or garbled");
}

void ProcessDecoder::Take(size_t number, const Stamp& stamp, int priority, std::string_view message,
                          const LibraryLine& line) {
    const Msg id = line.id;
    const Cat cat = CategoryOf(id);
    const bool loadLine = cat == Cat::Load || cat == Cat::LoadEnd;
    // A further line of the load under way is no new start. A new start opens another session only
    // if the present one already has a call, finished or not.
    const bool loadStart = loadLine && m_call.open != Open::Load;
    // A new load of the configuration begins another session.
    if (!m_session)
        BeginSession(number, stamp, loadLine);
    else if (loadStart && (!m_session->calls.empty() || m_call.open != Open::None || m_call.maybeEscape))
        BeginSession(number, stamp, true);
    // Comes after BeginSession because it measures against that session's clock; the first line of
    // a session gets 0.
    const uint64_t ms = TimeOf(stamp);
    ++m_session->libraryLines;

    bool escapes = false;
    if (m_call.maybeEscape) {
        // Only these two messages show that the held call was part of an escape; after any other
        // line it stands as a call of its own.
        escapes = id == Msg::EscapeLevel || id == Msg::EscapeFailed;
        if (escapes) {
            // The release (or boost end, or refusal) was the first part of an escape.
            m_call.held = false;
            ToEscape();
        } else {
            Finish(true);
        }
    }
    // The line does not fit the open call, so that call ended without its closing line and this
    // one begins the next.
    if (!escapes && m_call.open != Open::None && !Continues(id)) Finish(false);
    if (m_call.open == Open::None) Start(id, number, ms);
    // Updated only after the call before has been finished, so that the events added while closing
    // it carry its own last line and time.
    m_lastNumber = number;
    m_call.lastMs = ms;

    Event log;
    log.kind = EventKind::Log;
    log.timeMs = ms;
    log.line = static_cast<int>(number);
    log.step = m_session->calls.size();
    log.priority = priority;
    log.tag = ZrVeloSched::kLogTag;
    log.text = std::string(message);
    Apply(line, std::move(log));
}

void ProcessDecoder::Finish() {
    // Without a single line of the library no session was opened, and there is nothing to close.
    if (m_session) EndSession();
}

}  // namespace camsched_tools
