/*
 * Checks the host's property store through the Android property calls: defaults and truncation,
 * refused writes, number parsing, the seed file and concurrent use. The store is shared by the
 * whole process, so the fixture empties it around each test by unsetting the seed file variable
 * and reloading. Tests of the seed file write one, name it in the variable and reload, in that
 * order, because the reload is what reads it. Most reads go through Get, which also checks the
 * length and terminator of the result.
 */
#include <android/log.h>
#include <cutils/properties.h>
#include <cutils/properties_host.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "log_capture.h"
#include "temp_dir.h"

namespace {

using camsched_test::LogCapture;
using camsched_test::TempDir;
using camsched_test::WriteFile;

const char kKey[] = "vendor.debug.camera.sched.debug.log.enable";

// Every test starts from an empty store with no seed file.
class PropertiesTest : public ::testing::Test {
protected:
    // The variable has to go before the reload; the other way round, the reload would seed the
    // store from the old file again.
    void SetUp() override {
        unsetenv("CAMSCHED_PROPERTY_FILE");
        property_host_reload();
    }
    void TearDown() override { SetUp(); }
};

// Reads into a heap buffer of exactly PROPERTY_VALUE_MAX bytes, so that any
// write past it is caught by the address sanitizer.
struct Got {
    // The return value of property_get, kept beside the text so that a test can compare the two.
    int length;
    std::string value;
};
Got Get(const char* key, const char* def) {
    std::unique_ptr<char[]> buffer(new char[PROPERTY_VALUE_MAX]);
    // Fills the buffer with non-zero bytes, so a terminator the call forgot to write can't be
    // there by luck.
    std::memset(buffer.get(), 'Z', PROPERTY_VALUE_MAX);
    const int length = property_get(key, buffer.get(), def);
    EXPECT_GE(length, 0);
    EXPECT_LT(length, PROPERTY_VALUE_MAX);
    // An EXPECT doesn't stop the function, so a bad length has to leave here before it is used as
    // an index.
    if (length < 0 || length >= PROPERTY_VALUE_MAX) return {length, ""};
    EXPECT_EQ(buffer[length], '\0');
    return {length, std::string(buffer.get(), static_cast<size_t>(length))};
}

// The pointers are borrowed, so the strings they come from must outlive the table.
struct GetCase {
    const char* name;
    const char* stored;  // null: not set
    const char* def;
    std::string expected;
};

TEST_F(PropertiesTest, GetReturnsValueOrTruncatedDefault) {
    // PROPERTY_VALUE_MAX is 92 with the terminator, so 91 characters is the longest value that
    // fits. 92 is the first length to be cut, and 300 is far beyond it.
    const std::string v91(91, 'v');
    const std::string d91(91, 'd');
    const std::string d92(92, 'd');
    const std::string d300(300, 'd');
    const GetCase cases[] = {
        {"unset gives default", nullptr, "false", "false"},
        {"unset with null default gives empty", nullptr, nullptr, ""},
        {"set empty means unset", "", "dflt", "dflt"},
        {"stored value wins over default", "1", "false", "1"},
        {"value of 91 characters fits", v91.c_str(), "x", v91},
        {"default of 91 characters fits", nullptr, d91.c_str(), d91},
        {"default of 92 characters is cut to 91", nullptr, d92.c_str(), d91},
        {"long default is cut to 91", nullptr, d300.c_str(), d91},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Storing an empty string clears the name, which also removes what the previous case had
        // stored.
        ASSERT_EQ(property_set(kKey, c.stored ? c.stored : ""), 0);
        const Got got = Get(kKey, c.def);
        EXPECT_EQ(got.value, c.expected);
        // The length describes what was put in the buffer: for the default of 300 characters it is
        // 91.
        EXPECT_EQ(got.length, static_cast<int>(c.expected.size()));
    }
}

TEST_F(PropertiesTest, GetWithBadArgumentsIsDefined) {
    // Without a buffer there is nowhere to put even the default, so the call reports -1. A null
    // key still has a usable buffer and gets the default.
    EXPECT_EQ(property_get(kKey, nullptr, "x"), -1);
    const Got got = Get(nullptr, "dflt");
    EXPECT_EQ(got.value, "dflt");
}

TEST_F(PropertiesTest, SetRefusesWhatCannotBeStored) {
    ASSERT_EQ(property_set(kKey, "keep"), 0);
    // With its terminator this value would need 93 bytes. Defaults of that length are cut, but
    // stored values are refused whole.
    EXPECT_EQ(property_set(kKey, std::string(92, 'x').c_str()), -1);
    EXPECT_EQ(Get(kKey, "").value, "keep") << "a refused value must not replace the old one";
    EXPECT_EQ(property_set(kKey, nullptr), -1);
    EXPECT_EQ(Get(kKey, "").value, "keep");

    // Names may have up to 255 characters and no blank, newline or equals sign. The seed file uses
    // the last two as separators.
    const struct {
        const char* name;
        std::string key;
        int expected;
    } keys[] = {
        {"empty", "", -1},
        {"with blank", "a b", -1},
        {"with equals sign", "a=b", -1},
        {"with newline", "a\nb", -1},
        {"255 characters", std::string(255, 'k'), 0},
        {"256 characters", std::string(256, 'k'), -1},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(property_set(k.key.c_str(), "1"), k.expected);
        // Reading back under a refused name must give the default, which shows that nothing was
        // stored under it, not even in part.
        EXPECT_EQ(Get(k.key.c_str(), "unset").value, k.expected == 0 ? "1" : "unset");
    }
    EXPECT_EQ(property_set(nullptr, "1"), -1);
}

TEST_F(PropertiesTest, GetInt32ParsesWholeNumbersInAnyBase) {
    // The prefix picks the base: "0x10" is 16 and "010" is 8, while "08" fails because 8 is no
    // octal digit. The whole text must be used up, so "12 " fails although " 12" passes. Numbers
    // outside int32_t give the default instead of wrapping: "0xffffffff" doesn't become -1.
    const struct {
        const char* stored;  // "" leaves the property unset
        int32_t expected;
    } cases[] = {
        {"12", 12},
        {" 12", 12},  // leading blanks are skipped, as strtoimax does
        {"+7", 7},
        {"-5", -5},
        {"0x10", 16},
        {"0X1f", 31},
        {"010", 8},
        {"0", 0},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"2147483648", -99},
        {"-2147483649", -99},
        {"0xffffffff", -99},
        {"99999999999999999999999", -99},
        {"12abc", -99},
        {"12 ", -99},
        {"08", -99},
        {"0x", -99},
        {"-", -99},
        {"abc", -99},
        {" ", -99},
        {"", -99},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("value \"") + c.stored + "\"");
        ASSERT_EQ(property_set(kKey, c.stored), 0);
        // The default -99 appears as no case's stored number, so getting it always means that the
        // text was rejected.
        EXPECT_EQ(property_get_int32(kKey, -99), c.expected);
    }
    EXPECT_EQ(property_get_int32(nullptr, 3), 3);
}

