// camsched-host as a test bench: a service that fails and stalls, heat that
// ramps, host threads that race, scenarios checked whole, several scenarios
// in a run and the reports a CI system reads back.

#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "host_run.h"
#include "process.h"
#include "tool_output.h"

namespace camsched_tools_test {
namespace {

// Path of an example scenario. The host prints this same string in front of line numbers, so a
// test hands one string to the run and builds its expected texts from it.
std::string Scenario(const std::string& name) { return kExamples + "/scenarios/" + name; }

// The first number of the summary line that starts with lead and has the
// number after "after".
long long SummaryNumber(const std::string& out, const std::string& pattern) {
    // Searches the whole output, not one line, and takes the first match. The pattern must have a
    // capture group around the number, since m[1] is what gets converted.
    std::smatch m;
    // With no match the result is -1, so a summary line that is gone or reworded fails both the
    // exact checks and the lower bounds of the callers.
    if (!std::regex_search(out, m, std::regex(pattern))) return -1;
    return std::stoll(m[1]);
}

// Two threads against a slow service: the escape on the HAL thread waits
// for the lock the camera thread's enable holds while the service answers.
TEST(HostBench, ASlowServiceMakesTheOtherThreadWaitForTheLock) {
    Scratch dir;
    const std::string trace = dir.path() + "/t.json";
    const std::string file = Scenario("slow-service.txt");
    const Result r = Host({"--trace", trace, file});
    // An ASSERT, as the checks below read the output and the trace of a run that went through.
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // 200 ms for the enable's request; the escape came 50 ms in.
    EXPECT_EQ(SummaryNumber(r.out, R"(waiting on the service: (\d+) ms)"), 200) << r.out;
    EXPECT_EQ(SummaryNumber(r.out, R"(found taken by (\d+),)"), 1) << "only the escape found it taken\n" << r.out;
    // The escape comes 50 ms into an answer of 200 ms, which leaves about 150 ms to wait. The
    // bound of 100 gives the threads some 50 ms of slack in when they start.
    EXPECT_GE(SummaryNumber(r.out, R"(which waited (\d+) ms for it)"), 100) << r.out;
    // The enable keeps the lock through the whole answer, so 200 ms is the least it can be held.
    // Its own work comes on top, hence a lower bound and not an equality.
    EXPECT_GE(SummaryNumber(r.out, R"(the library's lock: held (\d+) ms)"), 200) << r.out;

    // Each thread's lines keep their order, under the thread's name.
    const std::string scenario = ReadText(file);
    // Collects what the hal thread printed. Cutting 5 characters after the start of "hal| " drops
    // the clock and the thread's name but keeps the indentation of a result line.
    std::vector<std::string> hal;
    for (const std::string& l : Lines(r.out))
        if (l.find("] hal| ") != std::string::npos) hal.push_back(l.substr(l.find("hal| ") + 5));
    // The header of the sleep, the header of the escape and the escape's result. The count is
    // asserted because the three are read by index below.
    ASSERT_EQ(hal.size(), 3u) << r.out;
    EXPECT_EQ(hal[0], "[" + file + ":" + std::to_string(LineOf(scenario, "thread hal: sleep")) + "] sleep 50");
    EXPECT_EQ(hal[1], "[" + file + ":" + std::to_string(LineOf(scenario, "thread hal: escape")) + "] escape 128");
    // The whole line must match. The wait depends on how the threads are scheduled, so any number
    // will do, while the time the escape held the lock rounds to 0 ms.
    EXPECT_TRUE(std::regex_match(hal[2], std::regex(R"(  => false \(waited \d+ ms for the lock, held it 0 ms\))")))
        << hal[2];
    // The request is printed under the thread that sent it, so the enable's configuration must
    // stand in a camera line. Only its start is compared, which leaves the values of the other
    // tags open.
    EXPECT_NE(r.out.find("] camera|   velo: config 98=0 "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("-> accepted (answered after 200 ms)"), std::string::npos) << r.out;

    // The trace: the wait as a slice of its own on the HAL thread, the
    // service's answer as long as it took.
    const nlohmann::json doc = nlohmann::json::parse(ReadText(trace), nullptr, false);
    // The last argument of parse turns exceptions off: text that is not JSON comes back as a
    // discarded value, which has to be ruled out before anything is read from it.
    ASSERT_FALSE(doc.is_discarded());
    // Trace slices carry only a thread number. The number that belongs to hal comes from the
    // metadata event that names the thread, so it is looked up in a pass of its own before the
    // slices are read.
    int halTid = -1;
    for (const auto& e : doc["traceEvents"])
        if (e["ph"] == "M" && e["name"] == "thread_name" && e["args"]["name"] == "host thread hal") halTid = e["tid"];
    ASSERT_NE(halTid, -1);
    // Both start at 0, so a slice that is absent from the trace fails the checks after the loop
    // instead of going unnoticed.
    long long waited = 0, answered = 0;
    // The document is const, where reading an absent key is not allowed. The tests of kind and
    // category therefore come first, and && stops before the arguments of an event that need not
    // have them.
    for (const auto& e : doc["traceEvents"]) {
        if (e["ph"] != "X") continue;
        if (e["name"] == "waiting for the lock" && e["tid"] == halTid) waited = e["dur"];
        if (e["cat"] == "velo" && e["name"] == "configuration" && e["args"]["host thread"] == "camera")
            answered = e["dur"];
    }
    // Durations in a trace are microseconds: 100000 is the 100 ms bound used for the summary
    // above. The wait is measured and so bounded, while the service's answer is the set 200 ms and
    // compared exactly.
    EXPECT_GE(waited, 100000);
    EXPECT_EQ(answered, 200000);
    EXPECT_GE(doc["otherData"]["lock wait (ms)"].get<long long>(), 100);
}

// A thread's line that draws an order warning is checked, and the warning
// allowed, by the expectations after the join that ran it.
TEST(HostBench, AWarningOfAThreadsLineIsExpectedAfterItsJoin) {
    const std::string scenario = "init\nenable backVideo30FPS\nthread camera: enable backNormalPreview\njoin\n";
    const Result shown = Host({"--check", "-"}, scenario);
    EXPECT_NE(shown.out.find("<stdin>:3: warning: enable of backNormalPreview while the configuration of "
                             "backVideo30FPS is applied [enable-while-applied]"),
              std::string::npos)
        << shown.out;
    // The same scenario with one more line after the join. The text of the warning then has to be
    // gone from the output as well as from the count of order warnings.
    const Result expected = Host({"--check", "-"}, scenario + "expect warning enable-while-applied\n");
    EXPECT_EQ(expected.status, 0) << expected.out;
    EXPECT_EQ(expected.out.find("warning:"), std::string::npos) << expected.out;
    EXPECT_NE(expected.out.find("order warnings: 0"), std::string::npos) << expected.out;
}

// Two seconds down: the expected refusals, the host's retry, nothing left.
TEST(HostBench, AServiceDownForTwoSecondsRefusesAndTheRetryReleases) {
    const std::string file = Scenario("service-outage.txt");
    const Result r = Host({file});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // Splits the output into steps that are found by their scenario line, so that a request or a
    // log line is checked under the command that caused it.
    const StepOutput steps(r.out);
    const std::string scenario = ReadText(file);
    // The line is looked up by its text and not written as a number, so the example can gain or
    // lose lines above it.
    const Step& down = steps.At(LineOf(scenario, "disable backVideo30FPS"));
    // Asserted before the first request is read by index. The disable sends one release and does
    // not try again by itself.
    ASSERT_EQ(down.Velo().size(), 1u) << down.Dump();
    EXPECT_EQ(down.Velo()[0], "release 98=-1 -> refused (-111)");
    // The note on the outage may come as a warning in the log or anywhere else in the step's text,
    // and either place will do.
    EXPECT_TRUE(down.HasLog('W', "", "(service down)") || down.Dump().find("(service down)") != std::string::npos)
        << down.Dump();
    // This count covers the outage alone and is 2, while the summary below counts 4 refusals over
    // the whole run. A change to the example can move one number without the other.
    EXPECT_NE(r.out.find("refused while it was down: 2"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("applied configuration: none"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("summary: requests sent 10, refused 4"), std::string::npos) << r.out;
}

// The temperature steps as the clock moves; the level follows at the next
// configured enable and the escape re-applies at it.
TEST(HostBench, ARampForcesEachTemperatureOnTheWay) {
    // The ramp takes the clock from 0 to 8 s, one degree a second, so the first enable meets 44
    // and level 4. Its 12000 ms run out within the sleep of 12800 ms, where the periodic escape
    // returns true. The clock then stands at 8 + 12.8 = 20.8 s when 40 is forced, which gives
    // level 2.
    const Result r = Host({"--no-log", "-"},
                          "init\nenable backVideo30FPS\nevery 100 escape\n"
                          "ramp temperature 36 44 over 8000 step 1000\n"
                          "enable backVideo30FPS duration=12000\nexpect level 4\nsleep 12800\nexpect result true\n"
                          "temperature 40\nenable backVideo30FPS duration=12000\nexpect level 2\n");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // The start, the first step, the end of the ramp and the single temperature after it. The
    // times are exact because they come from the scenario's clock.
    for (const char* line : {"[  0.000 s]   temperature: 36 (forced)", "[  1.000 s]   temperature: 37 (forced)",
                             "[  8.000 s]   temperature: 44 (forced)", "[ 20.800 s]   temperature: 40 (forced)"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    // The periodic escape runs through the ramp.
    EXPECT_NE(r.out.find("(80 periodic escapes with nothing to do)"), std::string::npos) << r.out;
}

// Every mistake in one report, each with what was probably meant.
TEST(HostBench, EveryBadLineIsReportedWithASuggestion) {
    Scratch dir;
    const std::string file = dir.Write("bad.txt",
                                       "init\n"
                                       "enabel backVideo30FPS\n"
                                       "enable backVideo30FSP\n"
                                       "sleep 10\n"
                                       "expect velo config contains VELO_TAG_GPU_MNI=350\n"
                                       "setprop vendor.debug.camera.sched.temprature 44\n"
                                       "service slwo 10\n");
    const Result r = Host({file});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "") << "nothing runs";
    // Each element starts with file, which makes it a std::string. The loop needs one common type
    // for the list, so a bare literal among them would not compile.
    for (const std::string& want :
         {file + ":2: unknown command 'enabel'; did you mean 'enable'?",
          file + ":3: scene 'backVideo30FSP' is neither a scene name nor a 32-bit number; did you mean "
                 "'backVideo30FPS'?",
          file + ":5: 'VELO_TAG_GPU_MNI=350' is not TAG=VALUE with a tag name or number; did you mean "
                 "'VELO_TAG_GPU_MIN'?",
          file + ":6: unknown property 'vendor.debug.camera.sched.temprature'; did you mean "
                 "'vendor.debug.camera.sched.temperature'?",
          file + ":7: usage: service down|up|slow MS|refuse next N ...; did you mean 'slow'?"})
        EXPECT_NE(r.err.find(want), std::string::npos) << want << "\n" << r.err;
    // Five bad lines give five lines of report: one mistake draws one message, and the good lines
    // draw none.
    EXPECT_EQ(Lines(r.err).size(), 5u) << r.err;
}

// One bad line and the start of its report. The text has to follow the position directly, so it
// begins where the message begins but may stop early. The type is local to this file, as
// host_cli_test.cpp has a BadLine with other fields.
struct BadLine {
    const char* text;
    const char* message;
};

// A suite of its own for the parameters, so that each bad line runs and fails as a separate test.
class HostBenchBadLine : public ::testing::TestWithParam<BadLine> {};

// The init in front puts the tested line at 2, which shows that the position is counted and not
// just the first line of the input.
TEST_P(HostBenchBadLine, IsReportedWithItsLine) {
    const Result r = Host({"-"}, std::string("init\n") + GetParam().text + "\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(std::string("<stdin>:2: ") + GetParam().message), std::string::npos) << r.err;
}

// Where a number has a range, the value lies one step outside it: 60001 for a limit of 60000, 0
// where counting starts at 1. The lone thread line and the lone join are correct by themselves and
// bad only because their partner is absent.
INSTANTIATE_TEST_SUITE_P(
    NewLines, HostBenchBadLine,
    ::testing::Values(
        BadLine{"service", "usage: service down|up|slow MS|refuse next N"},
        BadLine{"service down now", "'service down' takes no arguments"},
        BadLine{"service slow 60001", "usage: service slow MILLISECONDS (0 to 60000)"},
        BadLine{"service refuse next 0", "usage: service refuse next N"},
        BadLine{"service refuse next 2 evnts", "calls 'evnts' are none of events, configs or releases; did you mean"},
        BadLine{"service refuse next 2 events code 0", "refusal code must not be 0"},
        BadLine{"temperature hot", "temperature 'hot' is not a number from 0 to 2147483647"},
        BadLine{"ramp temperature 30 40 over 0", "ramp time '0' is not a number of milliseconds from 1"},
        BadLine{"ramp temperature 30 40 over 3600001", "ramp time '3600001'"},
        BadLine{"ramp temperature 30 40 for 10", "usage: ramp temperature FROM TO over"},
        BadLine{"thread : init", "usage: thread NAME: LINE"}, BadLine{"thread camera init", "usage: thread NAME: LINE"},
        BadLine{"thread camera: every 33 escape", "'every' cannot run on a thread of its own"},
        BadLine{"thread camera: init", "thread line with no 'join' after it to run it"},
        BadLine{"join", "'join' with no thread line before it to run"},
        BadLine{"setprop vendor.debug.camera.sched.nonsense 1", "the library reads no property"},
        BadLine{"expect velo config contains", "usage: expect velo config [contains] TAG=VALUE"},
        BadLine{"expect velo confg 1=1", "usage: expect velo config|event|release|none ...; did you mean 'config'?"}));

TEST(HostBench, AnExpectationBetweenThreadLinesAndTheirJoinIsABadLine) {
    const Result r = Host({"-"}, "init\nthread a: enable openCamera\nexpect result 0\njoin\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("<stdin>:3: 'expect' after a thread line checks nothing until 'join' has run it"),
              std::string::npos)
        << r.err;
}

// At a terminal nobody types a scenario: the usage, not a wait on standard input.
TEST(HostBench, WithoutAScenarioAtATerminalItPrintsItsUsage) {
    // script gives the tool a terminal; a cross build's emulator starts it there.
    const char* emulator = std::getenv("CAMSCHED_TEST_EMULATOR");
    // With -e script passes on the exit status of the command, -q drops its own messages and
    // /dev/null takes the typescript. The command is one string for a shell, so the space left in
    // front when there is no emulator does no harm.
    const Result r =
        RunHostProgram({"script", "-qec", std::string(emulator ? emulator : "") + " " + kHost, "/dev/null"});
    // On a terminal both output streams of the tool arrive as one, which is why the usage is
    // looked for in the standard output of script.
    EXPECT_EQ(r.status, 2) << r.out << r.err;
    EXPECT_NE(r.out.find("Usage:"), std::string::npos) << r.out;
}

// With --check too the warning gives its position, the scene still applied and the name in
// brackets, and that name is what an expectation has to use.
TEST(HostBench, QuietRunsNameTheWarningTheyPrint) {
    const Result r = Host({"--check", "-"}, "init\nenable backVideo30FPS\nuninit\n");
    EXPECT_NE(r.out.find("<stdin>:3: warning: uninit while the configuration of backVideo30FPS is applied: the "
                         "library releases nothing [uninit-while-applied]"),
              std::string::npos)
        << r.out;
    const Result expected =
        Host({"--check", "-"}, "init\nenable backVideo30FPS\nuninit\nexpect warning uninit-while-applied\n");
    EXPECT_EQ(expected.status, 0) << expected.out;
    EXPECT_EQ(expected.out.find("warning:"), std::string::npos) << expected.out;
}

// Each scenario meets a fresh library: the first one's forced temperature
// and applied configuration are gone for the second.
TEST(HostBench, SeveralScenariosRunApartWithOneExitStatus) {
    // The scenario called fresh expects nothing applied and level 0. Run after hot, it would see
    // the applied configuration or level 4 if anything were carried over, so the order of the two
    // files matters in the runs below.
    Scratch dir;
    const std::string hot = dir.Write("hot.txt", "init\ntemperature 44\nenable backVideo30FPS\nexpect level 4\n");
    const std::string fresh =
        dir.Write("fresh.txt", "init\nexpect applied none\nenable backVideo30FPS\nexpect level 0\n");
    // The init succeeds and returns 0, so expecting -1 is a failed expectation. The next file
    // cannot even be read as a scenario, which is the other way to fail.
    const std::string failing = dir.Write("failing.txt", "init\nexpect result -1\n");
    const std::string bad = dir.Write("bad.txt", "enabel openCamera\n");

    const Result both = Host({"--check", hot, fresh});
    EXPECT_EQ(both.status, 0) << both.out << both.err;
    EXPECT_NE(both.out.find("scenarios: 2 run, 2 passed, 0 failed\n"), std::string::npos) << both.out;

    // The failing scenario stands in the middle, so the count of two passed shows that the one
    // after it was still run.
    const Result some = Host({"--check", hot, failing, fresh});
    EXPECT_EQ(some.status, 1) << some.out;
    EXPECT_NE(some.out.find("scenarios: 3 run, 2 passed, 1 failed: " + failing + " (1)"), std::string::npos)
        << some.out;
    // Trouble wins over a failed expectation, and the other scenarios still run.
    const Result worst = Host({"--check", failing, bad, fresh});
    // One scenario alone would give 1 and the other 2, and the run as a whole gives the higher.
    EXPECT_EQ(worst.status, 2) << worst.out;
    EXPECT_NE(worst.out.find("scenarios: 3 run, 1 passed, 2 failed"), std::string::npos) << worst.out;

    // The host turns this down as a problem with the command line, with the same status 2,
    // although both scenarios would pass.
    const Result drawn = Host({"--check", "--trace", dir.path() + "/t.json", hot, fresh});
    EXPECT_EQ(drawn.status, 2);
    EXPECT_NE(drawn.err.find("--trace and --timeline draw one scenario"), std::string::npos) << drawn.err;
}

// The reports as readers others wrote read them: JUnit through
// python3-junitparser, TAP through npm's tap-parser.
class HostReports : public ::testing::Test {
protected:
    // Runs before each test, so both reports are made from new files. Full paths are kept, because
    // the reports name the scenarios by them.
    void SetUp() override {
        pass = dir.Write("pass.txt", "init\nexpect result 0\nenable backVideo30FPS\nexpect level 0\n");
        fail = dir.Write("fail.txt",
                         "init\nenable backVideo30FPS\nexpect velo config contains VELO_TAG_GPU_MIN=360\n"
                         "expect applied backVideo30FPS\n");
    }
    // Members and not locals of SetUp, since the tests run the host on these files after SetUp has
    // returned.
    Scratch dir;
    std::string pass, fail;
};

TEST_F(HostReports, JUnitReadsBackWithTheRunsCountsAndFailures) {
    const std::string junit = dir.path() + "/report.xml";
    const Result r = Host({"--check", "--junit", junit, pass, fail});
    // Status 1 means that the scenarios ran and an expectation failed. With 2 there would be
    // trouble of another kind and no report worth reading.
    ASSERT_EQ(r.status, 1) << r.out << r.err;
    // Reads the report with the library and prints what it understood as JSON, which the test then
    // compares. A case without a failure or an error gets None, which arrives as null.
    const char* reader =
        "import json, sys\n"
        "from junitparser import JUnitXml, Failure, Error\n"
        "xml = JUnitXml.fromfile(sys.argv[1])\n"
        "out = []\n"
        "for suite in xml:\n"
        "    cases = []\n"
        "    for case in suite:\n"
        "        bad = [r for r in case.result if isinstance(r, (Failure, Error))]\n"
        "        cases.append({'name': case.name, 'failure': bad[0].message if bad else None,\n"
        "                      'text': bad[0].text if bad else None})\n"
        "    out.append({'suite': suite.name, 'tests': suite.tests, 'failures': suite.failures, 'cases': cases})\n"
        "print(json.dumps(out))\n";
    // The interpreter is named by its full path, as another python3 found first on the search path
    // need not have the junitparser package. After -c and the program, the report's path is
    // sys.argv[1].
    const Result read = RunHostProgram({"/usr/bin/python3", "-c", reader, junit});
    ASSERT_EQ(read.status, 0) << read.err;
    const nlohmann::json doc = nlohmann::json::parse(read.out, nullptr, false);
    // One suite for each scenario, in the order of the command line. The size is asserted because
    // both are read by index.
    ASSERT_TRUE(doc.is_array() && doc.size() == 2) << read.out;
    EXPECT_EQ(doc[0]["suite"], pass);
    EXPECT_EQ(doc[0]["tests"], 3);
    EXPECT_EQ(doc[0]["failures"], 0);
    EXPECT_EQ(doc[1]["tests"], 3);
    EXPECT_EQ(doc[1]["failures"], 1);
    const nlohmann::json& failed = doc[1]["cases"][1];
    EXPECT_EQ(failed["name"], "line 3: expect velo config contains VELO_TAG_GPU_MIN=360");
    EXPECT_EQ(
        failed["failure"],
        "expected configuration containing VELO_TAG_GPU_MIN=360, came a request that differs in VELO_TAG_GPU_MIN");
    // The text of the failure sets the expected 360 beside the 350 that came. The pattern takes
    // any number of spaces between them, so the width of the columns may change.
    EXPECT_TRUE(std::regex_search(failed["text"].get<std::string>(), std::regex(R"(! VELO_TAG_GPU_MIN +360 +350)")))
        << failed["text"];
    // A failed expectation does not stop the scenario: the one after it is still checked and
    // passes.
    EXPECT_TRUE(doc[1]["cases"][2]["failure"].is_null());
    // The failure printed in the run is the one in the report.
    EXPECT_NE(r.out.find(fail + ":3: expectation failed:"), std::string::npos) << r.out;
}

TEST_F(HostReports, TapReadsBackWithTheRunsCountsAndFailures) {
    const Result r = Host({"--tap", pass, fail});
    ASSERT_EQ(r.status, 1) << r.out << r.err;
    // Searching backwards from position 0 finds the text only at the very start, so nothing may
    // come before the version line. The plan of 6 is three results for each of the two scenarios.
    EXPECT_EQ(r.out.rfind("TAP version 13\n1..6\n", 0), 0u) << r.out;
    // Failed assertions are gathered as they are parsed, and the callback prints them with the
    // totals once the input has ended. With -e there is no script path in process.argv, so its
    // element 1 is the parser module.
    const char* reader =
        "const { Parser } = require(process.argv[1]);\n"
        "const fails = [];\n"
        "const p = new Parser(results => {\n"
        "  console.log(JSON.stringify({count: results.count, pass: results.pass, fail: results.fail,\n"
        "                              ok: results.ok, plan: results.plan.end, fails}));\n"
        "});\n"
        "p.on('assert', a => { if (!a.ok) fails.push({name: a.name, message: a.diag && a.diag.message}); });\n"
        "let input = '';\n"
        "process.stdin.on('data', d => input += d);\n"
        "process.stdin.on('end', () => p.end(input));\n";
    // The host's standard output goes to the parser unchanged, so a stray line in it would reach
    // the parser too.
    const Result read = RunHostProgram({CAMSCHED_NODE, "-e", reader, CAMSCHED_TAP_PARSER}, r.out);
    ASSERT_EQ(read.status, 0) << read.err;
    const nlohmann::json doc = nlohmann::json::parse(read.out, nullptr, false);
    ASSERT_FALSE(doc.is_discarded()) << read.out;
    // As many results as the plan announced: none got lost between the scenarios, and none was
    // added.
    EXPECT_EQ(doc["count"], 6);
    EXPECT_EQ(doc["plan"], 6);
    EXPECT_EQ(doc["pass"], 5);
    EXPECT_EQ(doc["fail"], 1);
    EXPECT_EQ(doc["ok"], false);
    ASSERT_EQ(doc["fails"].size(), 1u);
    // The name carries the file here, because one TAP stream holds both scenarios. In the JUnit
    // report the suite has the file and the case only the line.
    EXPECT_EQ(doc["fails"][0]["name"], fail + " line 3: expect velo config contains VELO_TAG_GPU_MIN=360");
    EXPECT_EQ(
        doc["fails"][0]["message"],
        "expected configuration containing VELO_TAG_GPU_MIN=360, came a request that differs in VELO_TAG_GPU_MIN");
    // The run's own failures went to standard error, out of TAP's way.
    EXPECT_NE(r.err.find(fail + ":3: expectation failed:"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace camsched_tools_test
