// Every named log message of the library is written by the library's own
// code and reads back from liblog's output through the same name
// (MatchLogMessage): the function that writes it and the text, never the
// line number. Each test drives one area and checks its messages; a last
// one checks that every name of the header is driven here.
#include <android/log.h>
#include <cutils/properties.h>
#include <cutils/properties_host.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CamCipher.h"
#include "log_capture.h"
#include "schedVeloConfigFile.h"
#include "schedVeloImpl.h"
#include "schedVeloLogMatch.h"
#include "schedVeloLogMessages.h"
#include "schedVeloParam.h"
#include "schedVeloService.h"
#include "velo_recorder.h"

using namespace ZrVeloSched;
using camsched_test::LogCapture;
using camsched_test::VeloRecorder;

namespace {

// A message as the header names it, the function that writes it and the area
// of the test that drives it.
struct Written {
    // Must equal the name a test hands to ExpectAreaWritten, or that test passes over the row.
    const char* area;
    // Compared with the function name in the logged line. Code inside a lambda logs as
    // "operator()", which is why some rows carry that name.
    const char* function;
    const char* format;
    // The constant's identifier as text, needed for failure messages and for the comparison with
    // the names found in the header.
    const char* name;
};
// Takes the constant once and stores both its pointer and its spelling, so the two cannot drift
// apart.
#define WRITTEN(area, function, message) \
    { area, function, message, #message }

// One row for each pair of function and message that a test looks for. A message written by two
// functions has two rows, as kLogNotInitialized has for veloEnable and veloDisable. A new message
// needs a row here and a step in the test of its area that makes the library write it.
const Written kWritten[] = {
    WRITTEN("Refusals", "GetParamFromXML", kLogNoPath),
    WRITTEN("Refusals", "GetParamFromXML", kLogDecryptFailed),
    WRITTEN("Refusals", "Initialize", kLogConfigLoadFailed),
    WRITTEN("Refusals", "GetParamFromXML", kLogParseFailed),
    WRITTEN("Refusals", "GetParamFromXML", kLogNoRoot),
    WRITTEN("Refusals", "GetParamFromXML", kLogRequiredChildMissing),
    WRITTEN("Refusals", "GetParamFromXML", kLogNoTemperature),
    WRITTEN("Refusals", "veloEnable", kLogNotInitialized),
    WRITTEN("Refusals", "veloDisable", kLogNotInitialized),
    WRITTEN("Refusals", "EnablePerfMode", kLogRequestNotInitialized),
    WRITTEN("Refusals", "PerfRelease", kLogReleaseNotInitialized),
    WRITTEN("Refusals", "EnablePerfMode", kLogNoBoostCommand),
    WRITTEN("Refusals", "DisablePerfMode", kLogNoBoostCommand),

    WRITTEN("Loader", "ParserVeloTag", kLogEntryDuration),
    WRITTEN("Loader", "ParserVeloTag", kLogSceneWalkStopped),
    WRITTEN("Loader", "ParserVeloTag", kLogMissingAttribute),
    WRITTEN("Loader", "ParserVeloTag", kLogThermalWithoutChild),
    WRITTEN("Loader", "ParserVeloTag", kLogUnknownTag),
    WRITTEN("Loader", "ParserThermalTag", kLogTemperatureLevel),
    WRITTEN("Loader", "ParserThermalTag", kLogTemperatureRejected),
    WRITTEN("Loader", "DataStructChange", kLogEntryDuration),
    WRITTEN("Loader", "DataStructChange", kLogTemperatureEntry),
    WRITTEN("Loader", "DataStructChange", kLogTreeSetting),
    WRITTEN("Loader", "DataStructChange", kLogTemperatureMapping),

    WRITTEN("Lookups", "GetParamFromParameterTree", kLogLevelValue),
    WRITTEN("Lookups", "GetParamFromParameterTree", kLogCandidate),
    WRITTEN("Lookups", "GetParamFromParameterTree", kLogChosenLevel),
    WRITTEN("Lookups", "GetParamFromParameterTree", kLogNewLevel),
    WRITTEN("Lookups", "GetParamFromParameterTree", kLogFallbackEntry),
    WRITTEN("Lookups", "GetParamFromParameterTree", kLogNoLowerLevel),
    WRITTEN("Lookups", "GetParamFromParameterTree", kLogLevelNotFound),
    WRITTEN("Lookups", "GetLevelByTemperation", kLogTemperatureOff),
    WRITTEN("Lookups", "GetLevelByTemperation", kLogTemperatureUnmapped),
    WRITTEN("Lookups", "GetLevelByTemperation", kLogTemperatureResult),

    WRITTEN("Requests", "Initialize", kLogInitialized),
    WRITTEN("Requests", "veloEnable", kLogUnknownScene),
    WRITTEN("Requests", "veloDisable", kLogUnknownScene),
    WRITTEN("Requests", "veloEnable", kLogEnableOk),
    WRITTEN("Requests", "veloDisable", kLogDisableOk),
    WRITTEN("Requests", "veloDisable", kLogNothingApplied),
    WRITTEN("Requests", "veloSetEnable", kLogBadNameOrLevel),
    WRITTEN("Requests", "veloSetEnable", kLogPowerHint),
    WRITTEN("Requests", "veloSetEnable", kLogLevels),
    WRITTEN("Requests", "veloSetEnable", kLogNoUsableEntry),
    WRITTEN("Requests", "GetXMLParam", kLogFirstLookup),
    WRITTEN("Requests", "GetXMLParam", kLogLookup),
    WRITTEN("Requests", "EnablePerfMode", kLogFinalSettings),
    WRITTEN("Requests", "EnablePerfMode", kLogConfigAccepted),
    WRITTEN("Requests", "EnablePerfMode", kLogConfigRefused),
    WRITTEN("Requests", "PerfRelease", kLogReleaseSetting),
    WRITTEN("Requests", "PerfRelease", kLogFirstReleaseRefused),
    WRITTEN("Requests", "PerfRelease", kLogSecondReleaseRefused),
    WRITTEN("Requests", "EnablePerfMode", kLogBoostOk),
    WRITTEN("Requests", "EnablePerfMode", kLogBoostFailed),
    WRITTEN("Requests", "DisablePerfMode", kLogBoostEndOk),
    WRITTEN("Requests", "DisablePerfMode", kLogBoostEndFailed),

    WRITTEN("Debug", "DebugSettingParam", kLogDebugLogOn),
    WRITTEN("Debug", "DebugSettingParam", kLogDebugCurrentLevel),
    WRITTEN("Debug", "DebugSettingParam", kLogDebugLevel),
    WRITTEN("Debug", "DebugSettingParam", kLogDebugLevelUnset),
    WRITTEN("Debug", "DebugSettingParam", kLogDebugTemperatureRead),
    WRITTEN("Debug", "DebugSettingParam", kLogDebugTemperatureUnset),
    WRITTEN("Debug", "DebugSettingParam", kLogDebugTemperature),
    WRITTEN("Debug", "DebugSettingParam", kLogDebugPrint),
    WRITTEN("Debug", "DebugSettingParam", kLogDebugSceneUnset),
    WRITTEN("Debug", "DebugSettingParam", kLogDebugScene),
    WRITTEN("Debug", "DebugSettingParam", kLogDebugThirdPartyUnset),
    WRITTEN("Debug", "DebugSettingParam", kLogDebugThirdParty),
    WRITTEN("Debug", "veloSetEnable", kLogRequestSetting),
    WRITTEN("Debug", "GetXMLParam", kLogLookupSetting),
    WRITTEN("Debug", "EnablePerfMode", kLogFinalSetting),
    WRITTEN("Debug", "operator()", kLogLevelValue),
    WRITTEN("Debug", "operator()", kLogNearestStep),
    WRITTEN("Debug", "operator()", kLogBelowEveryStep),
    WRITTEN("Debug", "TemperatureMapLevel", kLogStepLevel),
    WRITTEN("Debug", "TemperatureMapLevel", kLogLevelTooHigh),
    WRITTEN("Debug", "TemperatureMapLevel", kLogThermalPrint),
    WRITTEN("Debug", "RealTimeDetectionEscape", kLogEscapeLevel),
    WRITTEN("Debug", "RealTimeDetectionEscape", kLogEscapeFailed),
};

// Named, but no path of the library reaches them: the actuator's Initialize
// cannot fail.
const std::set<std::string> kUnreachable = {"kLogActuatorInitFailed"};

// SetUp writes this text to the key file in the test's own directory and points CAMSCHED_KEY_FILE
// at it.
constexpr char kKeyHex[] = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";

// Gives each test a temporary device root, a log capture and a call recorder. A configuration
// reaches the library in two ways: WriteConfig seals a file that InitializeFunc loads, while Parse
// hands over plain text. Log lines pile up during the test, so ExpectAreaWritten belongs after the
// steps that write its messages, and ReadBack then picks single values out of them.
class LogMessagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/camsched-messages-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_root = tmpl;
        // The unnamed stream closes at the end of the statement, so the key is in the file before
        // later code can open it.
        std::ofstream(m_root + "/key.hex") << kKeyHex << "\n";
        setenv("CAMSCHED_KEY_FILE", (m_root + "/key.hex").c_str(), 1);
        setenv("CAMSCHED_DEVICE_ROOT", m_root.c_str(), 1);
        // Drops a property file inherited from the caller's environment. The reload follows the
        // environment changes, so that properties are read with them in place.
        unsetenv("CAMSCHED_PROPERTY_FILE");
        property_host_reload();
    }
    void TearDown() override {
        std::error_code ec;
        // With the error code argument a failed removal does not throw out of TearDown.
        std::filesystem::remove_all(m_root, ec);
    }

