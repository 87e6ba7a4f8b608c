// The field-log reader in process: logcat's formats line by line, the
// library's lines by its named messages, and the sessions and calls the
// hand-written fixtures of tests/tools/fixtures/field hold.
#include <android/log.h>
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "field_config.h"
#include "field_log.h"
#include "library_lines.h"
#include "logcat.h"
#include "process.h"
#include "schedVeloLogMessages.h"
#include "session.h"

namespace camsched_tools_test {
namespace {

using namespace camsched_tools;

const std::string kFixtures = CAMSCHED_FIELD_FIXTURES;

// The fixture's bare name, not its path, becomes the log's name in the read options. Without a
// configuration the pointer stays null, and settings that the log does not tell remain unknown in
// the result.
FieldLog ReadFixture(const std::string& name, const FieldConfig* config = nullptr) {
    return ReadFieldLogText(ReadText(kFixtures + "/" + name), FieldReadOptions{name, config});
}

// The configuration is loaded once, at the first call, and lives until the process ends, so tests
// can hand its address to the reader without caring about lifetime. All tests share this one
// object, which is why it is const.
const FieldConfig& ExampleConfig() {
    static const FieldConfig config = [] {
        FieldConfig c;
        std::string why;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this lambda must
        // return a FieldConfig. A failed load is therefore reported once, in the test that came
        // first, and later tests compare against whatever the load left behind.
        EXPECT_TRUE(LoadFieldConfig(std::string(CAMSCHED_EXAMPLES_DIR) + "/camerapowerconfig.xml", &c, &why)) << why;
        return c;
    }();
    return config;
}

// "enable 0", "disable 32", "escape", "init": a call as the tests compare it,
// with its result and its requests as the host's text shows them.
std::vector<std::string> CallsOf(const FieldSession& s) {
    std::vector<std::string> out;
    for (const FieldCall& c : s.calls) {
        // A kind that is not Init, Escape or Enable prints as "disable", so a new StepKind would
        // show up under that name until it gets a branch here.
        std::string t = c.what == StepKind::Init     ? "init"
                        : c.what == StepKind::Escape ? "escape"
                        : c.what == StepKind::Enable ? "enable"
                                                     : "disable";
        // This replaces only the word. The scene below is decided by the call's kind and not by
        // the text, so an ambiguous call that names its scene still prints it, as in
        // "enable-or-disable 60 => -1".
        if (c.eitherEnableOrDisable) t = "enable-or-disable";
        if (c.sceneKnown && (c.what == StepKind::Enable || c.what == StepKind::Disable))
            t += " " + std::to_string(c.scene);
        // An unknown result prints as "?", which keeps it apart from a failure the log did tell,
        // such as -1 or false.
        t += " => " + (c.resultKnown ? c.result : std::string("?"));
        // Requests follow in the order they were sent, each behind a bar, so a missing, extra or
        // swapped request changes the string. A disable that released in two steps reads "disable
        // 10 => 0 | release 98=-1 -> accepted | release 98=0 1=0 4=0 7=0 -> accepted".
        for (const VeloCall& v : c.calls) t += " | " + FormatCall(v);
        out.push_back(t);
    }
    return out;
}

// ---- logcat's lines ----

struct FormatCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must be unique within the suite.
    const char* name;
    const char* line;
    TimeKind time;
    // When this is false the pid and tid of the case are not compared; the zeros there only fill
    // the columns.
    bool hasPid;
    // Formats that print only a process id, such as brief and time, are expected to give that
    // number for both: "( 2210)" reads as pid 2210 and tid 2210.
    int pid, tid;
    const char* tag;
    const char* message;
};

class LogcatFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(LogcatFormat, ReadsItsColumns) {
    const FormatCase& c = GetParam();
    LogcatEntry e;
    const LogcatShape shape = ParseLogcatLine(c.line, &e);
    // The long format puts its message on the lines after the header, so its header alone is a
    // valid result with an empty message. Any other shape stops the test here, before columns that
    // may not have been filled are compared.
    ASSERT_TRUE(shape == LogcatShape::Line || shape == LogcatShape::LongHeader) << c.line;
    EXPECT_EQ(e.time.kind, c.time);
    EXPECT_EQ(e.hasPid, c.hasPid);
    if (c.hasPid) {
        EXPECT_EQ(e.pid, c.pid);
        EXPECT_EQ(e.tid, c.tid);
    }
    // Not a column of the table, since each case is written with priority I. A case with another
    // priority would need a field of its own.
    EXPECT_EQ(e.priority, ANDROID_LOG_INFO);
    EXPECT_EQ(e.tag, c.tag);
    EXPECT_EQ(e.message, c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, LogcatFormat,
    ::testing::Values(FormatCase{"threadtime", "12-31 23:59:59.750  2210  2231 I ZrVeloSched: veloEnable<95>: a OK",
                                 TimeKind::Dated, true, 2210, 2231, "ZrVeloSched", "veloEnable<95>: a OK"},
                      FormatCase{"threadtime_short_tag", "12-31 23:59:59.750  2210  2231 I Tag     : text",
                                 TimeKind::Dated, true, 2210, 2231, "Tag", "text"},
                      FormatCase{"threadtime_empty_message", "12-31 23:59:59.750  2210  2231 I Tag     :",
                                 TimeKind::Dated, true, 2210, 2231, "Tag", ""},
                      FormatCase{"year", "2024-12-31 23:59:59.750  2210  2231 I ZrVeloSched: x", TimeKind::Dated, true,
                                 2210, 2231, "ZrVeloSched", "x"},
                      FormatCase{"epoch", "1735689599.750  2210  2231 I ZrVeloSched: x", TimeKind::Epoch, true, 2210,
                                 2231, "ZrVeloSched", "x"},
                      FormatCase{"monotonic", "  8765.750  2210  2231 I ZrVeloSched: x", TimeKind::Monotonic, true,
                                 2210, 2231, "ZrVeloSched", "x"},
                      FormatCase{"usec", "12-31 23:59:59.750123  2210  2231 I ZrVeloSched: x", TimeKind::Dated, true,
                                 2210, 2231, "ZrVeloSched", "x"},
                      FormatCase{"nsec_zone", "12-31 23:59:59.750123456 +0100  2210  2231 I ZrVeloSched: x",
                                 TimeKind::Dated, true, 2210, 2231, "ZrVeloSched", "x"},
                      FormatCase{"uid", "12-31 23:59:59.750 u0_a57  2210  2231 I ZrVeloSched: x", TimeKind::Dated, true,
                                 2210, 2231, "ZrVeloSched", "x"},
                      FormatCase{"brief", "I/ZrVeloSched( 2210): veloEnable<95>: a OK", TimeKind::None, true, 2210,
                                 2210, "ZrVeloSched", "veloEnable<95>: a OK"},
                      FormatCase{"brief_padded_tag", "I/Tag     ( 2210): text", TimeKind::None, true, 2210, 2210, "Tag",
                                 "text"},
                      FormatCase{"time", "12-31 23:59:59.750 I/ZrVeloSched( 2210): x", TimeKind::Dated, true, 2210,
                                 2210, "ZrVeloSched", "x"},
                      FormatCase{"time_utc", "12-31 23:59:59.750 UTC I/ZrVeloSched( 2210): x", TimeKind::Dated, true,
                                 2210, 2210, "ZrVeloSched", "x"},
                      FormatCase{"tag", "I/ZrVeloSched: x", TimeKind::None, false, 0, 0, "ZrVeloSched", "x"},
                      FormatCase{"long", "[ 12-31 23:59:59.750  2210: 2231 I/ZrVeloSched ]", TimeKind::Dated, true,
                                 2210, 2231, "ZrVeloSched", ""},
                      FormatCase{"colour_crlf", "\x1b[38;5;40m12-31 23:59:59.750  2210  2231 I ZrVeloSched: x\x1b[0m\r",
                                 TimeKind::Dated, true, 2210, 2231, "ZrVeloSched", "x"}),
    [](const ::testing::TestParamInfo<FormatCase>& i) { return std::string(i.param.name); });

TEST(LogcatLine, OtherTextIsNotAnEntry) {
    // One entry serves all the lines, and only the returned shape is checked, so nothing here says
    // what a rejected line leaves in it.
    LogcatEntry e;
    EXPECT_EQ(ParseLogcatLine("--------- beginning of main", &e), LogcatShape::Divider);
    // Several of these are near misses that a looser pattern would take: a time without a
    // fraction, month 13 with day 40, one number where threadtime has pid and tid, a long header
    // without its ids, and a time with nothing after it.
    for (const char* text :
         {"", "adb: device offline", "12-31 23:59:59 no fraction", "13-40 10:00:00.000  1  2 I T: x",
          "12-31 23:59:59.750  2210 I ZrVeloSched: one number", "[ 12-31 23:59:59.750 I/T ]", "12-31 23:59:59.750"})
        EXPECT_EQ(ParseLogcatLine(text, &e), LogcatShape::Other) << text;
}

// ---- the library's lines ----

// Every message the library names is one the reader knows, and a line
// written from it reads back as it and as no other.
TEST(LibraryMessages, EveryNamedMessageReadsBackAsItself) {
    // The header is read as text at run time because C++ cannot list its constants. A message
    // added there without an entry in the reader's table then fails this test instead of going
    // unread in the field.
    std::ifstream in(CAMSCHED_LOG_MESSAGES_HEADER);
    ASSERT_TRUE(in) << CAMSCHED_LOG_MESSAGES_HEADER;
    std::stringstream header;
    header << in.rdbuf();
    const std::string text = header.str();
    std::set<std::string> known;
    // Each id must equal its place in the table, since the table is indexed by id, as the failure
    // message further down does. Inserting an entry in the table but not at the same place in the
    // enum breaks this.
    for (size_t i = 0; i < LibraryMessages().size(); ++i) {
        EXPECT_EQ(static_cast<size_t>(LibraryMessages()[i].id), i) << LibraryMessages()[i].name;
        known.insert(LibraryMessages()[i].name);
    }
    EXPECT_EQ(LibraryMessages().size(), static_cast<size_t>(Msg::Count));
    // The first group takes the constant's name. The \s* after the equals sign also spans a line
    // break, so a definition wrapped before VELO_LOG_FORMAT is still found.
    const std::regex named(R"(constexpr char (kLog\w+)\[\] =\s*VELO_LOG_FORMAT)");
    size_t count = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), named); it != std::sregex_iterator(); ++it) {
        ++count;
        EXPECT_TRUE(known.count((*it)[1])) << (*it)[1] << " is a message the reader does not know";
    }
    // The loop has shown that each name in the header is in the table; equal counts add the
    // reverse, that the table holds no name the header has dropped. It also fails if the pattern
    // finds nothing at all.
    EXPECT_EQ(count, known.size());

    for (const MessageName& m : LibraryMessages()) {
        // The message written with sample values, as the formatting call writes them.
        std::string line;
        for (const char* p = m.format; *p; ++p) {
            if (*p != '%') {
                line += *p;
                continue;
            }
            while (p[1] == 'l') ++p;
            // Steps onto the conversion letter, and the loop's own increment then passes it. For
            // "%llu" the line above skips both l's and this lands on u.
            ++p;
            // A string conversion at the very start of the line is the function's name, and later
            // ones take a scene's name; pointers take the text of a null pointer and the rest a
            // number. "%s<%d>: %s" thus becomes "Fn<7>: backVideo30FPS". As the function and line
            // number are the same in all samples, a message has to be recognised by its wording.
            line += *p == 's' ? (line.empty() ? "Fn" : "backVideo30FPS") : *p == 'p' ? "(nil)" : "7";
        }
        LibraryLine read;
        ASSERT_TRUE(ReadLibraryLine(line, &read)) << m.name << ": " << line;
        EXPECT_EQ(read.id, m.id) << m.name << " read back as " << LibraryMessages()[static_cast<size_t>(read.id)].name;
    }
    // Text that stops inside its last word, or that lacks the function and line number in front,
    // must be refused and not matched to the nearest message.
    LibraryLine read;
    EXPECT_FALSE(ReadLibraryLine("veloEnable<95>: backVideo30FPS process veloEnable O", &read));
    EXPECT_FALSE(ReadLibraryLine("no function here", &read));
}

