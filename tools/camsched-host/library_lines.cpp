/*
 * Recognises which message a library line was written from and extracts its values. A table pairs
 * each Msg with its format string; Dispatch, built once from that table, sorts the messages by the
 * first byte of their literal text and keeps the literal ends of each. ReadLibraryLine uses it to
 * rule out nearly everything by cheap comparisons before MatchLogMessage does the full match.
 * LevelsOfLine and LevelsOfLogLine then pick two numbers out of the values by position, so they
 * depend on the order of conversions in the formats.
 */
#include "library_lines.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "schedVeloLogMatch.h"
#include "schedVeloLogMessages.h"

namespace camsched_tools {
namespace {

using namespace ZrVeloSched;

// The # operator takes the constant's name as written, so the name in the table cannot drift from
// the constant used.
#define MESSAGE(id, constant) \
    MessageName { Msg::id, constant, #constant }

// Positions in this table are the indices Dispatch stores. Where two messages in one candidate
// list could both match a line, the earlier one here wins.
const std::vector<MessageName> kMessages = {
    MESSAGE(Initialized, kLogInitialized),
    MESSAGE(ConfigLoadFailed, kLogConfigLoadFailed),
    MESSAGE(ActuatorInitFailed, kLogActuatorInitFailed),
    MESSAGE(NoPath, kLogNoPath),
    MESSAGE(DecryptFailed, kLogDecryptFailed),
    MESSAGE(ParseFailed, kLogParseFailed),
    MESSAGE(NoRoot, kLogNoRoot),
    MESSAGE(RequiredChildMissing, kLogRequiredChildMissing),
    MESSAGE(NoTemperature, kLogNoTemperature),
    MESSAGE(SceneWalkStopped, kLogSceneWalkStopped),
    MESSAGE(MissingAttribute, kLogMissingAttribute),
    MESSAGE(ThermalWithoutChild, kLogThermalWithoutChild),
    MESSAGE(UnknownTag, kLogUnknownTag),
    MESSAGE(TemperatureRejected, kLogTemperatureRejected),
    MESSAGE(TemperatureLevel, kLogTemperatureLevel),
    MESSAGE(EntryDuration, kLogEntryDuration),
    MESSAGE(TemperatureEntry, kLogTemperatureEntry),
    MESSAGE(TreeSetting, kLogTreeSetting),
    MESSAGE(TemperatureMapping, kLogTemperatureMapping),
    MESSAGE(NotInitialized, kLogNotInitialized),
    MESSAGE(UnknownScene, kLogUnknownScene),
    MESSAGE(EnableOk, kLogEnableOk),
    MESSAGE(DisableOk, kLogDisableOk),
    MESSAGE(NothingApplied, kLogNothingApplied),
    MESSAGE(BadNameOrLevel, kLogBadNameOrLevel),
    MESSAGE(PowerHint, kLogPowerHint),
    MESSAGE(RequestSetting, kLogRequestSetting),
    MESSAGE(Levels, kLogLevels),
    MESSAGE(NoUsableEntry, kLogNoUsableEntry),
    MESSAGE(FirstLookup, kLogFirstLookup),
    MESSAGE(Lookup, kLogLookup),
    MESSAGE(LookupSetting, kLogLookupSetting),
    MESSAGE(LevelValue, kLogLevelValue),
    MESSAGE(Candidate, kLogCandidate),
    MESSAGE(ChosenLevel, kLogChosenLevel),
    MESSAGE(NewLevel, kLogNewLevel),
    MESSAGE(NoLowerLevel, kLogNoLowerLevel),
    MESSAGE(LevelNotFound, kLogLevelNotFound),
    MESSAGE(FallbackEntry, kLogFallbackEntry),
    MESSAGE(NearestStep, kLogNearestStep),
    MESSAGE(BelowEveryStep, kLogBelowEveryStep),
    MESSAGE(StepLevel, kLogStepLevel),
    MESSAGE(LevelTooHigh, kLogLevelTooHigh),
    MESSAGE(ThermalPrint, kLogThermalPrint),
    MESSAGE(TemperatureOff, kLogTemperatureOff),
    MESSAGE(TemperatureUnmapped, kLogTemperatureUnmapped),
    MESSAGE(TemperatureResult, kLogTemperatureResult),
    MESSAGE(DebugLogOn, kLogDebugLogOn),
    MESSAGE(DebugCurrentLevel, kLogDebugCurrentLevel),
    MESSAGE(DebugLevel, kLogDebugLevel),
    MESSAGE(DebugLevelUnset, kLogDebugLevelUnset),
    MESSAGE(DebugTemperatureRead, kLogDebugTemperatureRead),
    MESSAGE(DebugTemperatureUnset, kLogDebugTemperatureUnset),
    MESSAGE(DebugTemperature, kLogDebugTemperature),
    MESSAGE(DebugPrint, kLogDebugPrint),
    MESSAGE(DebugSceneUnset, kLogDebugSceneUnset),
    MESSAGE(DebugScene, kLogDebugScene),
    MESSAGE(DebugThirdPartyUnset, kLogDebugThirdPartyUnset),
    MESSAGE(DebugThirdParty, kLogDebugThirdParty),
    MESSAGE(EscapeLevel, kLogEscapeLevel),
    MESSAGE(EscapeFailed, kLogEscapeFailed),
    MESSAGE(NoBoostCommand, kLogNoBoostCommand),
    MESSAGE(BoostOk, kLogBoostOk),
    MESSAGE(BoostFailed, kLogBoostFailed),
    MESSAGE(BoostEndOk, kLogBoostEndOk),
    MESSAGE(BoostEndFailed, kLogBoostEndFailed),
    MESSAGE(RequestNotInitialized, kLogRequestNotInitialized),
    MESSAGE(FinalSettings, kLogFinalSettings),
    MESSAGE(FinalSetting, kLogFinalSetting),
    MESSAGE(ConfigAccepted, kLogConfigAccepted),
    MESSAGE(ConfigRefused, kLogConfigRefused),
    MESSAGE(ReleaseNotInitialized, kLogReleaseNotInitialized),
    MESSAGE(ReleaseSetting, kLogReleaseSetting),
    MESSAGE(FirstReleaseRefused, kLogFirstReleaseRefused),
    MESSAGE(SecondReleaseRefused, kLogSecondReleaseRefused),
};

#undef MESSAGE

// The literal text of a message before its first conversion and after its
// last one: a line is matched only against messages whose both it holds.
struct Shape {
    // Views into the format strings themselves, so those must outlive the Dispatch.
    std::string_view lead, tail;
};

// The messages a text can be, by the first byte of the literal text after
// the line's start: most lines are tried against one or two messages.
class Dispatch {
public:
    Dispatch() {
        // The prefix is skipped by its length alone, so each format in the table has to begin with
        // kLogPrefixFormat.
        const size_t prefix = std::strlen(kLogPrefixFormat);
        m_shapes.resize(kMessages.size());
        for (size_t i = 0; i < kMessages.size(); ++i) {
            const std::string_view text = kMessages[i].format + prefix;
            const size_t first = text.find('%');
            const size_t last = text.rfind('%');
            Shape& shape = m_shapes[i];
            // For "took %d ms" the lead is "took " and the tail " ms". Without a conversion find
            // gives npos, the lead is the whole text and the tail stays empty.
            shape.lead = text.substr(0, first);
            // A conversion is two bytes ("%d", "%s"; "%llu" and "%p" read alike for this).
            if (last != std::string_view::npos) {
                // From the last '%' this steps over any 'l' to the conversion letter, and the tail
                // starts after that letter: for "%llu ms" it is " ms".
                size_t end = last + 1;
                while (end < text.size() && text[end] == 'l') ++end;
                shape.tail = text.substr(end + 1);
            }
            if (shape.lead.empty()) {
                // With no literal start there is no byte to file it under, so it has to be tried
                // for lines of any beginning.
                m_anyText.push_back(i);
            } else {
                // The cast keeps a byte above 127 from becoming a negative index where char is
                // signed.
                m_byFirst[static_cast<unsigned char>(shape.lead[0])].push_back(i);
            }
        }
    }
    const std::vector<size_t>& ByFirst(unsigned char c) const { return m_byFirst[c]; }
    const std::vector<size_t>& AnyText() const { return m_anyText; }
    bool Fits(size_t i, std::string_view text) const {
        const Shape& s = m_shapes[i];
        // The two ends may not overlap: "took ms" starts with "took " and ends with " ms", but its
        // 7 bytes are fewer than the 8 both need. The check also keeps the subtraction below from
        // wrapping.
        if (text.size() < s.lead.size() + s.tail.size()) return false;
        return text.compare(0, s.lead.size(), s.lead) == 0 &&
               text.compare(text.size() - s.tail.size(), s.tail.size(), s.tail) == 0;
    }

private:
    std::array<std::vector<size_t>, 256> m_byFirst;
    std::vector<size_t> m_anyText;  // messages that start with a conversion
    std::vector<Shape> m_shapes;
};

const Dispatch& TheDispatch() {
    // Built at the first call, and only once even if several threads arrive together.
    static const Dispatch dispatch;
    return dispatch;
}

}  // namespace

const std::vector<MessageName>& LibraryMessages() { return kMessages; }

bool ReadLibraryLine(std::string_view message, LibraryLine* line) {
    // "function<line>: " first; only then is a message tried.
    const size_t lt = message.find('<');
    // A '<' at the very start leaves no function name, so the line is refused.
    if (lt == std::string_view::npos || lt == 0) return false;
    const size_t gt = message.find(">: ", lt);
    if (gt == std::string_view::npos) return false;
    // In "veloEnable<212>: text" the '<' is at 10 and the ">: " at 14, so the text starts at 17.
    const std::string_view text = message.substr(gt + 3);
    const Dispatch& d = TheDispatch();
    // The matcher takes a string; one buffer serves every line of a thread.
    thread_local std::string whole;
    thread_local std::vector<std::string> fields;
    // The copy is made when a first candidate fits and is kept for the second list too, so a line
    // that fits nothing is never copied.
    bool copied = false;
    auto tryAll = [&](const std::vector<size_t>& candidates) {
        for (const size_t i : candidates) {
            if (!d.Fits(i, text)) continue;
            if (!copied) {
                whole.assign(message.data(), message.size());
                copied = true;
            }
            // The full format is matched, prefix included, which is why the function and the
            // source line come first among the fields.
            if (!MatchLogMessage(kMessages[i].format, whole, &fields)) continue;
            line->id = kMessages[i].id;
            line->function = std::move(fields[0]);
            // Skips the function and the source line, so that fields[0] is the message's own first
            // value. The caller's line is written only on a match and stays as it was when false
            // is returned.
            line->fields.assign(std::make_move_iterator(fields.begin() + 2), std::make_move_iterator(fields.end()));
            return true;
        }
        return false;
    };
    // Messages with a literal start go first, as they are the more specific. An empty text has no
    // first byte and is tried only against those that start with a conversion.
    if (!text.empty() && tryAll(d.ByFirst(static_cast<unsigned char>(text[0])))) return true;
    return tryAll(d.AnyText());
}

bool LevelsOfLine(const LibraryLine& line, int* level, int* correction) {
    // These two messages share the order of their first values, so one set of indices serves both.
    // The indices are not checked against the number of fields.
    if (line.id != Msg::Lookup && line.id != Msg::LookupSetting) return false;
    // scene, the level asked, the level of the entry used, enable, duration, ...
    *level = std::atoi(line.fields[1].c_str());
    *correction = std::atoi(line.fields[2].c_str());
    return true;
}

bool LevelsOfLogLine(const std::string& tag, std::string_view message, int* level, int* correction) {
    LibraryLine line;
    // The tag is compared first, so other tags' lines cost no parsing. When the result is false,
    // level and correction are left untouched.
    return tag == kLogTag && ReadLibraryLine(message, &line) && LevelsOfLine(line, level, correction);
}

}  // namespace camsched_tools
