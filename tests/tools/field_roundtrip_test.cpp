// The library run as a host runs it, what liblog hands a log handler written
// out as `adb logcat` does in each of its formats among lines of other tags
// and processes, and read back: the reader must rebuild exactly the
// requests the recording Velo service saw, and their answers where the log
// gives them (a refused event's or release's code it does not).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "field_log.h"
#include "logcat_writer.h"
#include "process.h"
#include "runner.h"
#include "scenario.h"
#include "schedVeloDebug.h"
#include "schedVeloLogMessages.h"
#include "session.h"
#include "session_generator.h"

namespace camsched_tools_test {
namespace {

using camsched_tools::FieldLog;
using camsched_tools::FieldReadOptions;
using camsched_tools::FieldSession;
using camsched_tools::ReadFieldLogText;

constexpr int kPid = 4321;
constexpr int kTid = 4400;

// A request as the service saw it, or as the reader rebuilt it.
struct Request {
    bool event = false;
    int first = 0;
    std::vector<int> ids, values;
    int result = 0;
    bool codeKnown = true;
    bool settingsKnown = true;
    int logLine = 0;  // where the reader found it
};

std::string Text(const Request& r) {
    std::string s = r.event ? "event " : "config ";
    s += std::to_string(r.first) + " [";
    for (size_t i = 0; i < r.ids.size(); ++i)
        s += (i ? " " : "") + std::to_string(r.ids[i]) + (i < r.values.size() ? "=" + std::to_string(r.values[i]) : "");
    s += "] -> " + std::to_string(r.result);
    if (r.logLine) s += " (log line " + std::to_string(r.logLine) + ")";
    return s;
}

// The reader's requests of one process, over all its sessions.
std::vector<Request> ReadBack(const FieldLog& log, int pid) {
    std::vector<Request> out;
    for (const FieldSession& s : log.sessions) {
        if (!s.hasPid || s.pid != pid) continue;
        for (const camsched_tools::Event& e : s.events) {
            if (e.kind != camsched_tools::EventKind::Velo) continue;
            Request r;
            r.event = e.call.isEvent;
            r.first = e.call.first;
            r.ids = e.call.ids;
            r.values = e.call.values;
            r.result = e.call.result;
            r.codeKnown = e.call.codeKnown;
            r.settingsKnown = e.call.settingsKnown;
            r.logLine = e.line;
            out.push_back(std::move(r));
        }
    }
    return out;
}

// Exactly the same requests, in order; a code only where the log gives it.
void ExpectSameRequests(const std::vector<Request>& sent, const std::vector<Request>& read, const std::string& what) {
    ASSERT_EQ(read.size(), sent.size()) << what;
    for (size_t i = 0; i < sent.size(); ++i) {
        const Request& s = sent[i];
        const Request& r = read[i];
        const bool same = s.event == r.event && s.first == r.first && s.ids == r.ids &&
                          (s.event || s.values == r.values) && r.settingsKnown && (s.result == 0) == (r.result == 0) &&
                          (!r.codeKnown || s.result == r.result);
        ASSERT_TRUE(same) << what << ": request " << i << " was " << Text(s) << ", read back as " << Text(r);
    }
}

std::string WriteLog(const std::vector<LogcatEntryText>& entries, const LogcatStyle& style, unsigned seed) {
    Noise noise(seed);
    std::string text = "--------- beginning of main\n";
    for (const LogcatEntryText& e : entries) {
        noise.Before(e, style, &text);
        text += LogcatText(e, style);
    }
    return text;
}

// ---- The example scenarios, run by the host's own runner ----

class ExampleRoundTrip : public ::testing::TestWithParam<std::string> {};

TEST_P(ExampleRoundTrip, RebuildsEveryRequestAndResult) {
    setenv("CAMSCHED_DEVICE_ROOT", CAMSCHED_EXAMPLE_DEVICE, 1);
    setenv("CAMSCHED_KEY_FILE", CAMSCHED_EXAMPLES_DIR "/demo.key", 1);
    unsetenv("CAMSCHED_PROPERTY_FILE");
    const std::string file = std::string(CAMSCHED_EXAMPLES_DIR) + "/scenarios/" + GetParam() + ".txt";
    // Each example from a library that holds nothing, as in a process of its
    // own: an example before may leave it initialised or a property forced.
    // Neither an uninit nor a setprop writes a line of the library.
    std::string fresh = "uninit\n";
    for (const char* name : {ZrVeloSched::kPropertyDebugLog, ZrVeloSched::kPropertyDebug, ZrVeloSched::kPropertyLevel,
                             ZrVeloSched::kPropertyTemperature, ZrVeloSched::kPropertyIsPrint,
                             ZrVeloSched::kPropertySceneMode, ZrVeloSched::kPropertyThirdPartyApp})
        fresh += std::string("setprop ") + name + "\n";
    camsched_tools::Session session;
    std::vector<camsched_tools::ScenarioError> errors;
    ASSERT_TRUE(camsched_tools::ParseScenario(fresh + ReadText(file), &session.steps, &errors))
        << errors.front().message;
    {
        camsched_tools::Runner runner(&session, false);
        ASSERT_TRUE(runner.Load(CAMSCHED_LIBRARY_PATH));
        ASSERT_TRUE(runner.Run());
    }

    std::vector<LogcatEntryText> entries;
    std::vector<Request> sent;
    // What each call that wrote the library's lines returned, in order; a
    // host thread's call is its own, whatever the other threads log meanwhile.
    std::vector<std::string> results;
    std::map<std::string, bool> logged;  // by thread
    for (const camsched_tools::Event& e : session.Events()) {
        if (e.kind == camsched_tools::EventKind::Result) {
            if (logged[e.thread]) results.push_back(e.result);
            logged[e.thread] = false;
        }
        if (e.kind == camsched_tools::EventKind::Log) {
            logged[e.thread] = logged[e.thread] || e.tag == ZrVeloSched::kLogTag;
            entries.push_back(LogcatEntryText{static_cast<int64_t>(e.timeMs), kPid, kTid, e.priority, e.tag, e.text});
        }
        if (e.kind == camsched_tools::EventKind::Velo)
            sent.push_back(Request{e.call.isEvent, e.call.first, e.call.ids, e.call.values, e.call.result});
    }

    for (const LogcatStyle& style : LogcatStyles()) {
        const FieldLog log = ReadFieldLogText(WriteLog(entries, style, 7), FieldReadOptions{"example.log", nullptr});
        EXPECT_EQ(log.garbledCount, 0u) << style.name;
        ExpectSameRequests(sent, ReadBack(log, kPid), std::string(GetParam()) + " as " + style.name);
        std::vector<std::string> read;
        for (const FieldSession& s : log.sessions)
            if (s.pid == kPid)
                for (const camsched_tools::FieldCall& c : s.calls) read.push_back(c.resultKnown ? c.result : "?");
        ASSERT_EQ(read.size(), results.size()) << style.name;
        for (size_t i = 0; i < results.size(); ++i)
            EXPECT_TRUE(read[i] == "?" || read[i] == results[i])
                << style.name << ": call " << i << " returned " << results[i] << ", read back " << read[i];
    }
}

// Every example scenario there is, so that a new one is read back too.
std::vector<std::string> ExampleScenarios() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(CAMSCHED_EXAMPLES_DIR "/scenarios"))
        if (entry.path().extension() == ".txt") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleRoundTrip, ::testing::ValuesIn(ExampleScenarios()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// ---- Random sessions of the session test's generator ----

struct RandomCase {
    unsigned seed;
    double refusalRate;
};

class RandomRoundTrip : public camsched_test::SessionTest, public ::testing::WithParamInterface<RandomCase> {
protected:
    // The first init loads this test's own file, whatever ran before it.
    void SetUp() override {
        SessionTest::SetUp();
        UnInit();
    }
};

TEST_P(RandomRoundTrip, RebuildsEveryRequestOfALongSessionInEveryFormat) {
    std::vector<camsched_test::LogLine> lines;
    std::vector<camsched_test::VeloCall> calls;
    Tape(&lines, &calls);
    ASSERT_EQ(Run(GetParam().seed, GetParam().refusalRate, 10000), -1);
    Tape(nullptr, nullptr);

    std::vector<LogcatEntryText> entries;
    for (size_t i = 0; i < lines.size(); ++i)
        entries.push_back(
            LogcatEntryText{static_cast<int64_t>(i) * 3, kPid, kTid, lines[i].priority, lines[i].tag, lines[i].raw});
    std::vector<Request> sent;
    for (const camsched_test::VeloCall& c : calls)
        sent.push_back(Request{c.kind == VELO_HOST_EVENT, c.first, c.a, c.b, c.result});
    for (const LogcatStyle& style : LogcatStyles()) {
        const FieldLog log =
            ReadFieldLogText(WriteLog(entries, style, GetParam().seed), FieldReadOptions{"random.log", nullptr});
        EXPECT_EQ(log.garbledCount, 0u) << style.name;
        ExpectSameRequests(sent, ReadBack(log, kPid), "seed " + std::to_string(GetParam().seed) + " as " + style.name);
    }
}

INSTANTIATE_TEST_SUITE_P(Sessions, RandomRoundTrip, ::testing::Values(RandomCase{3, 0.3}));

}  // namespace
}  // namespace camsched_tools_test