// ---- sessions and calls ----

// Each format of the same lines gives the same calls, times where it has them.
TEST(FieldLog, EveryFormatReadsToTheSameCalls) {
    // The last disable counts as one call with two requests: first the release that sets tag 98 to
    // -1, then the one that sets tags 98, 1, 4 and 7 to 0.
    const std::vector<std::string> expected = {
        "enable 0 => 0 | event 4420 [0] -> accepted", "disable 0 => 0 | event 4420 [-1] -> accepted",
        "enable 10 => 0 | config 98=0 0=1017600 1=1804800 3=1555200 4=2496000 6=1209600 7=3187200 9=350 12=1555 -> "
        "accepted",
        "disable 10 => 0 | release 98=-1 -> accepted | release 98=0 1=0 4=0 7=0 -> accepted"};
    for (const char* format : {"threadtime", "brief", "time", "long", "year", "epoch", "monotonic"}) {
        const FieldLog log = ReadFixture(std::string("format-") + format + ".log", &ExampleConfig());
        // Must stop here on failure, because the first session is indexed next.
        ASSERT_EQ(log.sessions.size(), 1u) << format;
        const FieldSession& s = log.sessions[0];
        EXPECT_EQ(CallsOf(s), expected) << format;
        EXPECT_EQ(log.garbledCount, 0u) << format;
        // Guards the fixtures themselves: each holds lines of other tags, so the reader is shown
        // to pass over them without counting them as garbled.
        EXPECT_GT(log.otherTags, 0u) << format;
        EXPECT_EQ(s.pid, 2210) << format;
        // The enable at 23:59:59.750, the disable 1.5 s later, across midnight and the year.
        const bool timed = std::string(format) != "brief";
        // Brief lines carry no time, so the session must say it has no clock instead of presenting
        // zeros as times; the time checks below are skipped for it.
        EXPECT_EQ(s.clock.kind == TimeKind::None, !timed) << format;
        if (timed) {
            EXPECT_EQ(s.calls[3].timeMs - s.calls[2].timeMs, 1500u) << format;
            // Times are offsets within the session and not the clock's own values. That is why 350
            // holds for a dated, an epoch and a monotonic log alike.
            EXPECT_EQ(s.calls[1].timeMs, 350u) << format;
        }
    }
}

