// camsched-host's views of a session: the clock, expectations, dump, order
// warnings, the trace and the timeline.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "host_run.h"
#include "process.h"
#include "rendered_picture.h"
#include "tool_output.h"

namespace camsched_tools_test {
namespace {

// Runs the host tool on short scenarios and checks what comes back: the exit status, the printed
// text, the JSON trace and the SVG timeline. A scenario is passed as a file or piped in through
// "-", in which case messages call it <stdin>; the line numbers in expected messages count lines
// of the joined scenario text, so adding a line to a shared prefix shifts them. Status 0 stands
// for a run whose expectations held, 1 for a failed expectation and 2 for an output that could not
// be written. Trace and timeline tests write into a Scratch directory, read the file back and
// compare it with the same session's times and settings.
const std::string kSession = kExamples + "/scenarios/camera-session.txt";

// Applies backVideo30FPS at level 0, then works out level 4 without applying.
const char kWarmUp[] =
    "init\n"
    "enable backVideo30FPS\n"
    "setprop vendor.debug.camera.sched.debug.enable 1\n"
    "setprop vendor.debug.camera.sched.temperature 44\n"
    "enable backVideo30FPS duration=12000\n";

// The failure text is searched for as a substring, so an entry may stop partway through a message.
// Entries that end in a comma and a blank leave the rest of the list of differing tags open;
// entries that end in a newline pin where that list stops.
struct ExpectCase {
    const char* expect;   // checked against line 2, "enable backVideo30FPS" at level 0
    const char* failure;  // empty: the expectation holds
};

class HostExpectation : public ::testing::TestWithParam<ExpectCase> {};

// Each kind of expectation holds for the right answer and fails with
// FILE:LINE, what was expected and what came.
TEST_P(HostExpectation, HoldsOrFailsWithFileLineAndWhatCame) {
    Scratch dir;
    const std::string file =
        dir.Write("s.txt", std::string("init\nenable backVideo30FPS\n") + GetParam().expect + "\n");
    // Given a path instead of "-", the host puts that path in front of the line number, so the
    // check below builds its text from the same string.
    const Result r = Host({"--check", file});
    const std::string failure = GetParam().failure;
    // An empty string, not a null pointer, marks a case that holds: the pointer has just been
    // turned into a std::string, which a null would break.
    if (failure.empty()) {
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(r.out.find("expectation failed"), std::string::npos) << r.out;
    } else {
        // Exactly 1 is required, so a run that ended with 2 for some other trouble does not pass
        // as a failed expectation.
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find(file + ":3: expectation failed: " + failure), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("expectations: 1 checked, 1 failed"), std::string::npos) << r.out;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, HostExpectation,
    ::testing::Values(
        ExpectCase{"expect result 0", ""}, ExpectCase{"expect result -1", "expected result -1, came result 0"},
        ExpectCase{"expect level 0", ""},
        ExpectCase{"expect level 3", "expected thermal level 3, came thermal level 0"},
        ExpectCase{"expect applied backVideo30FPS", ""},
        ExpectCase{"expect applied none", "expected applied none, came applied backVideo30FPS"},
        ExpectCase{"expect log I backVideo30FPS process veloEnable OK", ""},
        ExpectCase{"expect log E backVideo30FPS process veloEnable OK",
                   "expected log E 'backVideo30FPS process veloEnable OK', came no such line"},
        ExpectCase{
            "expect velo config VELO_TAG_L_CPU_MIN=1017600 VELO_TAG_L_CPU_MAX=1804800 VELO_TAG_M_CPU_MIN=1555200 "
            "VELO_TAG_M_CPU_MAX=2227200 VELO_TAG_B_CPU_MIN=1209600 VELO_TAG_B_CPU_MAX=2841600 VELO_TAG_GPU_MIN=350 "
            "VELO_TAG_DDR_MIN=2092 93=85 95=65",
            ""},
        // With the duration entry written out, it is compared as well.
        ExpectCase{"expect velo config 98=1 0=1017600",
                   "expected this configuration, came a request that differs in VELO_TAG_SETCONIFG_DURATION, "
                   "VELO_TAG_L_CPU_MAX, "},
        // Exactly these settings: one more sent is a failure.
        ExpectCase{"expect velo config VELO_TAG_L_CPU_MIN=1017600",
                   "expected this configuration, came a request that differs in VELO_TAG_L_CPU_MAX, "},
        // A subset, in any order; extra settings do not count.
        ExpectCase{"expect velo config contains VELO_TAG_GPU_MIN=350 VELO_TAG_L_CPU_MIN=1017600", ""},
        ExpectCase{"expect velo config contains VELO_TAG_GPU_MIN=350 VELO_TAG_L_CPU_MIN=1017601",
                   "expected a configuration containing these settings, came a request that differs in "
                   "VELO_TAG_L_CPU_MIN\n"},
        ExpectCase{"expect velo config contains VELO_TAG_GPU_MAX=350",
                   "expected a configuration containing these settings, came a request that differs in "
                   "VELO_TAG_GPU_MAX\n"},
        // The exact form keeps the order.
        ExpectCase{
            "expect velo config VELO_TAG_L_CPU_MAX=1804800 VELO_TAG_L_CPU_MIN=1017600 VELO_TAG_M_CPU_MIN=1555200 "
            "VELO_TAG_M_CPU_MAX=2227200 VELO_TAG_B_CPU_MIN=1209600 VELO_TAG_B_CPU_MAX=2841600 VELO_TAG_GPU_MIN=350 "
            "VELO_TAG_DDR_MIN=2092 93=85 95=65",
            "expected this configuration, came the same settings in another order\n"},
        ExpectCase{"expect velo event CAMERA_OPEN", "expected event CAMERA_OPEN (4420), came no boost event"},
        ExpectCase{"expect velo release", "expected release, came no release"},
        ExpectCase{"expect velo none", "expected no request to the Velo service, came config 98=0 0=1017600"},
        ExpectCase{"expect warning enable-while-applied",
                   "expected warning enable-while-applied, came no such warning"}));

// A wrong value among many: the two requests side by side, only the one
// setting that differs marked, by its name.
TEST(HostExpectations, AConfigurationThatDiffersShowsTheDifferingSettingByName) {
    // The ten settings are those the enable sends, in the same order, except VELO_TAG_GPU_MIN,
    // where 360 is expected and 350 is sent.
    const Result r = Host({"--check", "-"},
                          "init\nenable backVideo30FPS\n"
                          "expect velo config VELO_TAG_L_CPU_MIN=1017600 VELO_TAG_L_CPU_MAX=1804800 "
                          "VELO_TAG_M_CPU_MIN=1555200 VELO_TAG_M_CPU_MAX=2227200 VELO_TAG_B_CPU_MIN=1209600 "
                          "VELO_TAG_B_CPU_MAX=2841600 VELO_TAG_GPU_MIN=360 VELO_TAG_DDR_MIN=2092 93=85 95=65\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("<stdin>:3: expectation failed: expected this configuration, came a request that differs in "
                         "VELO_TAG_GPU_MIN\n"),
              std::string::npos)
        << r.out;
    // The first column is the expected value and the second the one that came. The newlines at
    // both ends tie the pattern to a whole row, so the mark and both values must stand on the same
    // line.
    EXPECT_TRUE(std::regex_search(r.out, std::regex(R"(\n    ! VELO_TAG_GPU_MIN +360 +350\n)"))) << r.out;
    EXPECT_TRUE(std::regex_search(r.out, std::regex(R"(\n      VELO_TAG_L_CPU_MIN +1017600 +1017600\n)"))) << r.out;
    // Adds up the rows that carry any of the three marks. The search text includes the line break
    // and the indent, so a "-" or "!" inside a row is not counted; a total of 1 means the row
    // found above is the sole marked one.
    size_t marked = 0;
    for (const std::string& l : {std::string("\n    ! "), std::string("\n    - "), std::string("\n    + ")})
        for (size_t at = r.out.find(l); at != std::string::npos; at = r.out.find(l, at + 1)) ++marked;
    EXPECT_EQ(marked, 1u) << r.out;
}

TEST(HostExpectations, VeloExpectationsTakeTheLinesRequestsInOrder) {
    const Result r =
        Host({"--check", "-"}, std::string(kWarmUp) +
                                   "escape 128\n"
                                   "expect result true\n"
                                   "expect velo release\n"
                                   "expect velo config VELO_TAG_L_CPU_MIN=300000 VELO_TAG_L_CPU_MAX=1612800 "
                                   "3=633600 4=1555200 6=787200 7=2131200 9=220 12=1017 93=89 95=69\n"
                                   "expect velo release\n"
                                   "expect level 4\n"
                                   "enable openCamera\n"
                                   "expect velo event CAMERA_OPEN start\n"
                                   "disable openCamera\n"
                                   "expect velo event 4420 end\n");
    EXPECT_EQ(r.status, 1) << r.out;
    // The escape sent one release; the second "expect velo release" finds none.
    EXPECT_NE(r.out.find("<stdin>:10: expectation failed: expected release, came no release"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("expectations: 7 checked, 1 failed"), std::string::npos) << r.out;
}

// Each calls string must end with a newline, because the expectation is appended to it directly;
// without one the two would merge into a single scenario line.
struct EventCase {
    const char* calls;    // the lines before the expectation
    const char* expect;   // checked against the last of them
    const char* failure;  // empty: it holds
};

class HostEventExpectation : public ::testing::TestWithParam<EventCase> {};

// A start is not an end, nor an end a start; without either, both match.
TEST_P(HostEventExpectation, MatchesTheCommandAndItsEnd) {
    const Result r = Host({"--check", "-"}, std::string("init\n") + GetParam().calls + GetParam().expect + "\n");
    const std::string failure = GetParam().failure;
    // A case that holds needs 0 and a failing one exactly 1, so the status is checked even where
    // there is no message to look for.
    EXPECT_EQ(r.status, failure.empty() ? 0 : 1) << r.out;
    if (!failure.empty()) {
        EXPECT_NE(r.out.find("expectation failed: " + failure), std::string::npos) << r.out;
    }
}

// disable openCamera ends event 4420 and does not send CAMERA_CLOSE (4421). This is why, after an
// enable and a disable, an expected start reports that the end of the same event came.
INSTANTIATE_TEST_SUITE_P(
    StartAndEnd, HostEventExpectation,
    ::testing::Values(EventCase{"enable openCamera\n", "expect velo event CAMERA_OPEN start", ""},
                      EventCase{"enable openCamera\n", "expect velo event CAMERA_OPEN", ""},
                      EventCase{"enable openCamera\n", "expect velo event CAMERA_OPEN end",
                                "expected event CAMERA_OPEN (4420) end, came event CAMERA_OPEN (4420) start"},
                      EventCase{"enable openCamera\ndisable openCamera\n", "expect velo event CAMERA_OPEN start",
                                "expected event CAMERA_OPEN (4420) start, came event CAMERA_OPEN (4420) end"},
                      EventCase{"enable openCamera\n", "expect velo event CAMERA_CLOSE",
                                "expected event CAMERA_CLOSE (4421), came event CAMERA_OPEN (4420) start"}));

// Warned once, until the next configured enable: not at every escape.
TEST(HostOrderWarnings, AnEscapeWithoutSceneIsWarnedOnceUntilTheNextEnable) {
    // The first warning comes at escape 128. Escape 256 and the periodic escapes during the sleep,
    // about 151 of them at 33 ms, stay silent. The enable arms the warning again, so after the
    // disable escape 384 draws the second one and escape 512 none.
    const Result r = Host({"-"},
                          "init\nescape 128\nescape 256\nevery 33 escape\nsleep 5000\nevery off\n"
                          "enable backVideo30FPS\ndisable backVideo30FPS\nescape 384\nescape 512\n");
    // Order warnings by themselves leave the exit status at 0.
    EXPECT_EQ(r.status, 0) << r.out;
    // Counts the warnings as printed, by their bracketed name; the summary line checked afterwards
    // must arrive at the same number.
    size_t warned = 0;
    for (size_t at = r.out.find("[escape-without-scene]"); at != std::string::npos;
         at = r.out.find("[escape-without-scene]", at + 1))
        ++warned;
    EXPECT_EQ(warned, 2u) << r.out;
    EXPECT_NE(r.out.find("order warnings: 2"), std::string::npos) << r.out;
}

TEST(HostClock, LinesCarryTheVirtualTimeAndEveryDrivesTheEscape) {
    const Result r = Host({"-"}, std::string(kWarmUp) +
                                     "at 1000\n"
                                     "every 33 escape\n"
                                     "sleep 4300\n"
                                     "expect velo release\n"
                                     "every off\n"
                                     "sleep 60000\n"
                                     "enable openCamera\n");
    // Nothing below means much if the scenario itself failed, so the test stops here in that case.
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("[  0.000 s] [<stdin>:1] init"), std::string::npos) << r.out;
    // Count 128 falls 128 periods after the every line, and it acts: the level changed.
    EXPECT_NE(r.out.find("[  5.224 s] [<stdin>:8] escape 128 (every 33 ms)"), std::string::npos) << r.out;
    // 1000 ms + 128 × 33 ms = 5224 ms. The escapes counted 1 to 127 before it do nothing and are
    // folded into one summary line instead of being printed singly.
    EXPECT_NE(r.out.find("[  5.224 s]   => true"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("(127 periodic escapes with nothing to do)"), std::string::npos) << r.out;
    // The first sleep ends at 1000 + 4300 = 5300 ms and the second adds 60000, which gives 65.300
    // s.
    EXPECT_NE(r.out.find("[ 65.300 s] [<stdin>:12] enable openCamera"), std::string::npos) << r.out;
    // Escape 130 falls at 5290 ms, still inside the first sleep. Number 131 would be due at 5323
    // ms, after "every off", so its absence shows that the long second sleep runs without the
    // periodic escape.
    EXPECT_EQ(r.out.find("escape 131"), std::string::npos) << "every off stops the escape";
}

TEST(HostClock, RealTimeWaitsAndTheVirtualClockDoesNot) {
    using Clock = std::chrono::steady_clock;
    // steady_clock is used because a change of the system's wall clock during the run would spoil
    // the measured span.
    const auto t0 = Clock::now();
    // "at 400" names a point on the scenario's clock, not a further delay: after the sleep of 300
    // ms just 100 ms are left, so the run waits 400 ms and not 700.
    const Result real = Host({"--real-time", "--check", "-"}, "sleep 300\nat 400\n");
    const auto realMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
    EXPECT_EQ(real.status, 0);
    // A lower bound is enough here, since starting the process can only add time. The cast to
    // milliseconds cuts off the fraction, so a wait shorter than 400 ms is not rounded up to pass.
    EXPECT_GE(realMs, 400);

    const auto t1 = Clock::now();
    // 180000 virtual milliseconds in three steps. The limit of 60000 leaves a slow machine plenty
    // of room, yet really waiting for even one of the sleeps would break it.
    const Result virt = Host({"--check", "-"}, "sleep 60000\nsleep 60000\nsleep 60000\n");
    const auto virtMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t1).count();
    EXPECT_EQ(virt.status, 0);
    EXPECT_LT(virtMs, 60000) << "three virtual minutes must not be waited for";
}

// The name is written without brackets because it is used both for the printed "[name]" and for
// the "expect warning" line. The scenario must end with a newline, since that line is appended to
// it.
struct WarningCase {
    const char* name;
    const char* scenario;  // draws the warning on its last line
};

class HostOrderWarning : public ::testing::TestWithParam<WarningCase> {};

// A call the library accepts but a host should not make is shown; an
// "expect warning" line right after it silences it and checks it came.
TEST_P(HostOrderWarning, IsShownUnlessExpected) {
    const std::string scenario = std::string("init\n") + GetParam().scenario;
    // The same scenario is run twice, each time in a new process, so the warning shown in this
    // first run cannot keep the second run quiet.
    const Result shown = Host({"-"}, scenario);
    EXPECT_EQ(shown.status, 0) << shown.out;
    EXPECT_NE(shown.out.find(std::string("[") + GetParam().name + "]"), std::string::npos) << shown.out;
    // A total of 1 also rules out that the scenario's earlier lines draw a warning of their own.
    EXPECT_NE(shown.out.find("order warnings: 1"), std::string::npos) << shown.out;

    // Status 0 shows that the added expectation found its warning. The warning must then be gone
    // from the printed lines and from the total as well.
    const Result silenced = Host({"-"}, scenario + "expect warning " + GetParam().name + "\n");
    EXPECT_EQ(silenced.status, 0) << silenced.out;
    EXPECT_EQ(silenced.out.find("  warning: "), std::string::npos) << silenced.out;
    EXPECT_NE(silenced.out.find("order warnings: 0"), std::string::npos) << silenced.out;
}

// In the periodic case escapes fall at 33, 66 and 99 ms of the 100 ms sleep, yet the total stays
// at 1 because the warning is given once. The sleep is the line that draws it, so an expectation
// after the sleep is in the right place.
INSTANTIATE_TEST_SUITE_P(Rules, HostOrderWarning,
                         ::testing::Values(WarningCase{"uninit-while-applied", "enable backVideo30FPS\nuninit\n"},
                                           WarningCase{"escape-without-scene",
                                                       "enable backVideo30FPS\ndisable backVideo30FPS\nescape 128\n"},
                                           // A periodic escape that does nothing else still draws it.
                                           WarningCase{"escape-without-scene", "every 33 escape\nsleep 100\n"},
                                           WarningCase{"disable-without-enable", "disable backNormalPreview\n"},
                                           WarningCase{"enable-while-applied",
                                                       "enable backVideo30FPS\nenable backNormalPreview\n"}));

// Expecting one warning does not silence another.
TEST(HostOrderWarnings, AnExpectationNamesItsWarning) {
    const Result r = Host({"-"}, "init\ndisable backNormalPreview\nexpect warning uninit-while-applied\n");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("<stdin>:3: expectation failed: expected warning uninit-while-applied, came no such warning"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("[disable-without-enable]"), std::string::npos) << r.out;
}

TEST(HostOrderWarnings, WellOrderedCallsDrawNone) {
    // The single warning belongs to the disable of backNormalPreview. Enabling backVideo30FPS
    // again while it is applied draws none, unlike enabling another scene over it, and the escape
    // finds a scene active. By the time of uninit the configuration has been disabled; openCamera
    // is still enabled there, which draws nothing either.
    const Result r = Host({"-"},
                          "init\nenable openCamera\ndisable backNormalPreview app=x\n"  // never enabled: warned
                          "enable backVideo30FPS\nescape 128\nenable backVideo30FPS\ndisable backVideo30FPS\n"
                          "enable thirdPartyApp app=a\ndisable thirdPartyApp app=a\nuninit\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("order warnings: 1"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[disable-without-enable]"), std::string::npos) << r.out;
}