    // Seals `xml` where InitializeFunc reads the configuration.
    void WriteConfig(const std::string& xml) {
        // Joined as strings on purpose: the slash operator of std::filesystem::path would drop
        // m_root if the right side were an absolute path.
        const std::string path = m_root + xmlConfigPath;
        // The root starts out with nothing but the key file, so the directories above the
        // configuration have to be made first.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // A failed ASSERT leaves this function but not the test that called it; there the check on
        // InitializeFunc has to stop it.
        ASSERT_TRUE(Sit::CamCipher::DoEncryptFile(path.c_str(), reinterpret_cast<const unsigned char*>(xml.data()),
                                                  static_cast<unsigned int>(xml.size())));
    }
    // Goes past the file and the cipher. The length is passed along, and "test.xml" is just a name
    // for the text, as no such file is made.
    static int Parse(const std::string& xml) {
        return schedVeloParam::GetInstance()->ParseConfig(xml.data(), xml.size(), "test.xml");
    }
    // Returns void because the ASSERT macros need that. A failure ends this helper, and the
    // calling test goes on.
    static void Set(const char* name, const char* value) { ASSERT_EQ(property_set(name, value), 0) << name; }

    // Each message of the area was logged by its function and reads back
    // through its name, the function first among the fields.
    void ExpectAreaWritten(const std::string& area) const {
        // Holds what was logged since the fixture was built, as no test here clears the capture.
        const std::vector<camsched_test::LogLine> lines = log.Lines(kLogTag);
        for (const Written& w : kWritten) {
            if (area != w.area) continue;
            bool found = false;
            for (const auto& l : lines) {
                std::vector<std::string> fields;
                // Text alone is not enough: the same message from another function must not
                // satisfy this row. The search goes on after a hit, so the name check below runs
                // on each matching line.
                if (l.function == w.function && MatchLogMessage(w.format, l.raw, &fields)) {
                    EXPECT_EQ(fields.at(0), w.function) << w.name;
                    found = true;
                }
            }
            EXPECT_TRUE(found) << w.name << " is not logged by " << w.function;
        }
        // Looks at all lines of the test, also those whose message belongs to another area.
        ExpectEveryLineNamedOnce();
    }
    // Every line the library wrote reads as exactly one named message: no
    // text is written without a name, and no two names read the same line.
    void ExpectEveryLineNamedOnce() const {
        // Collects addresses, so a constant listed for several functions counts once. Two
        // constants with the same text stay two entries, and a line that both read then fails with
        // 2 matches.
        std::set<const char*> formats;
        for (const Written& w : kWritten) formats.insert(w.format);
        for (const auto& l : log.Lines(kLogTag)) {
            size_t matches = 0;
            // The values are not needed here, hence the null pointer.
            for (const char* format : formats) matches += MatchLogMessage(format, l.raw, nullptr) ? 1 : 0;
            EXPECT_EQ(matches, 1u) << l.raw;
        }
    }
    // The values of a line of `function` that reads as `format`, the first
    // unless `skip` says how many to pass over.
    std::vector<std::string> ReadBack(const char* function, const char* format, size_t skip = 0) const {
        for (const auto& l : log.Lines(kLogTag)) {
            std::vector<std::string> fields;
            // The order of the conditions matters: skip goes down just for a line that has already
            // matched. With skip 1 the first match sees 1, lowers it to 0 and is passed over; the
            // second sees 0 and is returned.
            if (l.function == function && MatchLogMessage(format, l.raw, &fields) && skip-- == 0)
                return std::vector<std::string>(fields.begin() + 2, fields.end());
        }
        // An empty list means no such line was found, but a message without values gives the same
        // result.
        return {};
    }