TEST(FieldLog, MidnightAndTheYearKeepTheClockInOrder) {
    const FieldLog log = ReadFixture("format-threadtime.log");
    const FieldSession& s = log.sessions[0];
    // Turns an offset back into the device's date. The two calls are 1500 ms apart, and threadtime
    // prints no year, so 12-31 followed by 01-01 must count as going forward; read as the same
    // year it would jump back by almost twelve months.
    EXPECT_EQ(FormatClock(s.clock, s.calls[2].timeMs), "12-31 23:59:59.750");
    EXPECT_EQ(FormatClock(s.clock, s.calls[3].timeMs), "01-01 00:00:01.250");
    uint64_t last = 0;
    for (const Event& e : s.events) {
        // Equal times are allowed, since several events can share one millisecond; only a step
        // backwards fails.
        EXPECT_GE(e.timeMs, last);
        last = e.timeMs;
    }
}

// The log begins after the library's init: what was applied before is
// unknown until a request shows it, and requests take their settings from
// the configuration given, or are marked unknown without one.
TEST(FieldLog, ALogThatBeginsMidSessionSaysWhatItCannotKnow) {
    const FieldLog bare = ReadFixture("hot-4k-recording.log");
    ASSERT_EQ(bare.sessions.size(), 1u);
    const FieldSession& s = bare.sessions[0];
    EXPECT_FALSE(s.beginsWithLoad);
    // The session opens with a Start event even though the log shows no load. Being not known, it
    // tells later readers that something may already have been applied.
    ASSERT_EQ(s.events[0].kind, EventKind::Start);
    EXPECT_FALSE(s.events[0].known);
    // Counts requests, not calls. Each escape sends two releases and one configuration, and only
    // the configuration lacks its settings, so the two escapes add 2 and the accepted enable adds
    // 1.
    size_t unknownSettings = 0;
    for (const FieldCall& c : s.calls)
        for (const VeloCall& v : c.calls) unknownSettings += v.settingsKnown ? 0 : 1;
    EXPECT_EQ(unknownSettings, 3u);  // the enable and two escapes

    const FieldLog filled = ReadFixture("hot-4k-recording.log", &ExampleConfig());
    const std::vector<std::string> calls = CallsOf(filled.sessions[0]);
    const std::vector<std::string> expected = {
        "enable 0 => 0 | event 4420 [0] -> accepted",
        "disable 0 => 0 | event 4420 [-1] -> accepted",
        "enable 38 => 0 | config 98=0 0=1305600 1=1804800 3=1900800 4=2496000 6=1728000 7=3187200 9=587 12=3196 "
        "93=85 95=65 97=1 -> accepted",
        "enable 38 => -1",
        "escape => true | release 98=-1 -> accepted | release 98=0 1=0 4=0 7=0 -> accepted | config 98=0 0=691200 "
        "1=1612800 3=1171200 4=1900800 6=787200 7=2553600 9=350 12=2092 93=89 95=69 -> accepted",
        "enable 38 => -1",
        "escape => true | release 98=-1 -> accepted | release 98=0 1=0 4=0 7=0 -> accepted | config 98=0 0=300000 "
        "1=1305600 3=633600 4=1171200 6=787200 7=1728000 9=220 12=1017 93=93 95=73 -> accepted",
        "disable 38 => 0 | release 98=-1 -> accepted | release 98=0 1=0 4=0 7=0 -> accepted",
        "enable 1 => 0 | event 4421 [0] -> accepted",
        "disable 1 => 0 | event 4421 [-1] -> accepted"};
    // The whole list is compared, so the refused enables, which send no request, must stay in
    // place between the escapes. The indexes below rely on this order: 3 and 5 are the refusals, 6
    // is the second escape.
    EXPECT_EQ(calls, expected);
    // The refused enables' duration is the host's, which the refusal names.
    EXPECT_TRUE(filled.sessions[0].calls[3].durationKnown);
    EXPECT_EQ(filled.sessions[0].calls[3].durationMs, 15000);
    // The two refusals carry different temperatures, 46 and then 50, so each call has to keep what
    // held at its own time and not the session's first or last value.
    EXPECT_EQ(filled.sessions[0].calls[3].properties.temperature, 46);
    EXPECT_EQ(filled.sessions[0].calls[5].properties.temperature, 50);
    EXPECT_EQ(filled.sessions[0].calls[6].level, 7);
}