TEST(HostDump, ShowsWhatAHostWantsToKnow) {
    const Result r = Host({"-"}, std::string(kWarmUp) + "refuse 9\nenable openCamera\nescape 128\ndump\n");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string dump = StepOutput(r.out, "<stdin>").At(9).Dump();
    for (const char* line :
         {"  initialised: yes", "  use switch: on", "  thermal level: 4 (configuration entry of level 3)",
          "  applied: backVideo30FPS at level 4 (entry of level 3), sent at <stdin>:8",
          "    VELO_TAG_L_CPU_MIN (0)                       300000",
          "    VELO_TAG_SCHED_DOWNMIGRATE (95)              69", "  active boosts: none",
          "  last refusal: event 4420 [0] -> refused (9) at <stdin>:7"})
        EXPECT_NE(dump.find(line), std::string::npos) << line << "\n" << dump;
}

// The tracks of a session, read back from the trace.
struct Tracks {
    // The vectors keep the order of the trace file. That matters where two values share a
    // timestamp, as when a release drops a counter to 0 and the next configuration sets it in the
    // same microsecond.
    std::map<std::string, std::vector<std::pair<long long, int>>> counters;  // name: (ts, value)
    // cat: name, ts, dur
    std::map<std::string, std::vector<std::tuple<std::string, long long, long long>>> slices;
    // A multiset keeps repeats, so a test can tell an instant recorded once from one recorded
    // twice.
    std::multiset<std::string> instants;  // cat: name
    // Holds the events whole, for fields that the other members drop, such as the scope, the
    // refusal code and the flow ids.
    std::vector<nlohmann::json> all;      // every event
    std::map<int, std::string> threads;   // tid: name
};

