// camsched-host log as a user runs it on a device's log: the views, the
// desk replay that passes on the device it came from, the what-if against
// another configuration, and the sessions of a log with several.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "host_run.h"
#include "process.h"
#include "rendered_picture.h"

namespace camsched_tools_test {
namespace {

const std::string kFixtures = std::string(CAMSCHED_SOURCE_DIR) + "/tests/tools/fixtures/field";
const std::string kHot = kFixtures + "/hot-4k-recording.log";
const std::string kConfig = kExamples + "/camerapowerconfig.xml";

Result Log(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {kHost, "log"};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunTool(argv);
}

// text with from replaced by to at its first place after the anchors, each found after the one before.
std::string ReplaceAfter(const std::string& text, const std::vector<std::string>& anchors, const std::string& from,
                         const std::string& to) {
    size_t at = 0;
    for (const std::string& anchor : anchors) at = text.find(anchor, at);
    at = text.find(from, at);
    EXPECT_NE(at, std::string::npos) << from;
    if (at == std::string::npos) return text;
    return text.substr(0, at) + to + text.substr(at + from.size());
}

size_t Count(const std::string& text, const std::string& needle) {
    size_t n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

// The field log becomes a picture and a scenario; the scenario passes on
// the device it came from.
TEST(HostFieldLog, BecomesATimelineAndAScenarioThatPassesOnTheDesk) {
    Scratch dir;
    const std::string svg = dir.path() + "/hot.svg", png = dir.path() + "/hot.png";
    const std::string scenario = dir.path() + "/hot.txt";
    const Result r = Log({"--config", kConfig, "--timeline", svg, "--to-scenario", scenario, kHot});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("the library's"), std::string::npos) << r.out;
    // The device's own clock, across midnight and the year.
    EXPECT_NE(r.out.find("[12-31 23:59:46.200] [" + kHot + ":"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[01-01 00:00:07.320] [" + kHot + ":74] escape (its count is not in the log)"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("start: the log begins in the middle"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("summary: requests sent 13, refused 0"), std::string::npos) << r.out;

    const std::string picture = ReadText(svg);
    EXPECT_NE(picture.find("device time (the device&apos;s local clock, 12-31 to 01-01)"), std::string::npos);
    EXPECT_EQ(Count(picture, "<rect class=\"slice\" data-scene=\"backVideo4K60FPS\""), 1u);
    EXPECT_EQ(Count(picture, "class=\"mark escape\""), 2u);
    // What the log does not tell is marked, not drawn as known.
    EXPECT_NE(picture.find("class=\"mark not-in-log\""), std::string::npos);
    EXPECT_NE(picture.find("<title>what was applied before the log began at 12-31 23:59:45.000"), std::string::npos);
    EXPECT_NE(picture.find(">not in the log</text>"), std::string::npos);
    // A temperature forced on the device, where its verbose lines show it.
    EXPECT_NE(picture.find("data-panel=\"forced temperature\""), std::string::npos);
    unsigned height = 0;
    ASSERT_TRUE(RendersAtItsSize(svg, png, &height));
    EXPECT_GE(height, 600u);
    EXPECT_TRUE(IsDrawn(png, 20, 10));

    const std::string text = ReadText(scenario);
    EXPECT_NE(text.find("# the log begins after the library was initialised"), std::string::npos) << text;
    EXPECT_NE(text.find("setprop vendor.debug.camera.sched.temperature 46"), std::string::npos) << text;
    EXPECT_NE(text.find("enable backVideo4K60FPS duration=15000"), std::string::npos) << text;
    EXPECT_EQ(Count(text, "\nescape 128\n"), 2u) << text;
    const Result desk = Host({"--check", scenario});
    EXPECT_EQ(desk.status, 0) << desk.out << text;
    std::smatch checked;
    ASSERT_TRUE(std::regex_search(desk.out, checked, std::regex(R"(expectations: (\d+) checked, 0 failed)")))
        << desk.out;
    EXPECT_GE(std::stoi(checked[1]), 25);
}

// The service's refusals replay with its answers in order: a code the log
// gives, a stand-in for one it does not, acceptances ahead of a refusal of a
// later request of the same call; and what the log implies (an uninit before
// a refusal as not initialised) is written with its reason.
TEST(HostFieldLog, RefusalsReplayWithTheServicesAnswers) {
    Scratch dir;
    const std::string scenario = dir.path() + "/refusals.txt";
    const Result r = Log({"--check", "--to-scenario", scenario, kFixtures + "/refusals.log"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = ReadText(scenario);
    EXPECT_NE(text.find("accept\naccept\nrefuse 9\nescape 128\nexpect result false\n"), std::string::npos) << text;
    EXPECT_NE(text.find("its code is not in the log, 1 stands for it\nrefuse 1\ndisable backVideo30FPS\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("so the host called uninit\nuninit\n"), std::string::npos) << text;
    const Result desk = Host({"--check", scenario});
    EXPECT_EQ(desk.status, 0) << desk.out << text;
    EXPECT_NE(desk.out.find(", 0 failed"), std::string::npos) << desk.out;
}

// A changed configuration: every request it changes is named, and no other.
TEST(HostFieldLog, WhatIfNamesEveryChangedRequestAndNoOther) {
    Scratch dir;
    std::string tuned = ReadText(kConfig);
    // Used by the first enable (level 0) and the first escape (level 5, entry of level 4) ...
    tuned = ReplaceAfter(tuned, {"name=\"backVideo4K60FPS\""}, "<VELO_TAG_DDR_MIN>3196<", "<VELO_TAG_DDR_MIN>2736<");
    tuned = ReplaceAfter(tuned, {"name=\"backVideo4K60FPS\"", "<thermal level=\"4\">"}, "<VELO_TAG_B_CPU_MAX>2553600<",
                         "<VELO_TAG_B_CPU_MAX>2323200<");
    // ... and an entry no call of the session uses.
    tuned = ReplaceAfter(tuned, {"name=\"frontNormalPreview\""}, "<VELO_TAG_GPU_MIN>285<", "<VELO_TAG_GPU_MIN>300<");
    const std::string other = dir.Write("tuned.xml", tuned);

    const Result r = Log({"--config", kConfig, "--check", "--what-if", other, kHot});
    ASSERT_EQ(r.status, 1) << r.err << r.out;
    EXPECT_NE(r.out.find("2 calls of 10 would send otherwise"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("VELO_TAG_DDR_MIN                     3196 MHz -> 2736 MHz"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("VELO_TAG_B_CPU_MAX                   2.55 GHz -> 2.32 GHz"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("VELO_TAG_GPU_MIN"), std::string::npos) << r.out;

    const Result j = Log({"--config", kConfig, "--what-if", other, "--json", kHot});
    ASSERT_EQ(j.status, 1) << j.err;
    const nlohmann::json doc = nlohmann::json::parse(j.out);
    EXPECT_EQ(doc["command"], "what-if");
    ASSERT_EQ(doc["changes"].size(), 2u);
    std::set<std::string> changed;
    for (const auto& c : doc["changes"])
        for (const auto& s : c["settings"])
            changed.insert(s["tag"].get<std::string>() + " " + s["afterText"].get<std::string>());
    EXPECT_EQ(changed, (std::set<std::string>{"VELO_TAG_DDR_MIN 2736 MHz", "VELO_TAG_B_CPU_MAX 2.32 GHz"}));
    EXPECT_EQ(doc["changes"][1]["level"]["before"], 5);
    EXPECT_EQ(doc["changes"][1]["entryLevel"]["before"], 4);

    // The timeline draws both runs, the replay below the device's on one axis.
    const std::string svg = dir.path() + "/both.svg";
    ASSERT_EQ(Log({"--config", kConfig, "--check", "--what-if", other, "--timeline", svg, kHot}).status, 1);
    const std::string both = ReadText(svg);
    EXPECT_EQ(Count(both, "<g class=\"axis\">"), 2u);
    EXPECT_NE(both.find("replayed against " + other), std::string::npos);
    EXPECT_EQ(Count(both, "<rect class=\"slice\" data-scene=\"backVideo4K60FPS\""), 2u);
    unsigned bothHeight = 0;
    EXPECT_TRUE(RendersAtItsSize(svg, dir.path() + "/both.png", &bothHeight));
    EXPECT_GT(bothHeight, 2 * 600u);

    // The same configuration changes nothing.
    const Result same = Log({"--config", kConfig, "--check", "--what-if", kConfig, kHot});
    EXPECT_EQ(same.status, 0) << same.out;
    EXPECT_NE(same.out.find("0 calls of 10 would send otherwise"), std::string::npos) << same.out;
}

TEST(HostFieldLog, SessionsAreListedAndChosen) {
    const std::string restart = kFixtures + "/restart.log";
    const Result list = Log({"--list", restart});
    ASSERT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(Lines(list.out).size(), 4u) << list.out;
    EXPECT_NE(list.out.find("with a load (after session 1)"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("mid-session"), std::string::npos) << list.out;

    const Result unchosen = Log({restart});
    EXPECT_EQ(unchosen.status, 2);
    EXPECT_NE(unchosen.err.find("holds 3 sessions (1, 2, 3): choose one with --session N"), std::string::npos)
        << unchosen.err;
    const Result pid = Log({"--pid", "1200", restart});
    EXPECT_EQ(pid.status, 2);
    EXPECT_NE(pid.err.find("holds 2 sessions of process 1200 (1, 3)"), std::string::npos) << pid.err;

    const Result third = Log({"--session", "3", restart});
    ASSERT_EQ(third.status, 0) << third.err;
    EXPECT_NE(third.out.find("session 3, process 1200"), std::string::npos) << third.out;
    EXPECT_NE(third.out.find("start: a new load in the process of the session before"), std::string::npos);
    EXPECT_NE(third.out.find("velo: config 98=0 0=1017600 9=420 -> accepted"), std::string::npos) << third.out;
    const Result qr = Log({"--pid", "1300", restart});
    ASSERT_EQ(qr.status, 0) << qr.err;
    EXPECT_NE(qr.out.find("velo: event 4426 [0] -> accepted"), std::string::npos) << qr.out;
    EXPECT_EQ(Log({"--session", "4", restart}).status, 2);
}

TEST(HostFieldLog, ReportsWhatItCannotRead) {
    Scratch dir;
    const Result none = Log({dir.Write("other.log", "12-31 23:59:59.750  2210  2231 I Other   : hello\n")});
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.err.find("has no line of the library (tag ZrVeloSched) among its 1 line"), std::string::npos)
        << none.err;

    const std::string cut = kFixtures + "/cut-line.log";
    const Result r = Log({"--config", kConfig, cut});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find(cut + ":16: warning: a line of the library that reads as none of its messages"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(cut + ":23: warning:"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("(not in the log: line 16 of it, which is cut or garbled)"), std::string::npos) << r.out;

    EXPECT_EQ(Log({"--device-root", kDevice, kHot}).status, 2);
    const Result help = Log({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* word : {"threadtime", "brief", "long", "epoch", "monotonic", "--what-if", "--to-scenario"})
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
}

}  // namespace
}  // namespace camsched_tools_test