// With verbose logging the lines give every setting of a request: no
// configuration is needed, and what the library read shows.
TEST(FieldLog, VerboseLinesGiveTheRequestWithoutAConfiguration) {
    const FieldLog log = ReadFixture("verbose.log");
    const FieldSession& s = log.sessions[0];
    ASSERT_EQ(s.calls.size(), 2u);
    EXPECT_EQ(CallsOf(s)[0],
              "enable 9 => 0 | config 98=0 0=691200 1=1804800 3=1171200 4=2496000 6=787200 7=2841600 9=285 12=1017 -> "
              "accepted");
    // Checked first because the two flags below mean something only if the log showed the
    // properties; a false debugOn could otherwise be a mere default.
    EXPECT_TRUE(s.calls[0].properties.shown);
    EXPECT_TRUE(s.calls[0].properties.logOn);
    EXPECT_FALSE(s.calls[0].properties.debugOn);
}

// Each new load begins a session; one of the same process keeps what the
// library held, and its requests take the settings the new load logged.
TEST(FieldLog, ARestartBeginsASessionThatKeepsWhatWasApplied) {
    const FieldLog log = ReadFixture("restart.log");
    // The processes come in the order 1200, 1300, 1200. Grouping by process alone would give two
    // sessions and join the restart to the load before it.
    ASSERT_EQ(log.sessions.size(), 3u);
    const FieldSession& first = log.sessions[0];
    const FieldSession& other = log.sessions[1];
    const FieldSession& second = log.sessions[2];
    EXPECT_EQ(first.pid, 1200);
    EXPECT_EQ(other.pid, 1300);
    EXPECT_EQ(second.pid, 1200);
    // Session numbers count from 1, so this names the element at index 0, the earlier session of
    // the same process, and not the session of process 1300 that lies between them.
    EXPECT_EQ(second.follows, 1);
    EXPECT_TRUE(first.beginsWithLoad && second.beginsWithLoad);
    EXPECT_FALSE(other.beginsWithLoad);
    // A load with no earlier session of its process leaves nothing in doubt, so the start is
    // known.
    EXPECT_TRUE(first.events[0].known);
    EXPECT_EQ(CallsOf(first)[1], "enable 10 => 0 | config 98=0 0=1017600 9=350 -> accepted");
    // The second session begins with the first one's configuration applied.
    ASSERT_EQ(second.events[0].kind, EventKind::Start);
    // Known even though this log portion opens after a restart, because the earlier session showed
    // what was applied.
    EXPECT_TRUE(second.events[0].known);
    EXPECT_EQ(second.events[0].scene, "backNormalPreview");
    // The value of tag 9 tells the two loads apart: what was carried over keeps the old 350, while
    // the next enable of the same scene sends the 420 that the new load logged. Mixing them up
    // would pass if both loads held the same number.
    EXPECT_EQ(FormatCall(second.events[0].call), "config 98=0 0=1017600 9=350 -> accepted");
    EXPECT_EQ(CallsOf(second)[1], "enable 10 => 0 | config 98=0 0=1017600 9=420 -> accepted");
    EXPECT_EQ(CallsOf(other), (std::vector<std::string>{"enable 4 => 0 | event 4426 [0] -> accepted",
                                                        "disable 4 => 0 | event 4426 [-1] -> accepted"}));
}