// Sorts the trace's events by phase into Tracks. A document that cannot be parsed or has no event
// array gives empty tracks after the failures noted so far. EXPECT is used throughout because the
// ASSERT macros return without a value and so do not compile in a function that returns one.
Tracks ReadTrace(const std::string& path) {
    Tracks t;
    // The last argument turns exceptions off: bad JSON comes back as a discarded value that the
    // next lines can test for.
    const nlohmann::json doc = nlohmann::json::parse(ReadText(path), nullptr, false);
    EXPECT_FALSE(doc.is_discarded()) << "trace is not JSON";
    if (doc.is_discarded() || !doc.contains("traceEvents") || !doc["traceEvents"].is_array()) return t;
    for (const auto& e : doc["traceEvents"]) {
        t.all.push_back(e);
        const std::string ph = e.value("ph", "");
        EXPECT_TRUE(e.contains("name") && e.contains("pid")) << e.dump();
        // C is a counter, X a slice with a duration, i an instant and M metadata. Of the metadata,
        // just thread names are kept; the final branch lets other M events pass and reports any
        // other phase, including a missing one, which was read as an empty string. Timestamps and
        // durations are in microseconds.
        if (ph == "C")
            t.counters[e["name"]].emplace_back(e["ts"].get<long long>(), e["args"]["value"].get<int>());
        else if (ph == "X")
            t.slices[e["cat"]].emplace_back(e["name"], e["ts"].get<long long>(), e["dur"].get<long long>());
        else if (ph == "i")
            t.instants.insert(e["cat"].get<std::string>() + ": " + e["name"].get<std::string>());
        else if (ph == "M" && e["name"] == "thread_name")
            t.threads[e["tid"].get<int>()] = e["args"]["name"];
        else
            EXPECT_EQ(ph, "M") << e.dump();
    }
    return t;
}

