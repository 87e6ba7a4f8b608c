// A line built by hand reads exactly as the formatting call would write it,
// cut where liblog would cut it.
#include <android/log.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "log_capture.h"
#include "schedVeloLogLine.h"
#include "schedVeloLogMessages.h"

using namespace ZrVeloSched;
using camsched_test::LogCapture;

namespace {

// Checks the hand-built log line against snprintf, which gives the expected text here from the
// same format and values. The tests fill a schedVeloLogLine value by value in the order of the
// format, write it, and compare the raw text LogCapture kept. The buffer has kLogLineMax bytes, so
// snprintf cuts a longer text to one character less, and the hand-built line must end at the same
// place.
std::string Formatted(const char* format, int a, const char* s, int b) {
    char line[kLogLineMax];
    std::snprintf(line, sizeof line, format, "f", 7, a, s, b);
    return line;
}

}  // namespace

TEST(LogLine, WritesWhatTheFormatWrites) {
    const std::string longText(40, 'x');
    // Longer than the whole line, so the cut falls inside the string and the last number is lost.
    const std::string tooLong(kLogLineMax + 100, 'y');
    const char* formats[] = {
        "%s<%d>: a %d b %s c %d",
        "%s<%d>: %d%s%d",
        "%s<%d>: 100%% %d, then a text longer than sixteen bytes %s and %d.",
    };
    const struct {
        int a;
        const char* s;
        int b;
    } values[] = {{0, "", 0},
                  {-1, "name with blanks", 9},
                  {INT_MIN, longText.c_str(), INT_MAX},
                  {123456789, tooLong.c_str(), -10}};
    for (const char* format : formats) {
        LogCapture log;
        // The prefix is already filled in and takes the place of the format's "%s<%d>: ", matching
        // the "f" and 7 that Formatted passes.
        schedVeloLogLine line("f<7>: ", format);
        for (const auto& v : values) {
            line.Clear();
            line.Int(v.a);
            line.Str(v.s);
            line.Int(v.b);
            line.Write(ANDROID_LOG_INFO);
        }
        const auto written = log.Lines(kLogTag);
        // Must stop the test on a mismatch, as the loop below uses one index for both lists.
        ASSERT_EQ(written.size(), sizeof values / sizeof values[0]) << format;
        for (size_t i = 0; i < written.size(); ++i)
            EXPECT_EQ(written[i].raw, Formatted(format, values[i].a, values[i].s, values[i].b)) << format;
    }
}

TEST(LogLine, AMessageWithoutValuesIsItsText) {
    LogCapture log;
    schedVeloLogLine("f<7>: ", kLogNoRoot).Write(ANDROID_LOG_ERROR, {});
    const auto written = log.Lines(kLogTag);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].raw, "f<7>: RootElement failed!");
}

TEST(LogLine, AMarkKeepsTheValuesBeforeIt) {
    LogCapture log;
    schedVeloLogLine line("g<1>: ", kLogTreeSetting);
    line.Clear();
    // The 0 marks where the format wants a string instead of a number.
    for (const int v : {3, 0, 5, 1, 40, 2}) {
        if (v == 0) {
            line.Str("scene");
            continue;
        }
        line.Int(v);
    }
    // Taken after the six shared values; each round goes back to here and adds just its own id and
    // value.
    const schedVeloLogLine::Mark entry = line.Here();
    for (const int id : {9, 10000}) {
        line.Rewind(entry);
        line.Int(id);
        line.Int(-id);
        line.Write(ANDROID_LOG_INFO);
    }
    std::vector<std::string> raw;
    for (const auto& l : log.Lines(kLogTag)) raw.push_back(l.raw);
    EXPECT_EQ(raw, (std::vector<std::string>{"g<1>: size is: 3 scene - 5 enable 1 durationMs 40 size 2 (id 9 value -9)",
                                             "g<1>: size is: 3 scene - 5 enable 1 durationMs 40 size 2 (id 10000 value "
                                             "-10000)"}));
}
