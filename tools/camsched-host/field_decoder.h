// The library's lines of one process, in the order it wrote them, turned
// into sessions: each host call a step with its lines, what reached the Velo
// service and what the call returned, and notes where the lines leave a
// part unknown. The library serialises its calls, so the lines of one call
// come together; where they end is told by the lines themselves (an escape
// by the line after its release). A new load of the configuration begins a
// new session.
#ifndef CAMSCHED_TOOLS_FIELD_DECODER_H
#define CAMSCHED_TOOLS_FIELD_DECODER_H

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "field_session.h"
#include "library_lines.h"
#include "state.h"

namespace camsched_tools {

// When a line was written, as the reader placed it.
struct Stamp {
    TimeKind kind = TimeKind::None;
    bool yearKnown = false;
    int64_t absMs = 0;  // on the kind's scale; the line's number for None
};

class ProcessDecoder {
public:
    // label names the log in the record; given is the configuration the user
    // named beside the log, or null.
    ProcessDecoder(std::string label, const FieldConfig* given, bool hasPid, int pid);

    void Take(size_t number, const Stamp& stamp, int priority, std::string_view message, const LibraryLine& line);
    // A line of this process that reads as none of the library's messages.
    void Garbled(size_t number);
    // The end of the log.
    void Finish();

    std::deque<FieldSession>& Sessions() { return m_sessions; }

private:
    enum class Open { None, Load, Enable, Escape, Release, Orphan };

    struct Call {
        Open open = Open::None;
        bool maybeEscape = false;  // complete, unless an escape's line comes next
        FieldCall info;
        std::vector<Event> body;
        std::vector<std::string> unknowns;
        int phase = 0;
        bool powerHintSeen = false, powerHint = false;
        bool lookupSeen = false;
        std::string lookupName;
        int entryLevel = -1;
        bool lookupEnable = false;
        int lookupDuration = 0;
        bool finalSeen = false;
        std::string finalScene, finalDefault;
        int finalCorrection = -1;
        std::vector<std::pair<int, int>> verbose;  // the request's entries as verbose lines show them
        bool releaseStarted = false;
        bool accepted = false;
        bool forced = false;  // a debug property replaced the host's scene
        // The result of a call that an escape may yet turn out to have begun.
        bool held = false;
        std::string heldText, heldUnknown;
        int heldValue = 0;
        FieldConfig loaded;  // the tree a load logs
        std::string loadRefusal;
        uint64_t lastMs = 0;
    };

    void BeginSession(size_t number, const Stamp& stamp, bool withLoad);
    void EndSession();
    uint64_t TimeOf(const Stamp& stamp);
    void Start(Msg id, size_t number, uint64_t ms);
    bool Continues(Msg id) const;
    void Apply(const LibraryLine& line, Event log);
    void Velo(VeloCall call, const std::string& unknown = std::string(), bool durationAssumed = false);
    void Result(const std::string& text, int value, const std::string& unknown = std::string());
    void Finish(bool complete);
    void ToEscape();
    VeloCall Request();
    void Note(const std::string& what) { m_call.unknowns.push_back(what); }
    void Add(Event e);
    void UseSwitch(size_t number);

    std::string m_label;
    const FieldConfig* m_given;
    bool m_hasPid;
    int m_pid;
    std::deque<FieldSession> m_sessions;  // stable: m_session points into it
    FieldSession* m_session = nullptr;
    SessionState m_state;  // the open session's, for what the next one is carried
    FieldConfig m_known;   // the configuration in force: the last load's, else the given one
    Call m_call;
    size_t m_lastNumber = 0;
    uint64_t m_lastMs = 0;
    int m_level = -1, m_correction = -1;
    int m_forcedTemperature = -1;  // as verbose lines last showed it
    std::string m_thirdPartyKey;   // the last third-party application enabled
};

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_FIELD_DECODER_H