TEST(HostTrace, HoldsTheTracksTheExampleSessionRequested) {
    Scratch dir;
    const std::string trace = dir.path() + "/t.json";
    const Result r = Host({"--check", "--trace", trace, kSession});
    // Stops before the trace is read, since a failed session would make every comparison below
    // fail as well.
    ASSERT_EQ(r.status, 0) << r.out;
    const Tracks t = ReadTrace(trace);

    // One track per tag the two configuration requests set, named with its
    // unit; the duration entry has none.
    std::set<std::string> names;
    // Comparing the complete set of names catches an extra track as well as a missing one: ten
    // tags, the thermal level and the forced temperature.
    for (const auto& kv : t.counters) names.insert(kv.first);
    EXPECT_EQ(names,
              (std::set<std::string>{"VELO_TAG_L_CPU_MIN (kHz)", "VELO_TAG_L_CPU_MAX (kHz)", "VELO_TAG_M_CPU_MIN (kHz)",
                                     "VELO_TAG_M_CPU_MAX (kHz)", "VELO_TAG_B_CPU_MIN (kHz)", "VELO_TAG_B_CPU_MAX (kHz)",
                                     "VELO_TAG_GPU_MIN (MHz)", "VELO_TAG_DDR_MIN (MHz)", "VELO_TAG_SCHED_UPMIGRATE (%)",
                                     "VELO_TAG_SCHED_DOWNMIGRATE (%)", "thermal level", "forced temperature"}));
    // Level 0 at 0.5 s, the level-3 entry from the escape at 8.948 s, released at 14 s.
    using Track = std::vector<std::pair<long long, int>>;
    // At 8948000 the track has two points, the 0 of the release and then the 300000 of the new
    // configuration, and their order is part of the check. The level is already 4 from 5500000 on,
    // but the settings change only when the escape acts.
    EXPECT_EQ(t.counters.at("VELO_TAG_L_CPU_MIN (kHz)"),
              (Track{{500000, 1017600}, {8948000, 0}, {8948000, 300000}, {14000000, 0}}));
    EXPECT_EQ(t.counters.at("VELO_TAG_DDR_MIN (MHz)"),
              (Track{{500000, 2092}, {8948000, 0}, {8948000, 1017}, {14000000, 0}}));
    EXPECT_EQ(t.counters.at("thermal level"), (Track{{500000, 0}, {5500000, 4}}));
    EXPECT_EQ(t.counters.at("forced temperature"), (Track{{5500000, 44}}));

    using Slices = std::vector<std::tuple<std::string, long long, long long>>;
    // The scene lasts from 0.5 s to 14 s, across the change of configuration. The two applied
    // slices below divide the same span: 8448000 + 5052000 = 13500000.
    EXPECT_EQ(t.slices.at("scene"), (Slices{{"backVideo30FPS", 500000, 13500000}}));
    EXPECT_EQ(t.slices.at("boost"),
              (Slices{{"CAMERA_OPEN (4420)", 0, 400000}, {"CAMERA_CLOSE (4421)", 14000000, 300000}}));
    EXPECT_EQ(t.slices.at("applied"), (Slices{{"backVideo30FPS (entry of level 0)", 500000, 8448000},
                                              {"backVideo30FPS (entry of level 3)", 8948000, 5052000}}));
    // The comparison is exact, so the escapes that changed nothing must leave no instant, and
    // neither a refusal nor a warning may appear.
    EXPECT_EQ(t.instants, (std::multiset<std::string>{"escape: escape 256 => true", "level: level 4"}));
    // Instants belong to the host's thread.
    for (const auto& e : t.all)
        if (e["ph"] == "i") {
            // "t" is the thread scope of an instant event. The lookup after it uses at(), which
            // throws and so fails the test if the instant's thread was given no name.
            EXPECT_EQ(e["s"], "t") << e.dump();
            EXPECT_EQ(t.threads.at(e["tid"].get<int>()), "host") << e.dump();
        }

    // Each configuration's flow: the call that had it applied, its request,
    // and the release pair that ended it, in that order and nowhere else.
    std::map<int, std::vector<std::string>> flows;
    // Gathers the events that carry a bind_id in file order, each written as name, direction and
    // time. "inout" means that the event both ends one arrow and starts the next.
    for (const auto& e : t.all) {
        if (!e.contains("bind_id")) continue;
        const std::string way =
            std::string(e.value("flow_in", false) ? "in" : "") + (e.value("flow_out", false) ? "out" : "");
        flows[e["bind_id"].get<int>()].push_back(e["name"].get<std::string>() + " " + way + " @" +
                                                 std::to_string(e["ts"].get<long long>()));
    }
    using Flow = std::vector<std::string>;
    // A flow starts with a call that has just "out" and ends with a release that has just "in". At
    // 8948000 the release pair closes flow 1 while the escape and its configuration open flow 2,
    // so the ids, not the times, keep the two apart.
    EXPECT_EQ(flows, (std::map<int, Flow>{
                         {1, Flow{"veloEnableFunc backVideo30FPS out @500000", "configuration inout @500000",
                                  "release inout @8948000", "release in @8948000"}},
                         {2, Flow{"RealTimeDetectionEscapeFunc 256 out @8948000", "configuration inout @8948000",
                                  "release inout @14000000", "release in @14000000"}}}));
}

