// Every message the library writes to the Android log, by name. The logging
// calls write them through these names, and whatever reads the log (the
// tools, a field log reader) matches lines against the same names
// (schedVeloLogMatch.h), so a text has one home. Each message starts with
// "%s<%d>: ", the function that logs it and the line of the statement;
// texts, spelling and spacing included, are what device logs have always
// shown, and stay as they are.
#ifndef CAMSCHED_SCHEDVELOLOGMESSAGES_H
#define CAMSCHED_SCHEDVELOLOGMESSAGES_H

namespace ZrVeloSched {

constexpr char kLogTag[] = "ZrVeloSched";
constexpr char kLogPrefixFormat[] = "%s<%d>: ";
// A literal, so that the compiler checks every call's arguments against it.
#define VELO_LOG_FORMAT(text) "%s<%d>: " text

// Initialize
constexpr char kLogInitialized[] = VELO_LOG_FORMAT("OK!!!");
constexpr char kLogConfigLoadFailed[] = VELO_LOG_FORMAT("XML GetInstance failed");
constexpr char kLogActuatorInitFailed[] = VELO_LOG_FORMAT("schedVeloImpl GetInstance failed");

// veloEnable, veloDisable
constexpr char kLogNotInitialized[] = VELO_LOG_FORMAT("Schedveloservice init failed !!!");
constexpr char kLogUnknownScene[] = VELO_LOG_FORMAT("dont find sceneMode: %d !!!");
constexpr char kLogEnableOk[] = VELO_LOG_FORMAT("%s process veloEnable OK");
constexpr char kLogDisableOk[] = VELO_LOG_FORMAT("%s process veloDisable OK");
constexpr char kLogNothingApplied[] = VELO_LOG_FORMAT("PerfHandle: %llu please check it !!!");

// veloSetEnable
constexpr char kLogBadNameOrLevel[] =
    VELO_LOG_FORMAT("dont find sceneMode or thermal level: %s %d, please check it !!!");
constexpr char kLogPowerHint[] = VELO_LOG_FORMAT("isPowerHint %d modeID %d");
constexpr char kLogRequestSetting[] = VELO_LOG_FORMAT("id %d value %d");
constexpr char kLogLevels[] = VELO_LOG_FORMAT("current level: %d correction Level: %d");
constexpr char kLogNoUsableEntry[] =
    VELO_LOG_FORMAT("%s enable : %d size: %d durationMs: %d app: %s , please check it!!! ");

// GetXMLParam: the first lookup, then the one line of the lookup that counts
// (scene name, requested level, level of the entry used, enable, duration),
// or with verbose logging one such line per setting.
constexpr char kLogFirstLookup[] = VELO_LOG_FORMAT("levelValue: %d sceneMode: %s enable: %d size %d");
constexpr char kLogLookup[] =
    VELO_LOG_FORMAT("scenemode: %s thermalLevel: %d input Level: %d enable: %d durationMs: %d");
constexpr char kLogLookupSetting[] = VELO_LOG_FORMAT(
    "scenemode: %s thermalLevel: %d input Level: %d enable: %d durationMs: %d {size: %d (ID: %d value: %d)}");

// TemperatureMapLevel, and its nearest-step function object ("operator()")
constexpr char kLogNearestStep[] = VELO_LOG_FORMAT("map temperature is %d");
constexpr char kLogBelowEveryStep[] =
    VELO_LOG_FORMAT("dont find temperature Level: %d please check it!!! force get the maximum level: %d");
constexpr char kLogStepLevel[] =
    VELO_LOG_FORMAT("dont find temperature Level: %d please check it!!! tolerance errors level is :%d");
constexpr char kLogLevelTooHigh[] = VELO_LOG_FORMAT("level exceeds the maximum number of xml(7) !!!");
constexpr char kLogThermalPrint[] = VELO_LOG_FORMAT("%s temperatureLevel: %d m_currentLevel: %d");

// operator() of TemperatureMapLevel (each step) and GetParamFromParameterTree
// (each candidate level) write the same line.
constexpr char kLogLevelValue[] = VELO_LOG_FORMAT("levelValue[%d] %d");

// DebugSettingParam
constexpr char kLogDebugLogOn[] = VELO_LOG_FORMAT("m_isDebugLogEnable = %d");
constexpr char kLogDebugCurrentLevel[] = VELO_LOG_FORMAT("m_currentLevel = %d");
constexpr char kLogDebugLevel[] = VELO_LOG_FORMAT("level is = %d");
constexpr char kLogDebugLevelUnset[] = VELO_LOG_FORMAT("thermal level not set.");
constexpr char kLogDebugTemperatureRead[] = VELO_LOG_FORMAT("temperature is = %d");
constexpr char kLogDebugTemperatureUnset[] = VELO_LOG_FORMAT("debugTemperature not set");
constexpr char kLogDebugTemperature[] = VELO_LOG_FORMAT("debugTemperature = %d");
constexpr char kLogDebugPrint[] = VELO_LOG_FORMAT("is print  = %d");
constexpr char kLogDebugSceneUnset[] = VELO_LOG_FORMAT("sceneMode not set.");
constexpr char kLogDebugScene[] = VELO_LOG_FORMAT("sceneMode = %s");
constexpr char kLogDebugThirdPartyUnset[] = VELO_LOG_FORMAT("thirdPartyApp not set.");
constexpr char kLogDebugThirdParty[] = VELO_LOG_FORMAT("third party name %s sceneMode %s");

// RealTimeDetectionEscape
constexpr char kLogEscapeLevel[] = VELO_LOG_FORMAT("m_currentLevel: %d");
constexpr char kLogEscapeFailed[] = VELO_LOG_FORMAT("process trigger escape failed, and please check it!!!");

// EnablePerfMode, DisablePerfMode (boost events)
constexpr char kLogNoBoostCommand[] = VELO_LOG_FORMAT("dont find velo boost sceneMode: %d !!!");
constexpr char kLogBoostOk[] = VELO_LOG_FORMAT("BoostSceneMode: %d, veloCmdIdStr: %s, veloCmdId: %d, boost sucessful!");
constexpr char kLogBoostFailed[] =
    VELO_LOG_FORMAT("BoostSceneMode: %d, veloCmdIdStr: %s, veloCmdId: %d, boost failed!!!");
constexpr char kLogBoostEndOk[] =
    VELO_LOG_FORMAT("BoostSceneMode: %d  veloCmdIdStr: %s, veloCmdId: %d, release sucessful!");
constexpr char kLogBoostEndFailed[] =
    VELO_LOG_FORMAT("BoostSceneMode: %d, veloCmdIdStr: %s, veloCmdId: %d, release failed!!!");

// EnablePerfMode (configuration requests)
constexpr char kLogRequestNotInitialized[] = VELO_LOG_FORMAT("PerfRequest Failed!");
constexpr char kLogFinalSettings[] = VELO_LOG_FORMAT("the final setting of (src %s --> def %s) (src %d --> cor %d)");
constexpr char kLogFinalSetting[] = VELO_LOG_FORMAT(
    "the final setting of (%d) (src %s --> def %s) (src %d --> cor %d) is :{%s (id %d) <=====> value %d}.");
constexpr char kLogConfigAccepted[] = VELO_LOG_FORMAT("handle: %llu process veloSetConfig OK");
constexpr char kLogConfigRefused[] = VELO_LOG_FORMAT("result: %d, process veloSetConfig failed!!!");

// PerfRelease: a leading blank tells the first request's refusal from the second's.
constexpr char kLogReleaseNotInitialized[] = VELO_LOG_FORMAT("PerfRelease Failed!");
constexpr char kLogReleaseSetting[] = VELO_LOG_FORMAT("the final setting of (%d) is :{%s (id %d) <=====> value %d}.");
constexpr char kLogFirstReleaseRefused[] = VELO_LOG_FORMAT(" close VeloEvent failed");
constexpr char kLogSecondReleaseRefused[] = VELO_LOG_FORMAT("close VeloEvent failed");

// GetParamFromXML: the load and why it was refused. A missing required child
// of the root is named: "xml find scence failed!".
constexpr char kLogNoPath[] = VELO_LOG_FORMAT("xmlFile is nullptr!!!");
constexpr char kLogDecryptFailed[] = VELO_LOG_FORMAT("DecryptFile %s Failed!");
constexpr char kLogParseFailed[] = VELO_LOG_FORMAT("xml %s LoadFile failed! Error code %d");
constexpr char kLogNoRoot[] = VELO_LOG_FORMAT("RootElement failed!");
constexpr char kLogRequiredChildMissing[] = VELO_LOG_FORMAT("xml find %s failed!");
constexpr char kLogNoTemperature[] = VELO_LOG_FORMAT("xml find temperature!");

// ParserVeloTag, ParserThermalTag
constexpr char kLogSceneWalkStopped[] = VELO_LOG_FORMAT("thermal: %p duration: %p");
constexpr char kLogMissingAttribute[] = VELO_LOG_FORMAT("scenceMode: %p thermalLevel: %p");
constexpr char kLogThermalWithoutChild[] = VELO_LOG_FORMAT("thermalChild: %p");
constexpr char kLogUnknownTag[] = VELO_LOG_FORMAT("No configure exist: %s, please check it !!!");
constexpr char kLogTemperatureRejected[] = VELO_LOG_FORMAT("temperatureName: %p thermalTagLevel: %p");
constexpr char kLogTemperatureLevel[] = VELO_LOG_FORMAT("id: %d value: %d");

// ParserVeloTag (each thermal element) and DataStructChange (each entry)
constexpr char kLogEntryDuration[] = VELO_LOG_FORMAT("durationMs: %d");

// DataStructChange: the tree (one line per setting) and the temperature table
constexpr char kLogTemperatureEntry[] = VELO_LOG_FORMAT("temperatureParamsize: %d");
constexpr char kLogTreeSetting[] =
    VELO_LOG_FORMAT("size is: %d %s - %d enable %d durationMs %d size %d (id %d value %d)");
constexpr char kLogTemperatureMapping[] = VELO_LOG_FORMAT("enable: %d level: %d temperation: %d");

// GetParamFromParameterTree: the fall-back to a lower level ("levle" and
// "pls" as they have always been written)
constexpr char kLogCandidate[] = VELO_LOG_FORMAT("thermal Level %d, xml Level %d");
constexpr char kLogChosenLevel[] = VELO_LOG_FORMAT("final levle is %d");
constexpr char kLogNewLevel[] = VELO_LOG_FORMAT("new levle is %d, old levle is %d");
constexpr char kLogNoLowerLevel[] =
    VELO_LOG_FORMAT("%s new levle is %d, old levle is %d tempLevel: %d not find, pls check it!!!");
constexpr char kLogLevelNotFound[] = VELO_LOG_FORMAT("%s new levle is %d, old levle is %d not find, pls check it!!!");
constexpr char kLogFallbackEntry[] = VELO_LOG_FORMAT("The Map of XML is %d");

// GetLevelByTemperation ("temperation" as hosts and log readers know it)
constexpr char kLogTemperatureOff[] = VELO_LOG_FORMAT("temperation disable!!!");
constexpr char kLogTemperatureUnmapped[] = VELO_LOG_FORMAT("temperation dont map leve, please check it!!!");
constexpr char kLogTemperatureResult[] = VELO_LOG_FORMAT("temperation: %d returnLevel: %d");

}  // namespace ZrVeloSched

#endif  // CAMSCHED_SCHEDVELOLOGMESSAGES_H
