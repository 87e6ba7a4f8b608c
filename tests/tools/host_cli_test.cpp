// camsched-host run as a process on the example device.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "bounded.h"
#include "host_run.h"
#include "process.h"
#include "tool_output.h"

namespace camsched_tools_test {
namespace {

// Path of an example scenario. It is also the label the host prints before a line number, so the
// tests reuse the returned string in the texts they expect.
std::string Scenario(const std::string& name) { return kExamples + "/scenarios/" + name; }

TEST(HostScenario, CameraSessionReappliesAtTheNewThermalLevel) {
    const std::string file = Scenario("camera-session.txt");
    const Result r = Host({file});
    // The exit status covers the expectations written in the example itself. The checks below add
    // what the example does not state, such as the exact requests and log lines.
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    // Sorts the output by scenario line, so that the checks look at one command's result, requests
    // and log lines and not at the output as a whole.
    const StepOutput steps(r.out);
    const std::string scenario = ReadText(file);

    // Steps are found by the text of their line, so the example can be extended without changing
    // numbers here. The text must pick out the line that is meant.
    const Step& refused = steps.At(LineOf(scenario, "duration=12000"));
    // The library logs the reason itself and returns -1.
    EXPECT_TRUE(refused.HasLog('E', "veloSetEnable",
                               "backVideo30FPS enable : 1 size: 10 durationMs: 12000 app:  , please check it!!! "))
        << refused.Dump();
    EXPECT_EQ(refused.Result(), "-1");
    // The call was turned down inside the library, so the service never saw a request. That sets
    // it apart from a refusal by the service, which is printed as a request with its code.
    EXPECT_TRUE(refused.Velo().empty()) << refused.Dump();

    // The periodic escapes of a sleep are shown under it when they did something.
    const Step& escape = steps.At(LineOf(scenario, "sleep 4000"));
    // The sleep has no result of its own. What is found under its line is the periodic escape that
    // did something while the clock moved, and its header tells the count and the period.
    EXPECT_NE(escape.header.find("escape 256 (every 33 ms)"), std::string::npos) << escape.Dump();
    EXPECT_EQ(escape.Result(), "true");
    const std::vector<std::string> sent = escape.Velo();
    // Three requests in a fixed order: two releases take back what was applied before, then the
    // configuration for the new level is sent.
    ASSERT_EQ(sent.size(), 3u) << escape.Dump();
    EXPECT_EQ(sent[0], "release 98=-1 -> accepted");
    EXPECT_EQ(sent[1], "release 98=0 1=0 4=0 7=0 -> accepted");
    // Only the start is compared, so the test holds whatever values the device's configuration
    // gives to the tags that follow.
    EXPECT_EQ(sent[2].rfind("config 98=0 ", 0), 0u) << sent[2];
    // Level 4 has no entry of its own: the level-3 entry answers.
    EXPECT_TRUE(escape.HasLog('I', "veloSetEnable", "current level: 4 correction Level: 3")) << escape.Dump();
    // Pins the moment of the escape on the scenario's clock: 8.948 s, printed under the line of
    // the sleep that was running.
    EXPECT_NE(r.out.find("[  8.948 s] [" + file + ":" + std::to_string(LineOf(scenario, "sleep 4000")) +
                         "] escape 256 (every 33 ms)"),
              std::string::npos);

    // Totals over the whole example, so a line added there that sends a request or checks
    // something changes them. The lines after show that what was applied and boosted has been
    // given back by the end.
    EXPECT_NE(r.out.find("summary: requests sent 10, refused 0"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("applied configuration: none"), std::string::npos);
    EXPECT_NE(r.out.find("active boosts: none"), std::string::npos);
    EXPECT_NE(r.out.find("expectations: 24 checked, 0 failed"), std::string::npos);
    EXPECT_EQ(r.out.find("warning:"), std::string::npos) << "a well-ordered session draws no warning";
}

// The same scene is enabled for three applications, and the library's log tells which entry it
// chose for each name.
TEST(HostScenario, ThirdPartyApplicationsAreLookedUpByApplicationName) {
    const std::string file = Scenario("third-party.txt");
    const Result r = Host({file});
    ASSERT_EQ(r.status, 0) << r.err;
    const StepOutput steps(r.out);
    const std::string scenario = ReadText(file);

    // This name is found as it stands, and the log confirms the scene and the application joined
    // by two colons.
    const Step& own = steps.At(LineOf(scenario, "enable thirdPartyApp app=com.example.videochat"));
    EXPECT_TRUE(own.HasLog('I', "veloEnable", "thirdPartyApp::com.example.videochat process veloEnable OK"));
    const Step& loose = steps.At(LineOf(scenario, "enable thirdPartyApp app=com.vantoa.camera.beta"));
    EXPECT_TRUE(
        loose.HasLog('I', "EnablePerfMode",
                     "the final setting of (src thirdPartyApp::com.vantoa.camera.beta --> def None) (src 0 --> cor 0)"))
        << loose.Dump();
    // An application the configuration does not know is not turned down: the library falls back to
    // defaultSceneModeHint and still sends one configuration.
    const Step& unknown = steps.At(LineOf(scenario, "enable thirdPartyApp app=org.sample.scanner"));
    EXPECT_TRUE(
        unknown.HasLog('I', "EnablePerfMode",
                       "the final setting of (src thirdPartyApp::org.sample.scanner --> def defaultSceneModeHint) "
                       "(src 0 --> cor 0)"))
        << unknown.Dump();
    // Each of the three gets a configuration of its own.
    ASSERT_EQ(own.Velo().size(), 1u);
    // The sizes are asserted first because the comparisons below read the first request of each
    // step.
    ASSERT_EQ(loose.Velo().size(), 1u);
    ASSERT_EQ(unknown.Velo().size(), 1u);
    // Compares the complete text of the requests, so a difference in a single tag value is enough
    // to tell two configurations apart.
    EXPECT_NE(own.Velo()[0], loose.Velo()[0]);
    EXPECT_NE(loose.Velo()[0], unknown.Velo()[0]);
    EXPECT_NE(r.out.find("summary: requests sent 11, refused 0"), std::string::npos) << r.out;
}

// The exit status is left to the scenario's own test: one of its expectations
// follows the library's answer to a refused configuration request.
TEST(HostScenario, RefusalsShowInResultsAndSummary) {
    const std::string file = Scenario("service-refusal.txt");
    const Result r = Host({file});
    const StepOutput steps(r.out);
    const std::string scenario = ReadText(file);

    // The search text stands in the scenario beside the enable it describes. That call returns -1
    // and logs an error, but it does not end the run.
    const Step& beforeInit = steps.At(LineOf(scenario, "before init"));
    EXPECT_EQ(beforeInit.Result(), "-1");
    EXPECT_TRUE(beforeInit.HasLog('E', "veloEnable", "Schedveloservice init failed !!!"));

    const Step& boost = steps.At(LineOf(scenario, "enable openCamera"));
    // For a refused event the caller gets -1, and the service's code 5 shows only in the request
    // line below. A refused release is different: its code comes back as the result.
    EXPECT_EQ(boost.Result(), "-1");
    ASSERT_EQ(boost.Velo().size(), 1u);
    EXPECT_EQ(boost.Velo()[0], "event 4420 [0] -> refused (5)");

    // The refused release leaves the configuration of the enable before it applied.
    const int releasedAt = LineOf(scenario, "refuse 7") + 1;
    // The line after "refuse 7" is the call it acts on, hence the 1 added above. Its result is the
    // service's own code, 7.
    EXPECT_EQ(steps.At(releasedAt).Result(), "7");
    // The enable stands three lines above the expectation in the example, so a line added between
    // them changes this number.
    const int appliedAt = LineOf(scenario, "expect applied backNormalPreview") - 3;
    // Makes sure the computed line really is the enable. If the example shifts, the test fails
    // here and not at the less obvious texts below.
    EXPECT_EQ(steps.At(appliedAt).header.find("enable backNormalPreview") != std::string::npos, true);
    // Of the 4 requests 3 were refused. The accepted one is the configuration that is still
    // applied at the end.
    EXPECT_NE(r.out.find("summary: requests sent 4, refused 3"), std::string::npos) << r.out;
    // The summary names the line that sent the applied configuration, which must be the enable and
    // not the later release that was refused.
    EXPECT_NE(r.out.find("(sent at " + file + ":" + std::to_string(appliedAt) + ")"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("last refusal: release 98=-1 -> refused (7) at " + file + ":" + std::to_string(releasedAt)),
              std::string::npos)
        << r.out;
    // A scene number the library does not know is logged as an error. It does not become the last
    // refusal, which only the service's answers count for.
    EXPECT_TRUE(steps.At(LineOf(scenario, "enable 60")).HasLog('E', "veloEnable", "dont find sceneMode: 60 !!!"));
}

TEST(HostScenario, ReadsStandardInputAndSeedsPropertiesFromAFile) {
    Scratch dir;
    // One NAME=VALUE to a line. They are set before the scenario starts, which has no setprop of
    // its own.
    const std::string props = dir.Write("props",
                                        "vendor.debug.camera.sched.debug.enable=1\n"
                                        "vendor.debug.camera.sched.temperature=44\n");
    const Result r = Host({"--properties", props, "-"}, "init\nenable backVideo30FPS\n");
    ASSERT_EQ(r.status, 0) << r.err;
    // Without a file the steps are labelled <stdin>, and the reader has to be told so to find
    // them.
    const StepOutput steps(r.out, "<stdin>");
    const Step& enable = steps.At(2);
    EXPECT_EQ(enable.Result(), "0");
    // Shows that the value reached the library and not just the host: 44 gives level 4, for which
    // the entry of level 3 is used.
    EXPECT_TRUE(enable.HasLog('I', "DebugSettingParam", "debugTemperature = 44")) << enable.Dump();
    EXPECT_TRUE(enable.HasLog('I', "veloSetEnable", "current level: 4 correction Level: 3")) << enable.Dump();
    EXPECT_NE(r.out.find("applied configuration: 98=0 "), std::string::npos);
}

// A root without any files makes the init fail while the tool itself works. The command line is
// given whole here, so that the root is the empty directory and not the example device.
TEST(HostScenario, InitFailsWithoutTheDevicesConfiguration) {
    Scratch emptyRoot;
    const Result r =
        RunTool({kHost, "--device-root", emptyRoot.path(), "--key", kKey, "-"}, "init\nenable backNormalPreview\n");
    EXPECT_EQ(r.status, 3) << "a failed init has a status of its own";
    const StepOutput steps(r.out, "<stdin>");
    EXPECT_EQ(steps.At(1).Result(), "-1");
    EXPECT_TRUE(steps.At(1).HasLog('E', "Initialize", "XML GetInstance failed")) << steps.At(1).Dump();
    EXPECT_EQ(steps.At(2).Result(), "-1");
    EXPECT_NE(r.out.find("summary: requests sent 0, refused 0"), std::string::npos);

    // A scenario that expects the failure passes; one that expects success fails.
    const Result expected =
        RunTool({kHost, "--device-root", emptyRoot.path(), "--key", kKey, "-"}, "init\nexpect result -1\n");
    // Once an expectation covers the init, it decides the status: 0 if the failure was expected
    // and 1 if not, in place of the 3 above.
    EXPECT_EQ(expected.status, 0) << expected.out;
    const Result wrong =
        RunTool({kHost, "--device-root", emptyRoot.path(), "--key", kKey, "-"}, "init\nexpect result 0\n");
    EXPECT_EQ(wrong.status, 1) << wrong.out;
}

TEST(HostScenario, BriefInitFoldsTheLoadsInfoLinesOnly) {
    const Result r = Host({"--brief-init", "-"}, "init\n");
    ASSERT_EQ(r.status, 0) << r.err;
    // A copy and not a reference as in the other tests, because the StepOutput here is a temporary
    // that is gone when this statement ends.
    const Step init = StepOutput(r.out, "<stdin>").At(1);
    EXPECT_FALSE(init.HasLog('I', "Initialize", "OK!!!"));
    EXPECT_TRUE(init.HasLog('E', "ParserVeloTag", "thermal: (nil) duration: (nil)")) << init.Dump();
    // The number of folded lines depends on the configuration that is loaded, so only the note
    // itself is required.
    EXPECT_TRUE(std::regex_search(init.Dump(), std::regex(R"(\(\d+ info lines not shown\))"))) << init.Dump();
}

// A line of a scenario and how its report begins. The message is compared right after the file and
// line, so it can be shortened at the end but not at the front.
struct BadLine {
    const char* line;
    const char* message;
};

// Gives each bad line a test of its own, so a failure names the single line that is reported
// differently.
class HostBadLine : public ::testing::TestWithParam<BadLine> {};

// A bad line is reported with its file and line before anything runs.
TEST_P(HostBadLine, IsReportedWithFileAndLineAndNothingRuns) {
    Scratch dir;
    // The tested line comes third, after a comment line that still counts. The sleep before it
    // puts the clock at 10 ms, which the case "at 5" relies on: 5 lies before 10 and is refused.
    const std::string file =
        dir.Write("bad.txt", std::string("# a scenario\nsleep 10\n") + GetParam().line + "\nuninit\n");
    const Result r = Host({file});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(file + ":3: " + GetParam().message), std::string::npos) << r.err;
    // The sleep and the uninit are good lines around the bad one. Had either been run, it would
    // have left output.
    EXPECT_EQ(r.out, "");
}

// Numbers lie just outside their range: 4294967296 is one more than 32 bits hold, 60001 and
// 3600001 are one millisecond too long. The nearest good values are in EveryLimitIncludesItsEdge,
// so a changed limit has to be changed in both places.
INSTANTIATE_TEST_SUITE_P(
    Lines, HostBadLine,
    ::testing::Values(
        BadLine{"enabel backNormalPreview", "unknown command 'enabel'"}, BadLine{"enable", "usage: enable SCENE"},
        BadLine{"enable backnormalpreview", "unknown scene 'backnormalpreview'"},
        BadLine{"disable backVideo31FPS", "scene 'backVideo31FPS' is neither a scene name nor a 32-bit number"},
        BadLine{"enable 4294967296", "scene '4294967296' is neither a scene name nor a 32-bit number"},
        BadLine{"enable backNormalPreview app=a app=b", "app= given twice"},
        BadLine{"enable backNormalPreview duration=fast", "duration 'fast' is not a 32-bit number"},
        BadLine{"enable backNormalPreview 500", "unexpected '500'"}, BadLine{"escape", "usage: escape COUNT"},
        BadLine{"escape -1", "escape count '-1' is not a number from 0 to 4294967295"},
        BadLine{"refuse 0", "refusal code must not be 0"},
        BadLine{"refuse x", "refusal code 'x' is not a 32-bit number"},
        BadLine{"sleep 60001", "sleep '60001' is not a number of milliseconds from 0 to 60000"},
        BadLine{"init now", "'init' takes no arguments"}, BadLine{"setprop", "usage: setprop NAME [VALUE]"},
        BadLine{"setprop a b c", "usage: setprop NAME [VALUE]"}, BadLine{"at 5", "at 5 is before the clock (10 ms)"},
        BadLine{"at 3600001", "at '3600001' is not a time in milliseconds from 0 to 3600000"},
        BadLine{"every 0 escape", "period '0' is not a number of milliseconds from 1 to 60000"},
        BadLine{"every 60001 escape", "period '60001' is not a number of milliseconds from 1 to 60000"},
        BadLine{"escape 4294967296", "escape count '4294967296' is not a number from 0 to 4294967295"},
        BadLine{"every 33", "usage: every MILLISECONDS escape, or every off"},
        BadLine{"dump all", "'dump' takes no arguments"},
        BadLine{"expect", "usage: expect result|velo|level|applied|log|warning"},
        BadLine{"expect result maybe", "result 'maybe' is neither a 32-bit number nor true or false"},
        BadLine{"expect velo config VELO_TAG_NOPE=1", "'VELO_TAG_NOPE=1' is not TAG=VALUE"},
        BadLine{"expect velo config VELO_TAG_L_CPU_MIN=x", "value of 'VELO_TAG_L_CPU_MIN=x' is not"},
        BadLine{"expect velo event CAMERA_NOPE", "boost command 'CAMERA_NOPE' is neither"},
        BadLine{"expect velo event CAMERA_OPEN later", "expected start or end after the command"},
        BadLine{"expect log X text", "log priority 'X' is not one of E, W, I, D, V"},
        BadLine{"expect log I", "usage: expect log PRIORITY TEXT"},
        BadLine{"expect warning loud", "usage: expect warning NAME (one of uninit-while-applied"}));

// The largest values of the language are still good lines.
TEST(HostScenario, EveryLimitIncludesItsEdge) {
    // The periodic escape is turned off before the clock jumps from 60000 to 3600000, or a period
    // of 1 ms would mean 3540000 escapes. There is no init, so the enable fails, but a failing
    // call that nothing expects leaves the status at 0.
    const Result r = Host({"--check", "-"},
                          "escape 4294967295\nsleep 60000\nevery 60000 escape\nevery 1 escape\nevery off\n"
                          "at 3600000\nenable 4294967295\nrefuse -2147483648\n");
    EXPECT_EQ(r.status, 0) << r.err << r.out;
}

// Trouble with the command line or the surroundings gives 2, never the 1 of a failed expectation,
// and standard error names the cause. These runs pass only the options they are about.
TEST(HostCommandLine, ReportsProblemsWithExitStatusTwo) {
    const Result noLib = RunTool({kHost, "--lib", "/nonexistent/libcamschedVelo.so", "-"}, "init\n");
    EXPECT_EQ(noLib.status, 2);
    EXPECT_NE(noLib.err.find("cannot load /nonexistent/libcamschedVelo.so"), std::string::npos) << noLib.err;

    const Result noFile = RunTool({kHost, "/nonexistent/scenario.txt"});
    EXPECT_EQ(noFile.status, 2);
    EXPECT_NE(noFile.err.find("cannot open scenario /nonexistent/scenario.txt"), std::string::npos) << noFile.err;

    // The message repeats the unknown option and points to the help, so both parts are checked.
    const Result unknown = RunTool({kHost, "--frobnicate"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("--frobnicate"), std::string::npos) << unknown.err;
    EXPECT_NE(unknown.err.find("Try 'camsched-host --help'"), std::string::npos) << unknown.err;

    // The option stands last, with no value after it.
    const Result missing = RunTool({kHost, "--key"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("--key"), std::string::npos) << missing.err;

    // The trace is given the path of the scenario itself. The host must notice this before it
    // opens the trace for writing, as the scenario would be lost by then.
    Scratch dir;
    const std::string scenario = dir.Write("s.txt", "init\n");
    const Result overwrite = RunTool({kHost, "--trace", scenario, scenario});
    EXPECT_EQ(overwrite.status, 2);
    EXPECT_EQ(ReadText(scenario), "init\n") << "an input is never overwritten";

    // The line has the right form, a name and a value, but the property cannot be set. That counts
    // as trouble with the run and is reported with the line's position.
    const Result setpropFails = RunTool({kHost, "-"}, "setprop bad=name 1\n");
    EXPECT_EQ(setpropFails.status, 2);
    EXPECT_NE(setpropFails.err.find("<stdin>:1: cannot set property 'bad=name'"), std::string::npos)
        << setpropFails.err;
}

TEST(HostCommandLine, HelpDocumentsEveryScenarioCommand) {
    const Result r = RunTool({kHost, "--help"});
    EXPECT_EQ(r.status, 0);
    // Kept by hand: a new command or option is covered only once it is added here. The entries
    // contain the placeholders of the help text, such as SCENE or MS, so renaming one there has to
    // be repeated here.
    for (const char* word : {"init",
                             "uninit",
                             "use",
                             "enable SCENE",
                             "disable SCENE",
                             "escape COUNT",
                             "setprop NAME",
                             "refuse CODE",
                             "sleep MS",
                             "at MS",
                             "every MS escape",
                             "every off",
                             "dump",
                             "expect result",
                             "expect velo config",
                             "expect velo event",
                             "expect velo release",
                             "expect velo none",
                             "expect level",
                             "expect applied",
                             "expect log",
                             "expect warning",
                             "expect velo config contains",
                             "service down",
                             "service up",
                             "service slow MS",
                             "service refuse next N",
                             "temperature T",
                             "ramp temperature FROM TO over MS",
                             "thread NAME: LINE",
                             "join",
                             "--junit",
                             "--tap",
                             "--lib",
                             "--device-root",
                             "--key",
                             "--properties",
                             "--check",
                             "--real-time",
                             "--trace",
                             "--timeline",
                             "--version",
                             "Exit status",
                             "summary"})
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

// The tool's own version, then the version the loaded library gives.
TEST(HostCommandLine, VersionNamesTheToolAndTheLoadedLibrary) {
    const Result r = RunTool({kHost, "--version"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The tool's version must be the very first line, so that a script can read it without
    // searching.
    EXPECT_EQ(r.out.rfind(std::string("camsched-host ") + CAMSCHED_VERSION + "\n", 0), 0u) << r.out;
    // The expected version comes from calling GetZrTesselVersion in the test itself. It goes into
    // the pattern as it is, where a dot matches any character. The directory in front of the
    // library's name is left open.
    EXPECT_TRUE(std::regex_search(r.out, std::regex(std::string("\nlibrary [^\n]*libcamschedVelo\\.so: ") +
                                                    GetZrTesselVersion(nullptr) + " \\(0x[0-9a-f]{4}\\)\n")))
        << r.out;
    // Even then the library line is printed to standard output, with the reason in place of a
    // version, and only the status tells a script that something went wrong.
    const Result none = RunTool({kHost, "--lib", "/nonexistent/lib.so", "--version"});
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.out.find("library /nonexistent/lib.so: cannot load it"), std::string::npos) << none.out;
}

// Each form writes to a trace file of its own, so the file's existence proves that this form
// handed over its value.
TEST(HostCommandLine, OptionsTakeTheirValueJoinedOrApart) {
    Scratch dir;
    const std::string joined = dir.path() + "/joined.json", apart = dir.path() + "/apart.json";
    const Result r =
        RunTool({kHost, "--device-root=" + kDevice, "--key=" + kKey, "--trace=" + joined, "--check", "-"}, "init\n");
    // An init without the device's configuration fails, as InitFailsWithoutTheDevicesConfiguration
    // shows, so the status of 0 speaks for the device root and the key as well.
    EXPECT_EQ(r.status, 0) << r.err << r.out;
    EXPECT_TRUE(Exists(joined));
    const Result s =
        RunTool({kHost, "--device-root", kDevice, "--key", kKey, "--trace", apart, "--check", "-"}, "init\n");
    EXPECT_EQ(s.status, 0) << s.err << s.out;
    EXPECT_TRUE(Exists(apart));
}

}  // namespace
}  // namespace camsched_tools_test