TEST(HostTrace, NamesRefusalsByWhatWasRefusedAndMarksWarnings) {
    Scratch dir;
    const std::string trace = dir.path() + "/t.json";
    // The exit status is left unchecked, since this test is about what the trace holds.
    Host({"--check", "--trace", trace, kExamples + "/scenarios/service-refusal.txt"});
    const Tracks t = ReadTrace(trace);
    EXPECT_EQ(t.instants.count("refusal: refused: event CAMERA_OPEN (4420)"), 1u);
    EXPECT_EQ(t.instants.count("refusal: refused: configuration"), 1u);
    EXPECT_EQ(t.instants.count("refusal: refused: release"), 1u);
    EXPECT_EQ(t.instants.count("warning: uninit-while-applied"), 1u);
    // Three refusals must bring three different codes, so a code that was repeated or lost would
    // shrink the set.
    std::set<int> codes;
    for (const auto& e : t.all)
        if (e["ph"] == "i" && e["cat"] == "refusal") codes.insert(e["args"]["code"].get<int>());
    EXPECT_EQ(codes, (std::set<int>{5, 7, 12}));
    // Still applied at the end: the counters end on the requested values.
    EXPECT_EQ(t.counters.at("VELO_TAG_GPU_MIN (MHz)").back().second, 350);
}