TEST(FieldLog, ACutLineIsReportedByItsNumberAndSkipped) {
    const FieldLog log = ReadFixture("cut-line.log", &ExampleConfig());
    // The garbled list is indexed next, so a wrong count has to end the test.
    ASSERT_EQ(log.garbledCount, 2u);
    EXPECT_EQ(log.garbled[0].line, 16u);
    EXPECT_EQ(log.garbled[1].line, 23u);  // the last, without its newline
    const FieldSession& s = log.sessions[0];
    // The enable still reads: its lookup names the entry.
    EXPECT_EQ(CallsOf(s)[2],
              "enable 10 => 0 | config 98=0 0=1017600 1=1804800 3=1555200 4=2496000 6=1209600 "
              "7=3187200 9=350 12=1555 -> accepted");
    // The call holds the index of its event, and the gap is recorded there in words that name the
    // log line. The call itself is complete because the configuration supplied its settings.
    EXPECT_NE(s.events[s.calls[2].event].unknown.find("line 16"), std::string::npos);
    // The disable's last line is cut: what it sent and returned is not told.
    EXPECT_FALSE(s.calls[3].resultKnown);
}

struct DecodeCase {
    const char* name;
    // Messages only; the test puts the time, process, priority and tag in front of each.
    std::vector<const char*> messages;  // of the library, in order
    std::vector<std::string> calls;
};