TEST_F(PropertiesTest, SeedFileIsReadLineByLine) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string path = dir / "props.txt";
    ASSERT_TRUE(WriteFile(path,
                          "# comment\n"
                          "\n"
                          "   # indented comment\n"
                          "plain=1\n"
                          "  spaced.name  =  two words  \n"
                          "crlf.name=3\r\n"
                          "no separator here\n"
                          "with.equals=a=b\n"
                          "dup=first\n"
                          "dup=second\n"
                          "gone=soon\n"
                          "gone=\n"
                          "long=" +
                              std::string(92, 'x') +
                              "\n"
                              "bad key=1\n"
                              "=nameless\n"
                              "#commented.out=1\n"
                              "last.line.without.newline=9"));
    setenv("CAMSCHED_PROPERTY_FILE", path.c_str(), 1);
    // The capture has to start before the reload, as that is when the warnings are written.
    LogCapture log;
    property_host_reload();

    EXPECT_EQ(Get("plain", "").value, "1");
    EXPECT_EQ(Get("spaced.name", "").value, "two words");
    EXPECT_EQ(property_get_int32("crlf.name", -1), 3);
    // The line is split at its first equals sign, so later ones belong to the value.
    EXPECT_EQ(Get("with.equals", "").value, "a=b");
    EXPECT_EQ(Get("dup", "").value, "second");
    // A later empty value removes the earlier one, as property_set with an empty string does.
    EXPECT_EQ(Get("gone", "unset").value, "unset");
    EXPECT_EQ(Get("long", "unset").value, "unset");
    EXPECT_EQ(Get("#commented.out", "unset").value, "unset");
    EXPECT_EQ(property_get_int32("last.line.without.newline", -1), 9);

    const std::vector<std::string> warned = {
        path + ":7: no '=', line ignored",
        path + ":13: value of long longer than 91, line ignored",
        path + ":14: bad property name, line ignored",
        path + ":15: bad property name, line ignored",
    };
    for (const auto& text : warned) EXPECT_TRUE(log.Has("SeedLocked", text, ANDROID_LOG_WARN)) << text;
    // Equal counts mean that the comments, the blank line, the duplicate and the emptied name were
    // accepted without a warning.
    EXPECT_EQ(log.Lines("HostProperties").size(), warned.size());

    // A value set at run time replaces the seeded one until the next reload.
    ASSERT_EQ(property_set("plain", "changed"), 0);
    EXPECT_EQ(Get("plain", "").value, "changed");
    property_host_reload();
    EXPECT_EQ(Get("plain", "").value, "1");
}