TEST(HostTimeline, RendersTheExampleSession) {
    Scratch dir;
    const std::string svgPath = dir.path() + "/t.svg", pngPath = dir.path() + "/t.png";
    const Result r = Host({"--check", "--timeline", svgPath, kSession});
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string svg = ReadText(svgPath);

    // One series per requested tag, the thermal level, slices as in the scenario.
    std::set<std::string> tags;
    // The raw string needs its own delimiter because the pattern contains a closing parenthesis
    // followed by a quote, which would end a plain one. The quote right after "series" also keeps
    // out the thermal level, whose class is "series level".
    const std::regex series(R"re(<path class="series" data-tag="([A-Z_0-9]+)")re");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), series); it != std::sregex_iterator(); ++it)
        tags.insert((*it)[1]);
    // The same ten tags as in the trace of this session. A set is used, so a tag drawn as several
    // paths still counts once.
    EXPECT_EQ(tags.size(), 10u);
    EXPECT_EQ(tags.count("VELO_TAG_B_CPU_MAX"), 1u);
    EXPECT_NE(svg.find("<path class=\"series level\""), std::string::npos);
    auto count = [&svg](const std::string& needle) {
        size_t n = 0;
        for (size_t at = svg.find(needle); at != std::string::npos; at = svg.find(needle, at + 1)) ++n;
        return n;
    };
    // The counts repeat what the trace test finds for this session: one scene, two boosts, one
    // escape that acted and no refusal.
    EXPECT_EQ(count("<rect class=\"slice\" data-scene=\"backVideo30FPS\""), 1u);
    EXPECT_EQ(count("<rect class=\"boost\""), 2u);
    EXPECT_EQ(count("class=\"mark escape\""), 1u);
    EXPECT_EQ(count("class=\"mark refusal\""), 0u);
    for (const char* label : {"time (s)", "CPU cluster floors and ceilings (GHz)", "GPU (MHz)", "DDR (MHz)",
                              "scheduler (%)", "thermal level", "applied configuration"})
        EXPECT_NE(svg.find(label), std::string::npos) << label;
    // Only the marks that occur are in the legend.
    EXPECT_NE(svg.find("data-mark=\"escape\""), std::string::npos);
    EXPECT_EQ(svg.find("data-mark=\"refusal\""), std::string::npos);

    unsigned height = 0;
    // The height is filled in by this call, so the test stops if the rendering fails and does not
    // go on to judge a height of 0.
    ASSERT_TRUE(RendersAtItsSize(svgPath, pngPath, &height));
    EXPECT_GE(height, 600u);
    // A good share of the picture is drawn, in several colours.
    EXPECT_TRUE(IsDrawn(pngPath, 20, 10));
}

