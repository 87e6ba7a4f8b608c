// camsched-host run as a process on the example device.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "process.h"
#include "tool_output.h"

namespace camsched_tools_test {
namespace {

const std::string kHost = CAMSCHED_HOST_EXE;
const std::string kExamples = CAMSCHED_EXAMPLES_DIR;
const std::string kDevice = CAMSCHED_EXAMPLE_DEVICE;
const std::string kKey = kExamples + "/demo.key";

Result Host(const std::vector<std::string>& args, const std::string& input = std::string(),
            const std::vector<std::string>& env = {}) {
    std::vector<std::string> argv = {kHost, "--device-root", kDevice, "--key", kKey};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunTool(argv, input, env);
}

std::string Scenario(const std::string& name) { return kExamples + "/scenarios/" + name; }

TEST(HostScenario, CameraSessionReappliesAtTheNewThermalLevel) {
    const std::string file = Scenario("camera-session.txt");
    const Result r = Host({file});
    ASSERT_EQ(r.status, 0) << r.err;
    const StepOutput steps(r.out);
    const std::string scenario = ReadText(file);

    const Step& refused = steps.At(LineOf(scenario, "duration=12000"));
    EXPECT_TRUE(refused.HasLog('E', "veloSetEnable",
                               "backVideo30FPS enable : 1 size: 10 durationMs: 12000 app:  , please check it!!! ")) << refused.Dump();
    EXPECT_EQ(refused.Result(), "-1");
    EXPECT_TRUE(refused.Velo().empty()) << refused.Dump();

    const Step& escape = steps.At(LineOf(scenario, "escape 256"));
    EXPECT_EQ(escape.Result(), "true");
    const std::vector<std::string> sent = escape.Velo();
    ASSERT_EQ(sent.size(), 3u) << escape.Dump();
    EXPECT_EQ(sent[0], "release 98=-1 -> accepted");
    EXPECT_EQ(sent[1], "release 98=0 1=0 4=0 7=0 -> accepted");
    EXPECT_EQ(sent[2].rfind("config 98=0 ", 0), 0u) << sent[2];
    // Level 4 has no entry of its own: the level-3 entry answers.
    EXPECT_TRUE(escape.HasLog('I', "veloSetEnable", "current level: 4 correction Level: 3")) << escape.Dump();

    EXPECT_EQ(steps.At(LineOf(scenario, "escape 128")).Result(), "false");
    EXPECT_EQ(steps.At(LineOf(scenario, "escape 384")).Result(), "false");
    EXPECT_NE(r.out.find("summary: requests sent 10, refused 0"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("applied configuration: none"), std::string::npos);
    EXPECT_NE(r.out.find("active boosts: none"), std::string::npos);
}

TEST(HostScenario, ThirdPartyApplicationsAreLookedUpByApplicationName) {
    const std::string file = Scenario("third-party.txt");
    const Result r = Host({file});
    ASSERT_EQ(r.status, 0) << r.err;
    const StepOutput steps(r.out);
    const std::string scenario = ReadText(file);

    const Step& own = steps.At(LineOf(scenario, "enable thirdPartyApp app=com.example.videochat"));
    EXPECT_TRUE(own.HasLog('I', "veloEnable", "thirdPartyApp::com.example.videochat process veloEnable OK"));
    const Step& loose = steps.At(LineOf(scenario, "enable thirdPartyApp app=com.vantoa.camera.beta"));
    EXPECT_TRUE(loose.HasLog('I', "EnablePerfMode",
                             "the final setting of (src thirdPartyApp::com.vantoa.camera.beta --> def None) (src 0 --> cor 0)"))
        << loose.Dump();
    const Step& unknown = steps.At(LineOf(scenario, "enable thirdPartyApp app=org.sample.scanner"));
    EXPECT_TRUE(unknown.HasLog('I', "EnablePerfMode",
                               "the final setting of (src thirdPartyApp::org.sample.scanner --> def defaultSceneModeHint) "
                               "(src 0 --> cor 0)"))
        << unknown.Dump();
    // Each of the three gets a configuration of its own.
    ASSERT_EQ(own.Velo().size(), 1u);
    ASSERT_EQ(loose.Velo().size(), 1u);
    ASSERT_EQ(unknown.Velo().size(), 1u);
    EXPECT_NE(own.Velo()[0], loose.Velo()[0]);
    EXPECT_NE(loose.Velo()[0], unknown.Velo()[0]);
    EXPECT_NE(r.out.find("summary: requests sent 11, refused 0"), std::string::npos) << r.out;
}

TEST(HostScenario, RefusalsShowInResultsAndSummary) {
    const std::string file = Scenario("service-refusal.txt");
    const Result r = Host({file});
    ASSERT_EQ(r.status, 0) << r.err;
    const StepOutput steps(r.out);
    const std::string scenario = ReadText(file);

    const Step& beforeInit = steps.At(LineOf(scenario, "before init"));
    EXPECT_EQ(beforeInit.Result(), "-1");
    EXPECT_TRUE(beforeInit.HasLog('E', "veloEnable", "Schedveloservice init failed !!!"));

    const Step& boost = steps.At(LineOf(scenario, "enable openCamera"));
    EXPECT_EQ(boost.Result(), "-1");
    ASSERT_EQ(boost.Velo().size(), 1u);
    EXPECT_EQ(boost.Velo()[0], "event 4420 [0] -> refused (5)");

    // The refused release leaves the configuration of the enable before it applied.
    const int appliedAt = LineOf(scenario, "refuse 7") - 1;
    EXPECT_EQ(steps.At(appliedAt + 2).Result(), "7");
    EXPECT_NE(r.out.find("summary: requests sent 4, refused 3"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("(sent at " + file + ":" + std::to_string(appliedAt) + ")"), std::string::npos) << r.out;
    EXPECT_TRUE(steps.At(LineOf(scenario, "enable 60")).HasLog('E', "veloEnable", "dont find sceneMode: 60 !!!"));
}

TEST(HostScenario, ReadsStandardInputAndSeedsPropertiesFromAFile) {
    Scratch dir;
    const std::string props = dir.Write("props",
                                        "vendor.debug.camera.sched.debug.enable=1\n"
                                        "vendor.debug.camera.sched.temperature=44\n");
    const Result r = Host({"--properties", props, "-"}, "init\nenable backVideo30FPS\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const StepOutput steps(r.out, "<stdin>");
    const Step& enable = steps.At(2);
    EXPECT_EQ(enable.Result(), "0");
    EXPECT_TRUE(enable.HasLog('I', "DebugSettingParam", "debugTemperature = 44")) << enable.Dump();
    EXPECT_TRUE(enable.HasLog('I', "veloSetEnable", "current level: 4 correction Level: 3")) << enable.Dump();
    EXPECT_NE(r.out.find("applied configuration: 98=0 "), std::string::npos);
}

TEST(HostScenario, InitFailsWithoutTheDevicesConfiguration) {
    Scratch emptyRoot;
    const Result r = RunTool({kHost, "--device-root", emptyRoot.path(), "--key", kKey, "-"}, "init\nenable backNormalPreview\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const StepOutput steps(r.out, "<stdin>");
    EXPECT_EQ(steps.At(1).Result(), "-1");
    EXPECT_TRUE(steps.At(1).HasLog('E', "Initialize", "XML GetInstance failed")) << steps.At(1).Dump();
    EXPECT_EQ(steps.At(2).Result(), "-1");
    EXPECT_NE(r.out.find("summary: requests sent 0, refused 0"), std::string::npos);
}

TEST(HostScenario, BriefInitFoldsTheLoadsInfoLinesOnly) {
    const Result r = Host({"--brief-init", "-"}, "init\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const Step init = StepOutput(r.out, "<stdin>").At(1);
    EXPECT_FALSE(init.HasLog('I', "Initialize", "OK!!!"));
    EXPECT_TRUE(init.HasLog('E', "ParserVeloTag", "thermal: (nil) duration: (nil)")) << init.Dump();
    EXPECT_TRUE(std::regex_search(init.Dump(), std::regex(R"(\(\d+ info lines not shown\))"))) << init.Dump();
}

struct BadLine {
    const char* line;
    const char* message;
};

class HostBadLine : public ::testing::TestWithParam<BadLine> {};

// A bad line is reported with its file and line before anything runs.
TEST_P(HostBadLine, IsReportedWithFileAndLineAndNothingRuns) {
    Scratch dir;
    const std::string file = dir.Write("bad.txt", std::string("# a scenario\ninit\n") + GetParam().line + "\nuninit\n");
    const Result r = Host({file});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(file + ":3: " + GetParam().message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Lines, HostBadLine,
    ::testing::Values(BadLine{"enabel backNormalPreview", "unknown command 'enabel'"},
                      BadLine{"enable", "usage: enable SCENE"},
                      BadLine{"enable backnormalpreview", "unknown scene 'backnormalpreview'"},
                      BadLine{"disable backVideo31FPS", "scene 'backVideo31FPS' is neither a scene name nor a 32-bit number"},
                      BadLine{"enable 4294967296", "scene '4294967296' is neither a scene name nor a 32-bit number"},
                      BadLine{"enable backNormalPreview app=a app=b", "app= given twice"},
                      BadLine{"enable backNormalPreview duration=fast", "duration 'fast' is not a 32-bit number"},
                      BadLine{"enable backNormalPreview 500", "unexpected '500'"},
                      BadLine{"escape", "usage: escape COUNT"},
                      BadLine{"escape -1", "escape count '-1' is not a number from 0 to 4294967295"},
                      BadLine{"refuse 0", "refusal code must not be 0"},
                      BadLine{"refuse x", "refusal code 'x' is not a 32-bit number"},
                      BadLine{"sleep 60001", "sleep '60001' is not a number of milliseconds from 0 to 60000"},
                      BadLine{"init now", "'init' takes no arguments"},
                      BadLine{"setprop", "usage: setprop NAME [VALUE]"},
                      BadLine{"setprop a b c", "usage: setprop NAME [VALUE]"}));

TEST(HostCommandLine, ReportsProblemsWithExitStatusTwo) {
    const Result noLib = RunTool({kHost, "--lib", "/nonexistent/libcamschedVelo.so", "-"}, "init\n");
    EXPECT_EQ(noLib.status, 2);
    EXPECT_NE(noLib.err.find("cannot load /nonexistent/libcamschedVelo.so"), std::string::npos) << noLib.err;

    const Result noFile = RunTool({kHost, "/nonexistent/scenario.txt"});
    EXPECT_EQ(noFile.status, 2);
    EXPECT_NE(noFile.err.find("cannot open scenario /nonexistent/scenario.txt"), std::string::npos) << noFile.err;

    const Result unknown = RunTool({kHost, "--frobnicate"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("unknown option --frobnicate"), std::string::npos);

    const Result missing = RunTool({kHost, "--key"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("option --key needs a value"), std::string::npos);

    const Result setpropFails = RunTool({kHost, "-"}, "setprop bad=name 1\n");
    EXPECT_EQ(setpropFails.status, 1);
    EXPECT_NE(setpropFails.err.find("<stdin>:1: cannot set property 'bad=name'"), std::string::npos) << setpropFails.err;
}

TEST(HostCommandLine, HelpDocumentsEveryScenarioCommand) {
    const Result r = RunTool({kHost, "--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* word : {"init", "uninit", "use", "enable SCENE", "disable SCENE", "escape COUNT", "setprop NAME",
                             "refuse CODE", "sleep MS", "--lib", "--device-root", "--key", "--properties", "summary"})
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

}  // namespace
}  // namespace camsched_tools_test