    std::string m_root;
    LogCapture log;
    VeloRecorder velo;
};

// One scene of two levels, with the temperature table's level 0 at temperature 0.
const char kConfig[] =
    "<c><usecamerapowerconfig>1</usecamerapowerconfig>"
    "<scence name=\"backVideo30FPS\" enable=\"true\"><VELO_TAG_DURATION>0</VELO_TAG_DURATION>"
    "<thermal level=\"0\"><VELO_TAG_GPU_MIN>350</VELO_TAG_GPU_MIN></thermal>"
    "<thermal level=\"2\"><VELO_TAG_GPU_MIN>220</VELO_TAG_GPU_MIN></thermal></scence>"
    "<scence name=\"slowMoPreview\" enable=\"false\"><VELO_TAG_DURATION>0</VELO_TAG_DURATION>"
    "<thermal level=\"0\"><VELO_TAG_GPU_MIN>1</VELO_TAG_GPU_MIN></thermal></scence>"
    "</c>";

}  // namespace

TEST_F(LogMessagesTest, RefusalsOfALoadAndOfAnUninitialisedLibrary) {
    // These requests come before any load, so the library has to refuse them. The load tried
    // further down fails as well and leaves nothing behind that the refusals would depend on.
    VeloSetParam scene{VELO_MODE_BACK_NORMAL_PREVIEW, "", 0};
    EXPECT_EQ(veloEnableFunc(scene), -1);
    EXPECT_EQ(veloDisableFunc(scene), -1);
    unsigned long long handle = 0;
    EXPECT_EQ(schedVeloImpl::GetInstance()->EnablePerfMode(xmlOutputInfo{true, 0, true, {}}, handle), -1);
    EXPECT_EQ(schedVeloImpl::GetInstance()->PerfRelease(0), -1);
    // This scene has the number 9, one past the last boost command; the number is read back at the
    // end of the test.
    EXPECT_EQ(schedVeloImpl::GetInstance()->EnablePerfMode(VELO_MODE_FRONT_NORMAL_PREVIEW), -1);
    EXPECT_EQ(schedVeloImpl::GetInstance()->DisablePerfMode(VELO_MODE_FRONT_NORMAL_PREVIEW), -1);

    schedVeloParam* param = schedVeloParam::GetInstance();
    // A null path is an input the loader answers with -1 and a message of its own.
    EXPECT_EQ(param->GetParamFromXML(nullptr), -1);
    EXPECT_EQ(InitializeFunc(), -1);  // no file yet
    // Each text gets one step further than the one before: broken markup, then valid markup
    // without a root element, then a root without a scene, then a scene without the use switch.
    EXPECT_EQ(Parse("<c"), -1);
    EXPECT_EQ(Parse("<!-- only a comment -->"), -1);
    EXPECT_EQ(Parse("<c/>"), -1);
    EXPECT_EQ(Parse("<c><scence/></c>"), -1);
    ExpectAreaWritten("Refusals");

    // The message names the path as the constant has it, without the temporary root in front.
    EXPECT_EQ(ReadBack("GetParamFromXML", kLogDecryptFailed), std::vector<std::string>{xmlConfigPath});
    EXPECT_EQ(ReadBack("GetParamFromXML", kLogRequiredChildMissing), std::vector<std::string>{kElementScene});
    // Skips the complaint about the missing scene, which came from the earlier text, to reach the
    // one about the switch.
    EXPECT_EQ(ReadBack("GetParamFromXML", kLogRequiredChildMissing, 1), std::vector<std::string>{kElementUseSwitch});
    EXPECT_EQ(ReadBack("EnablePerfMode", kLogNoBoostCommand), std::vector<std::string>{"9"});
}