// The axes of the example and of an hour of heat: round ticks with the
// lane's unit, every thermal level labelled, the applied configuration in a
// lane of its own, tooltips with value and time.
TEST(HostTimeline, HasRoundTicksInUnitsEveryLevelAndTheAppliedConfiguration) {
    struct Case {
        std::string scenario;
        std::set<std::string> cpuTicks;
        size_t applied;
        const char* timeAxis;
    };
    // The counts of applied spans are 2 for the example session, matching its two applied slices
    // in the trace, and 6 for the ramp. The longer scenario also has its time axis in minutes.
    const Case cases[] = {
        {kSession, {"0 GHz", "1 GHz", "2 GHz", "3 GHz"}, 2, "time (s)"},
        {kExamples + "/scenarios/thermal-ramp.txt", {"0 GHz", "1 GHz", "2 GHz", "3 GHz"}, 6, "time (min)"},
    };
    for (const Case& c : cases) {
        Scratch dir;
        const std::string svgPath = dir.path() + "/t.svg";
        const Result r = Host({"--check", "--timeline", svgPath, c.scenario});
        ASSERT_EQ(r.status, 0) << r.out;
        const std::string svg = ReadText(svgPath);
        // Cuts out one panel, from its opening tag to the first closing g tag after it, which
        // relies on panels having no nested groups. A missing panel is reported and yields an
        // empty string, because calling substr with npos would throw.
        auto panel = [&svg](const std::string& name) {
            const size_t at = svg.find("<g class=\"panel\" data-panel=\"" + name + "\">");
            EXPECT_NE(at, std::string::npos) << name;
            return at == std::string::npos ? std::string() : svg.substr(at, svg.find("</g>", at) - at);
        };
        // Collects the text of the elements whose class attribute is exactly cls: the quotes in
        // the pattern keep "tick" from matching "tick level-label". cls goes into the regular
        // expression as it is, so it must not hold special characters.
        auto texts = [](const std::string& part, const std::string& cls) {
            std::set<std::string> found;
            const std::regex text("<text [^>]*class=\"" + cls + "\"[^>]*>([^<]*)</text>");
            for (auto it = std::sregex_iterator(part.begin(), part.end(), text); it != std::sregex_iterator(); ++it)
                found.insert((*it)[1]);
            return found;
        };
        EXPECT_EQ(texts(panel("CPU cluster floors and ceilings (GHz)"), "tick"), c.cpuTicks) << c.scenario;
        EXPECT_EQ(texts(panel("DDR (MHz)"), "tick").count("1000 MHz"), 1u) << c.scenario;
        // All eight levels must be labelled, although the example session visits just levels 0 and
        // 4.
        EXPECT_EQ(texts(panel("thermal level"), "tick level-label"),
                  (std::set<std::string>{"0", "1", "2", "3", "4", "5", "6", "7"}))
            << c.scenario;
        const std::string applied = panel("applied configuration");
        size_t spans = 0;
        for (size_t at = applied.find("<rect class=\"applied\""); at != std::string::npos;
             at = applied.find("<rect class=\"applied\"", at + 1))
            ++spans;
        EXPECT_EQ(spans, c.applied) << c.scenario;
        EXPECT_NE(applied.find("data-applied=\"backVideo30FPS (entry of level 3)\""), std::string::npos);
        EXPECT_NE(svg.find(c.timeAxis), std::string::npos) << c.scenario;
        // The 2841600 kHz of the first configuration is shown as 2.84 GHz. The example session
        // applies it at 0.5 s; the second pattern admits a scenario that applies it at once, and
        // either time is accepted for both scenarios.
        EXPECT_TRUE(std::regex_search(svg, std::regex(R"(<title>VELO_TAG_B_CPU_MAX: 2\.84 GHz at 0\.500 s</title>)")) ||
                    std::regex_search(svg, std::regex(R"(<title>VELO_TAG_B_CPU_MAX: 2\.84 GHz at 0\.000 s</title>)")))
            << c.scenario;
        EXPECT_EQ(Render(svgPath, dir.path() + "/t.png"), 0) << c.scenario;
    }
}