TEST_F(PropertiesTest, MissingOrUnreadableSeedFileLeavesStoreEmpty) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string candidates[] = {dir / "absent.txt", dir.path()};  // a directory cannot be read
    for (const auto& path : candidates) {
        SCOPED_TRACE(path);
        setenv("CAMSCHED_PROPERTY_FILE", path.c_str(), 1);
        // From the second round on, this also has to drop the value that the previous round
        // stored.
        property_host_reload();
        EXPECT_EQ(Get("plain", "dflt").value, "dflt");
        // A failed seeding must leave a store that still takes writes.
        EXPECT_EQ(property_set("plain", "1"), 0);
        EXPECT_EQ(Get("plain", "dflt").value, "1");
    }
}

// One thread switches a value between 1 and 91 characters while four others read it. A read that
// mixed the two would match neither string.
TEST_F(PropertiesTest, ConcurrentReadersSeeWholeValues) {
    const std::string shortValue = "1";
    const std::string longValue(91, '7');
    ASSERT_EQ(property_set(kKey, shortValue.c_str()), 0);
    std::atomic<bool> stop{false};
    // Counts both kinds of wrong result. The threads just count, and the check is made after they
    // have ended.
    std::atomic<int> torn{0};
    std::thread writer([&] {
        for (int i = 0; i < 2000; ++i) property_set(kKey, (i % 2 ? longValue : shortValue).c_str());
        stop = true;
    });
    std::vector<std::thread> readers;
    for (int r = 0; r < 4; ++r) {
        readers.emplace_back([&, r] {
            // Each reader writes under a name of its own, so the number it reads back must be the
            // one it has just stored, whatever the others do meanwhile.
            const std::string own = "reader." + std::to_string(r);
            int n = 0;
            while (!stop) {
                char value[PROPERTY_VALUE_MAX];
                property_get(kKey, value, "");
                if (value != shortValue && value != longValue) ++torn;
                property_set(own.c_str(), std::to_string(++n).c_str());
                if (property_get_int32(own.c_str(), -1) != n) ++torn;
            }
        });
    }
    // The writer is joined first because it sets stop, which ends the readers' loops.
    writer.join();
    for (auto& t : readers) t.join();
    EXPECT_EQ(torn.load(), 0);
}

}  // namespace
