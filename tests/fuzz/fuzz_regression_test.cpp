// Inputs that found faults in the fuzz targets, replayed through the
// targets' own checks: one test per find, named for what the input holds.
// A target that finds a fault aborts, which fails the test. The committed
// corpora run here as well, so they keep passing between fuzzing runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <dirent.h>

extern "C" int CamschedFuzzCopyFill(const uint8_t* data, size_t size);
extern "C" int CamschedFuzzConfigLoader(const uint8_t* data, size_t size);
extern "C" int CamschedFuzzConfigLoaderInitialize(int* argc, char*** argv);
#if CAMSCHED_FUZZ_FORMAT
extern "C" int CamschedFuzzFormat(const uint8_t* data, size_t size);
#endif
#if CAMSCHED_FUZZ_FIELD_LOG
extern "C" int CamschedFuzzFieldLog(const uint8_t* data, size_t size);
#endif

namespace {

using Entry = int (*)(const uint8_t*, size_t);

const std::string kFuzzDir = CAMSCHED_FUZZ_DIR;

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << "cannot read " << path;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs one input and hands the target a copy of exactly its bytes, so a
// read past the end shows under AddressSanitizer.
void Run(Entry entry, const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> copy(bytes);
    entry(copy.empty() ? nullptr : copy.data(), copy.size());
}

// Unused where no target has a named find yet (the format target is x86-64 only).
[[maybe_unused]] void Replay(Entry entry, const std::string& target, const std::string& name) {
    const std::string path = kFuzzDir + "/regressions/" + target + "/" + name;
    const std::vector<uint8_t> bytes = ReadFile(path);
    ASSERT_FALSE(bytes.empty()) << path;
    Run(entry, bytes);
}

void ReplayCorpus(Entry entry, const std::string& target) {
    const std::string dir = kFuzzDir + "/corpus/" + target;
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    ASSERT_NE(d, nullptr) << dir;
    while (const dirent* e = readdir(d)) {
        if (e->d_name[0] != '.') names.emplace_back(e->d_name);
    }
    closedir(d);
    ASSERT_FALSE(names.empty()) << dir;
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        Run(entry, ReadFile(dir + "/" + name));
    }
}

#if CAMSCHED_FUZZ_FORMAT
// Found by the format target before its raw mode read a byte choosing the
// argument text; the files are re-encoded with that byte so each still
// decodes to the format and size that found its fault (with the convertible
// text). The corpus copies (found-*) no longer do.
TEST(FormatFuzzFind, WidthDigitsEndTheFormat) {
    Replay(CamschedFuzzFormat, "fuzz_format", "width-digits-end-the-format");
}
TEST(FormatFuzzFind, IntegerLengthIEndsTheFormat) {
    Replay(CamschedFuzzFormat, "fuzz_format", "i-length-ends-the-format");
}
TEST(FormatFuzzFind, DoubledIntegerLengthIEndsTheFormat) {
    Replay(CamschedFuzzFormat, "fuzz_format", "doubled-i-length-ends-the-format");
}
TEST(FormatFuzzFind, DoubledIntegerLengthIBeforeHighByte) {
    Replay(CamschedFuzzFormat, "fuzz_format", "doubled-i-length-before-high-byte");
}
TEST(FormatFuzzFind, LongDoubleFromRawArguments) {
    Replay(CamschedFuzzFormat, "fuzz_format", "long-double-from-raw-arguments");
}
TEST(FormatFuzzFind, CapitalLBeforeHighByte) {
    Replay(CamschedFuzzFormat, "fuzz_format", "capital-l-before-high-byte");
}
TEST(FormatFuzzFind, TextIntoOneByteDestination) {
    Replay(CamschedFuzzFormat, "fuzz_format", "text-into-one-byte-destination");
}
TEST(FormatFuzzFind, HashFlagAfterWidthDigits) {
    Replay(CamschedFuzzFormat, "fuzz_format", "hash-flag-after-width-digits");
}
TEST(FormatFuzzFind, HighBytesWithoutConversions) {
    Replay(CamschedFuzzFormat, "fuzz_format", "high-bytes-without-conversions");
}
TEST(FormatFuzzFind, StarPrecisionFloatsIntoShortDestination) {
    Replay(CamschedFuzzFormat, "fuzz_format", "star-precision-floats-into-short-destination");
}
TEST(FormatFuzzFind, PaddedWideStringsCutByCount) {
    Replay(CamschedFuzzFormat, "fuzz_format", "padded-wide-strings-cut-by-count");
}

// "%357f" into room for it: a field exactly as wide as the engine's default
// floating-point buffer left no room for the NUL and printed nothing.
TEST(FormatFuzzFind, FloatFieldAsWideAsTheDefaultBuffer) {
    Replay(CamschedFuzzFormat, "fuzz_format", "float-field-as-wide-as-default-buffer");
}

TEST(FuzzCorpus, Format) { ReplayCorpus(CamschedFuzzFormat, "fuzz_format"); }
#endif

TEST(FuzzCorpus, CopyFill) { ReplayCorpus(CamschedFuzzCopyFill, "fuzz_copy_fill"); }

#if CAMSCHED_FUZZ_FIELD_LOG
// A long-format log whose mutated date ran its session past the week a
// scenario's clock holds: the desk replay wrote an 'at' line no scenario reads.
TEST(FieldLogFuzzFind, SessionLongerThanAScenarioClock) {
    Replay(CamschedFuzzFieldLog, "fuzz_field_log", "session-longer-than-a-scenario-clock");
}

// A garbled line read as a request's scene gave a name with spaces in it: the
// desk replay wrote an 'expect applied' line no scenario reads.
TEST(FieldLogFuzzFind, AppliedSceneNameOfSeveralWords) {
    Replay(CamschedFuzzFieldLog, "fuzz_field_log", "applied-scene-name-of-several-words");
}

// An epoch time centuries after the one before: the timeline drew a tick
// every hour of the span, millions of them.
TEST(FieldLogFuzzFind, ClockJumpOfCenturies) {
    Replay(CamschedFuzzFieldLog, "fuzz_field_log", "clock-jump-of-centuries");
}

TEST(FuzzCorpus, FieldLog) { ReplayCorpus(CamschedFuzzFieldLog, "fuzz_field_log"); }
#endif

TEST(FuzzCorpus, ConfigLoader) {
    CamschedFuzzConfigLoaderInitialize(nullptr, nullptr);
    ReplayCorpus(CamschedFuzzConfigLoader, "fuzz_config_loader");
}

}  // namespace