// An order warning the scenario expected is drawn apart from one it did not.
TEST(HostTimeline, AnExpectedWarningIsDrawnApart) {
    Scratch dir;
    const std::string svgPath = dir.path() + "/w.svg";
    Host({"--check", "--timeline", svgPath, "-"},
         "init\nenable backVideo30FPS\nenable backNormalPreview\nexpect warning enable-while-applied\nuninit\n");
    const std::string svg = ReadText(svgPath);
    EXPECT_NE(svg.find("class=\"mark warning expected\""), std::string::npos);
    // The closing quote right after "warning" matters: without it this search would also be
    // satisfied by the expected mark.
    EXPECT_NE(svg.find("class=\"mark warning\""), std::string::npos);
    EXPECT_NE(svg.find("data-mark=\"warning expected\""), std::string::npos);
    EXPECT_NE(svg.find("data-mark=\"warning\""), std::string::npos);
}

TEST(HostTimeline, AnEmptySessionStillRenders) {
    Scratch dir;
    const std::string svgPath = dir.path() + "/e.svg", pngPath = dir.path() + "/e.png";
    const Result r = Host({"--check", "--timeline", svgPath, "-"}, "");
    // An empty scenario, without even an init, counts as a successful run and still has to give a
    // picture that can be rendered.
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(Render(svgPath, pngPath), 0);
    EXPECT_NE(ReadText(svgPath).find("(no scene active)"), std::string::npos);
}

// On standard output the trace is all there is: failures and warnings go to stderr.
TEST(HostTrace, GoesToStandardOutputAlone) {
    const Result r = Host({"--trace", "-", "-"}, "init\nenable backVideo30FPS\nuninit\nexpect result 1\n");
    EXPECT_EQ(r.status, 1);
    // All of standard output is parsed as one document, so a single stray line of text before or
    // after the trace would make it fail.
    const nlohmann::json doc = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_FALSE(doc.is_discarded()) << r.out;
    EXPECT_TRUE(doc["traceEvents"].is_array());
    EXPECT_NE(r.err.find("<stdin>:3: warning: uninit while the configuration of backVideo30FPS is applied"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("<stdin>:4: expectation failed"), std::string::npos) << r.err;
}

TEST(HostTrace, AnOutputThatCannotBeWrittenIsTrouble) {
    // The directory does not exist, so the file cannot be created. Status 2 keeps this apart from
    // a failed expectation, and the message must name both the path and the system's reason.
    const Result r = Host({"--check", "--trace", "/nonexistent/t.json", "-"}, "init\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cannot write /nonexistent/t.json: No such file or directory"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace camsched_tools_test