class FieldDecode : public ::testing::TestWithParam<DecodeCase> {};

// The lines that end a call tell which call it was.
TEST_P(FieldDecode, TellsTheCallFromItsLines) {
    std::string text;
    // Gives each line its own second. The remainder keeps it to one digit after the fixed 0, so a
    // case with more than ten messages would see its clock jump back.
    int n = 0;
    for (const char* m : GetParam().messages)
        text += "05-01 10:00:0" + std::to_string(n++ % 10) + ".000   900   901 E ZrVeloSched: " + m + "\n";
    // No configuration is passed, so a configuration request prints "(settings not in the log)"
    // and the cases depend on the lines alone.
    const FieldLog log = ReadFieldLogText(text, FieldReadOptions{"t.log", nullptr});
    ASSERT_EQ(log.sessions.size(), 1u);
    // Shows that each message in the case was recognised, so the calls were not reached by
    // skipping some of them.
    EXPECT_EQ(log.garbledCount, 0u);
    EXPECT_EQ(CallsOf(log.sessions[0]), GetParam().calls);
}

// The function's name does not settle the call: a line from veloEnable alone stays ambiguous, and
// one from veloDisable turns out to be an escape once the escape's own failure follows. A boost's
// release would be a disable, but the current-level line after it makes it an escape. The two
// release failures differ in wording by one space before "close", so blanks must not be merged:
// two spaces mean the first release was refused, one space the second. An accepted configuration
// with no line to close it ends as an escape.
INSTANTIATE_TEST_SUITE_P(
    Calls, FieldDecode,
    ::testing::Values(
        DecodeCase{"NotInitialisedIsEitherCall",
                   {"veloEnable<70>: Schedveloservice init failed !!!"},
                   {"enable-or-disable => -1"}},
        DecodeCase{"NotInitialisedThenEscapeFailedIsAnEscape",
                   {"veloDisable<190>: Schedveloservice init failed !!!",
                    "RealTimeDetectionEscape<232>: process trigger escape failed, and please check it!!!"},
                   {"escape => false"}},
        DecodeCase{"UnknownSceneIsEitherCall",
                   {"veloEnable<77>: dont find sceneMode: 60 !!!"},
                   {"enable-or-disable 60 => -1"}},
        DecodeCase{"ABoostEndThenTheEscapeLevelIsAnEscape",
                   {"DisablePerfMode<60>: BoostSceneMode: 0  veloCmdIdStr: CAMERA_OPEN, veloCmdId: 4420, release "
                    "sucessful!",
                    "RealTimeDetectionEscape<235>: m_currentLevel: 2",
                    "veloSetEnable<144>: frontNormalPreview enable : 0 size: 0 durationMs: 1000 app:  , please check "
                    "it!!! ",
                    "RealTimeDetectionEscape<240>: process trigger escape failed, and please check it!!!"},
                   {"escape => false | event 4420 [-1] -> accepted"}},
        DecodeCase{"AFirstReleaseRefusedLeavesTheDisablesCodeUnknown",
                   {"PerfRelease<128>: the final setting of (0) is :{VELO_TAG_SETCONIFG_DURATION (id 98) <=====> "
                    "value -1}.",
                    "PerfRelease<133>:  close VeloEvent failed"},
                   {"disable => ? | release 98=-1 -> refused (code not in the log)"}},
        DecodeCase{"ASecondReleaseRefused",
                   {"PerfRelease<128>: the final setting of (0) is :{VELO_TAG_SETCONIFG_DURATION (id 98) <=====> "
                    "value -1}.",
                    "PerfRelease<138>: close VeloEvent failed"},
                   {"disable => ? | release 98=-1 -> accepted | release 98=0 1=0 4=0 7=0 -> refused (code not in "
                    "the log)"}},
        DecodeCase{"AConfigurationRefusedNamesItsCode",
                   {"GetLevelByTemperation<460>: temperation disable!!!", "veloSetEnable<112>: isPowerHint 1 modeID 10",
                    "GetXMLParam<181>: scenemode: backNormalPreview thermalLevel: 0 input Level: 0 enable: 1 "
                    "durationMs: 0",
                    "veloSetEnable<129>: current level: 0 correction Level: 0",
                    "EnablePerfMode<99>: the final setting of (src backNormalPreview --> def None) (src 0 --> cor 0)",
                    "EnablePerfMode<108>: result: 12, process veloSetConfig failed!!!"},
                   {"enable 10 => -1 | config (settings not in the log) -> refused (12)"}},
        DecodeCase{"AnAcceptedRequestWithNothingAfterItEndsAnEscape",
                   {"veloSetEnable<129>: current level: 3 correction Level: 3",
                    "EnablePerfMode<99>: the final setting of (src backNormalPreview --> def None) (src 3 --> cor 3)",
                    "EnablePerfMode<105>: handle: 1 process veloSetConfig OK",
                    "EnablePerfMode<41>: BoostSceneMode: 1, veloCmdIdStr: CAMERA_CLOSE, veloCmdId: 4421, boost "
                    "sucessful!"},
                   {"escape => true | config (settings not in the log) -> accepted",
                    "enable 1 => 0 | event 4421 [0] -> accepted"}}),
    [](const ::testing::TestParamInfo<DecodeCase>& i) { return std::string(i.param.name); });

// The library's tag stands in the message of another tag here, which must not count: the tag
// column decides. The divider goes to otherText and the foreign entry to otherTags, one each.
TEST(FieldLog, ALogWithoutTheLibrarysLinesHasNoSession) {
    const FieldLog log =
        ReadFieldLogText("--------- beginning of main\n12-31 23:59:59.750  2210  2231 I Other   : ZrVeloSched\n",
                         FieldReadOptions{"x.log", nullptr});
    EXPECT_TRUE(log.sessions.empty());
    EXPECT_EQ(log.otherTags, 1u);
    EXPECT_EQ(log.otherText, 1u);
}

}  // namespace
}  // namespace camsched_tools_test