TEST_F(LogMessagesTest, LinesOfALoad) {
    // An unknown tag, then a sibling that ends the scene walk; a table whose
    // second level repeats the first's temperature.
    EXPECT_EQ(Parse("<c><usecamerapowerconfig>1</usecamerapowerconfig>"
                    "<scence name=\"a b\" enable=\"true\"><VELO_TAG_DURATION>40</VELO_TAG_DURATION>"
                    "<thermal level=\"3\"><VELO_TAG_GPU_MIN>-7</VELO_TAG_GPU_MIN><NOT_A_TAG>1</NOT_A_TAG></thermal>"
                    "</scence><temperature name=\"t\" enable=\"true\">"
                    "<VELO_THERMAL_LEVEL1>55</VELO_THERMAL_LEVEL1></temperature></c>"),
              0);
    // The one level has number 3, is enabled, lasts 40 and holds a single setting, id 9 with value
    // -7. The unknown tag is not counted among the settings.
    EXPECT_EQ(ReadBack("DataStructChange", kLogTreeSetting),
              (std::vector<std::string>{"1", "a b", "3", "1", "40", "1", "9", "-7"}));
    EXPECT_EQ(ReadBack("DataStructChange", kLogTemperatureMapping), (std::vector<std::string>{"1", "1", "55"}));
    EXPECT_EQ(ReadBack("ParserVeloTag", kLogUnknownTag), std::vector<std::string>{"NOT_A_TAG"});
    // A null pointer printed with %p reads "(nil)" in glibc, and the expected text relies on that.
    EXPECT_EQ(ReadBack("ParserVeloTag", kLogSceneWalkStopped), (std::vector<std::string>{"(nil)", "(nil)"}));

    // Here the thermal and temperature elements have no attributes at all. That is logged, yet the
    // load still returns 0.
    EXPECT_EQ(Parse("<c><usecamerapowerconfig>1</usecamerapowerconfig><scence name=\"a\" enable=\"true\">"
                    "<VELO_TAG_DURATION>0</VELO_TAG_DURATION><thermal/></scence><temperature/></c>"),
              0);
    // The level is given but has no settings below it, which does not make the load fail either.
    EXPECT_EQ(Parse("<c><usecamerapowerconfig>1</usecamerapowerconfig><scence name=\"a\" enable=\"true\">"
                    "<VELO_TAG_DURATION>0</VELO_TAG_DURATION><thermal level=\"0\"/></scence></c>"),
              0);
    ExpectAreaWritten("Loader");
}

