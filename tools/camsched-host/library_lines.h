// The library's log lines, told apart by the named messages they were
// written from (schedVeloLogMessages.h) and read back through
// MatchLogMessage: no pattern of a line is written out here again.
#ifndef CAMSCHED_TOOLS_LIBRARY_LINES_H
#define CAMSCHED_TOOLS_LIBRARY_LINES_H

#include <string>
#include <string_view>
#include <vector>

namespace camsched_tools {

// Every message of the library, one value each.
enum class Msg {
    // Initialize and the load
    Initialized,
    ConfigLoadFailed,
    ActuatorInitFailed,
    NoPath,
    DecryptFailed,
    ParseFailed,
    NoRoot,
    RequiredChildMissing,
    NoTemperature,
    SceneWalkStopped,
    MissingAttribute,
    ThermalWithoutChild,
    UnknownTag,
    TemperatureRejected,
    TemperatureLevel,
    EntryDuration,
    TemperatureEntry,
    TreeSetting,
    TemperatureMapping,
    // veloEnable, veloDisable
    NotInitialized,
    UnknownScene,
    EnableOk,
    DisableOk,
    NothingApplied,
    // veloSetEnable, GetXMLParam and the tree's lookup
    BadNameOrLevel,
    PowerHint,
    RequestSetting,
    Levels,
    NoUsableEntry,
    FirstLookup,
    Lookup,
    LookupSetting,
    LevelValue,
    Candidate,
    ChosenLevel,
    NewLevel,
    NoLowerLevel,
    LevelNotFound,
    FallbackEntry,
    // TemperatureMapLevel, GetLevelByTemperation
    NearestStep,
    BelowEveryStep,
    StepLevel,
    LevelTooHigh,
    ThermalPrint,
    TemperatureOff,
    TemperatureUnmapped,
    TemperatureResult,
    // DebugSettingParam
    DebugLogOn,
    DebugCurrentLevel,
    DebugLevel,
    DebugLevelUnset,
    DebugTemperatureRead,
    DebugTemperatureUnset,
    DebugTemperature,
    DebugPrint,
    DebugSceneUnset,
    DebugScene,
    DebugThirdPartyUnset,
    DebugThirdParty,
    // RealTimeDetectionEscape
    EscapeLevel,
    EscapeFailed,
    // the actuator
    NoBoostCommand,
    BoostOk,
    BoostFailed,
    BoostEndOk,
    BoostEndFailed,
    RequestNotInitialized,
    FinalSettings,
    FinalSetting,
    ConfigAccepted,
    ConfigRefused,
    ReleaseNotInitialized,
    ReleaseSetting,
    FirstReleaseRefused,
    SecondReleaseRefused,
    Count,
};

struct MessageName {
    Msg id;
    const char* format;  // the library's constant
    const char* name;    // its name in the library, "kLogInitialized"
};

// Every message with its constant, in the order of Msg.
const std::vector<MessageName>& LibraryMessages();

// A library line read back: which message, and the values of its
// conversions after the function and the source line (fields[0] is the
// first value of the message itself).
struct LibraryLine {
    Msg id = Msg::Count;
    std::string function;
    std::vector<std::string> fields;
};

// Reads one line the library logged ("function<line>: text"); false when it
// is none of the library's messages (cut, or garbled).
bool ReadLibraryLine(std::string_view message, LibraryLine* line);

// The thermal level a configured request was looked up at and the level of
// the entry that answered, from the lookup's line (GetXMLParam's, with or
// without verbose logging); false for any other line.
bool LevelsOfLine(const LibraryLine& line, int* level, int* correction);
// The same from a line as liblog hands it over, of any tag.
bool LevelsOfLogLine(const std::string& tag, std::string_view message, int* level, int* correction);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_LIBRARY_LINES_H