TEST_F(LogMessagesTest, LookupsInTheTreeAndTheTemperatureTable) {
    schedVeloParam* param = schedVeloParam::GetInstance();
    ASSERT_EQ(Parse(kConfig), 0);
    // Level 5 is not in the file, which has 0 and 2 for this scene. The lookup settles on 2, the
    // nearest lower one, and writes it back into the request.
    xmlInputInfo lower{"backVideo30FPS", 5};
    xmlOutputInfo out{};
    param->GetParamFromParameterTree(lower, &out);
    EXPECT_EQ(lower.thermalLevel, 2);
    // A scene name the file does not have, so there is no lower level to fall back to.
    xmlInputInfo none{"nightVideoPreview", 1};
    param->GetParamFromParameterTree(none, &out);
    param->GetLevelByTemperation(0);  // the file has no table

    // Puts the table just before the closing "</c>". sizeof counts the terminating zero as well,
    // so 5 is the four characters of the end tag plus one; a longer end tag in kConfig would need
    // a larger number.
    ASSERT_EQ(Parse(std::string(kConfig).insert(sizeof(kConfig) - 5,
                                                "<temperature name=\"t\" enable=\"true\">"
                                                "<VELO_THERMAL_LEVEL0>0</VELO_THERMAL_LEVEL0></temperature>")),
              0);
    EXPECT_EQ(param->GetLevelByTemperation(0), 0);
    // The table's single row is for temperature 0, so 300 has no level and gives -1.
    EXPECT_EQ(param->GetLevelByTemperation(300), -1);
    ExpectAreaWritten("Lookups");
    // The level chosen comes first and the level asked for second.
    EXPECT_EQ(ReadBack("GetParamFromParameterTree", kLogNewLevel), (std::vector<std::string>{"2", "5"}));
    EXPECT_EQ(ReadBack("GetLevelByTemperation", kLogTemperatureResult), (std::vector<std::string>{"0", "0"}));
}

TEST_F(LogMessagesTest, RequestsReleasesAndBoosts) {
    // The sealed file has to exist before InitializeFunc, which loads it.
    WriteConfig(kConfig);
    ASSERT_EQ(InitializeFunc(), 0);
    VeloSetParam video{VELO_MODE_BACK_NORMAL_VIDEO_ENCODE_30FPS, "", 0};
    VeloSetParam unknown{static_cast<sceneMode>(60), "", 0};
    VeloSetParam disabled{VELO_MODE_SLOW_MO_PREVIEW, "app", 0};
    VeloSetParam open{VELO_MODE_OPEN_CAMERA, "", 0};

    EXPECT_EQ(veloDisableFunc(video), 0);  // nothing applied yet
    EXPECT_EQ(veloEnableFunc(video), 0);
    EXPECT_EQ(veloEnableFunc(unknown), -1);
    EXPECT_EQ(veloDisableFunc(unknown), -1);
    EXPECT_EQ(veloEnableFunc(disabled), -1);
    // The actuator returns 0 when the service refuses a configuration, but the caller of
    // veloEnableFunc must get -1.
    veloHostQueueResult(3);
    EXPECT_EQ(veloEnableFunc(video), -1);  // refused by the service
    EXPECT_EQ(veloDisableFunc(video), 0);
    // Answers the first of the two requests of a release, and the code reaches the caller
    // unchanged.
    veloHostQueueResult(5);
    EXPECT_EQ(veloDisableFunc(video), 5);
    // Lets the first request pass so that 6 meets the second, which has a message of its own.
    veloHostQueueResult(0);
    veloHostQueueResult(6);
    EXPECT_EQ(veloDisableFunc(video), 6);
    // The name is one the configuration has, so it is the level that gets this call refused.
    int level = 9;
    std::string name = "backVideo30FPS";
    EXPECT_EQ(schedVeloService::GetInstance()->veloSetEnable(video, level, name), -1);

    EXPECT_EQ(veloEnableFunc(open), 0);
    EXPECT_EQ(veloDisableFunc(open), 0);
    // A boost sends one event, so one queued code is enough for each call; an unused one would be
    // left for the next request.
    veloHostQueueResult(1);
    EXPECT_EQ(veloEnableFunc(open), -1);
    veloHostQueueResult(1);
    EXPECT_EQ(veloDisableFunc(open), -1);
    // Comes after the last step because it needs the lines of all of them.
    ExpectAreaWritten("Requests");

    EXPECT_EQ(ReadBack("GetXMLParam", kLogLookup), (std::vector<std::string>{"backVideo30FPS", "0", "0", "1", "0"}));
    // ReadBack returns the first accepted request of the test, which raised the handle from 0 to
    // 1.
    EXPECT_EQ(ReadBack("EnablePerfMode", kLogConfigAccepted), std::vector<std::string>{"1"});
    EXPECT_EQ(ReadBack("EnablePerfMode", kLogBoostOk), (std::vector<std::string>{"0", "CAMERA_OPEN", "4420"}));
}

TEST_F(LogMessagesTest, DebugPropertiesThermalLevelsAndTheEscape) {
    WriteConfig(kConfig);
    ASSERT_EQ(InitializeFunc(), 0);
    VeloSetParam video{VELO_MODE_BACK_NORMAL_VIDEO_ENCODE_30FPS, "", 0};

    // The first switch turns on the verbose lines and the second the debug values. The request
    // after them runs with the other properties unset and so produces the messages for missing
    // values.
    Set(kPropertyDebugLog, "1");
    Set(kPropertyDebug, "1");
    EXPECT_EQ(veloEnableFunc(video), 0);  // every other debug property unset: level 0
    Set(kPropertyLevel, "3");
    // The value 600 is logged as level 2 by TemperatureMapLevel, which is read back at the end.
    Set(kPropertyTemperature, "600");
    Set(kPropertyIsPrint, "1");
    Set(kPropertySceneMode, "backVideo30FPS");
    Set(kPropertyThirdPartyApp, "com.example.cam");
    EXPECT_EQ(veloEnableFunc(video), -1);          // level 2, but the third-party name has no entry
    EXPECT_FALSE(RealTimeDetectionEscapeFunc(0));  // re-applies that name, and fails
    // An empty value takes the third-party name away, and the same request finds its entry again.
    Set(kPropertyThirdPartyApp, "");
    EXPECT_EQ(veloEnableFunc(video), 0);

    Set(kPropertyDebug, "0");
    // The service reads the properties in this call, so the switch set to 0 takes effect before
    // the next lookup.
    schedVeloService::GetInstance()->DebugSettingParam();
    // Lies below the lowest step, which gives level 0 and the message for that case.
    int below = -5;
    EXPECT_EQ(schedVeloService::GetInstance()->TemperatureMapLevel(below), 0);
    // The library is taken down before the file is replaced, so that the new table comes in with a
    // fresh load.
    UnInitializeFunc();
    WriteConfig(std::string(kConfig).insert(sizeof(kConfig) - 5,
                                            "<temperature name=\"t\" enable=\"true\">"
                                            "<VELO_THERMAL_LEVEL9>0</VELO_THERMAL_LEVEL9></temperature>"));
    ASSERT_EQ(InitializeFunc(), 0);
    EXPECT_EQ(veloEnableFunc(video), -1);  // temperature 0 is level 9
    ExpectAreaWritten("Debug");

    // The second value is the property's text with "thirdPartyApp::" in front.
    EXPECT_EQ(ReadBack("DebugSettingParam", kLogDebugThirdParty),
              (std::vector<std::string>{"com.example.cam", "thirdPartyApp::com.example.cam"}));
    EXPECT_EQ(ReadBack("TemperatureMapLevel", kLogStepLevel), (std::vector<std::string>{"600", "2"}));
    EXPECT_EQ(ReadBack("RealTimeDetectionEscape", kLogEscapeLevel), std::vector<std::string>{"2"});
}

TEST(LogMessages, EveryNameOfTheHeaderIsWrittenAbove) {
    // Reads the header's source text, because the names of constants cannot be listed at run time.
    // The build has to define the macro with a path that can be opened when the test runs.
    std::ifstream in(CAMSCHED_LOG_MESSAGES_HEADER);
    ASSERT_TRUE(in) << CAMSCHED_LOG_MESSAGES_HEADER;
    std::stringstream text;
    text << in.rdbuf();
    // Kept as a named string because the matches below point into it; a temporary would be gone
    // while they are still in use.
    const std::string header = text.str();
    std::set<std::string> driven;
    for (const Written& w : kWritten) driven.insert(w.name);
    // Finds a declaration by its exact form and captures the constant's name. The line may break
    // after the equals sign, but a message declared in another way would not be found.
    const std::regex named(R"(constexpr char (kLog\w+)\[\] =\s*VELO_LOG_FORMAT)");
    size_t count = 0;
    for (auto it = std::sregex_iterator(header.begin(), header.end(), named); it != std::sregex_iterator(); ++it) {
        const std::string name = (*it)[1];
        ++count;
        // Passes for a name that has a row in kWritten or is listed as unreachable, so adding a
        // message to the header without either fails here.
        EXPECT_TRUE(driven.count(name) || kUnreachable.count(name)) << name << " is named but no test here writes it";
    }
    // Guards against a pattern that no longer fits the header: the loop would then have nothing to
    // check and the test would pass.
    EXPECT_GT(count, 0u);
}

TEST(LogMessages, MatchReadsTheValuesBackAndNothingElse) {
    // The large handle is the highest 64-bit unsigned value, which must come back with all its
    // digits. The rows marked false fail for one reason each: a trailing blank, a letter or
    // nothing where a number belongs, a missing end, "0x" without digits, a letter instead of the
    // percent sign, the unsupported %x and a prefix without its number.
    struct Case {
        const char* format;
        const char* line;
        bool matches;
        std::vector<std::string> fields;
    } cases[] = {
        {"%s<%d>: a %d b", "f<12>: a -3 b", true, {"f", "12", "-3"}},
        {"%s<%d>: handle: %llu ok", "f<1>: handle: 18446744073709551615 ok", true, {"f", "1", "18446744073709551615"}},
        // A %s takes the shortest text that lets the rest match, blanks included.
        {"%s<%d>: %s x %d", "g<2>: a x b x 7", true, {"g", "2", "a x b", "7"}},
        {"%s<%d>: %s", "g<2>: ", true, {"g", "2", ""}},
        {"%s<%d>: %s and %s", "g<2>: a and b and c", true, {"g", "2", "a", "b and c"}},
        {"%s<%d>: %p %p", "h<3>: (nil) 0x7ffd10", true, {"h", "3", "(nil)", "0x7ffd10"}},
        {"%s<%d>: 100%% %d", "h<3>: 100% 5", true, {"h", "3", "5"}},
        {"%s<%d>: a %d", "f<12>: a 3 ", false, {}},
        {"%s<%d>: a %d", "f<12>: a x", false, {}},
        {"%s<%d>: a %d", "f<12>: a ", false, {}},
        {"%s<%d>: a %d b", "f<12>: a 3", false, {}},
        {"%s<%d>: %p", "h<3>: 0x", false, {}},
        {"%s<%d>: 100%%", "h<3>: 100x", false, {}},
        {"%s<%d>: %x", "h<3>: 1f", false, {}},
        {"%s<%d>: a", "f: a", false, {}},
    };
    for (const Case& c : cases) {
        // A new list for each case, so values of an earlier match cannot show up in a later one.
        std::vector<std::string> fields;
        EXPECT_EQ(MatchLogMessage(c.format, c.line, &fields), c.matches) << c.format << " | " << c.line;
        // What a failed match leaves in the list is not laid down, so it is not compared.
        if (c.matches) {
            EXPECT_EQ(fields, c.fields) << c.line;
        }
    }
}
