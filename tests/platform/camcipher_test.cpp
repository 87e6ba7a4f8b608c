/*
 * Drives CamCipher end to end against real files in a scratch directory: plain text is sealed, the
 * image is read back, damaged or given another key, and the opening is judged by its result, its
 * outputs and the error log. The fixture sets up a random key file and a fake device root and
 * names both in environment variables. Tests change the key file or the variables midway and
 * expect the next call to follow. Encrypt takes host paths while Decrypt takes device paths, so
 * one file is written as OnHost(path) and read back as path.
 */
#include <CamCipher.h>
#include <android/log.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "log_capture.h"
#include "temp_dir.h"

namespace {

using camsched_test::LogCapture;
using camsched_test::ReadFile;
using camsched_test::TempDir;
using camsched_test::WriteFile;
using Sit::CamCipher;

// Bytes a sealed image has beyond its plain text: 4 of magic, 1 of format version, 12 of nonce and
// 16 of tag, 33 together. The body starts at offset 17, and an empty plain text gives a 33-byte
// file.
constexpr size_t kOverhead = 4 + 1 + 12 + 16;
const char kDevicePath[] = "/odm/etc/camera/zrSched/camerapowerconfig.xml";

// Gives 64 lower-case digits, the spelling of a 32-byte key. The generator's range is a multiple
// of 16, so the remainder favours no digit.
std::string RandomHexKey(std::mt19937& rng) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (int i = 0; i < 64; ++i) hex += digits[rng() % 16];
    return hex;
}

std::string Upper(std::string s) {
    // The parameter is unsigned char because toupper is undefined for negative values other than
    // EOF, which a plain char could hold.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

// What one decryption left behind, copied out so that a test can look at it after the buffer is
// gone.
struct Decrypted {
    bool ok;
    // Kept apart from the length, because an empty plain text succeeds with length 0 and still
    // hands out a buffer.
    bool dataNull;
    unsigned int length;
    std::string bytes;
    bool terminated;  // a NUL byte follows the plain text
};

// The buffer comes from new[], so it goes back through delete[].
Decrypted Decrypt(const char* path, unsigned int initialLength = 12345) {
    std::unique_ptr<unsigned char> data;
    // Starts at a value that is not zero by default, so a length of 0 after a refusal must have
    // been written by the call itself.
    unsigned int length = initialLength;
    // Braced initialisers run from left to right, so the call has filled data and length before
    // the next members read them. With parentheses that order would not be guaranteed.
    Decrypted d{CamCipher::DoDecryptFile(path, data, &length), data == nullptr, length, "", false};
    if (data) {
        d.bytes.assign(reinterpret_cast<const char*>(data.get()), length);
        // Looks one byte past the reported length, which relies on a successful call allocating at
        // least length + 1 bytes.
        d.terminated = data.get()[length] == 0;
    }
    // The unique_ptr has to give up the pointer first, as its default deleter would use plain
    // delete. After a failed call this is delete[] on null, which does nothing.
    delete[] data.release();
    return d;
}

// Creates the folders on the way, as an installing tool would.
bool Encrypt(const std::string& path, const std::string& plain) {
    // A folder that can't be made isn't reported here; it shows up as a failed encryption on the
    // next step.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    return CamCipher::DoEncryptFile(path.c_str(), reinterpret_cast<const unsigned char*>(plain.data()),
                                    static_cast<unsigned int>(plain.size()));
}

// A scratch device root, a key file and the environment pointing at both.
class CamCipherTest : public ::testing::Test {
protected:
    void SetUp() override {
        // ASSERT stops the set-up here, and gtest then skips the test body, so no test runs with
        // paths built on an empty directory name.
        ASSERT_TRUE(dir.ok());
        keyHex = RandomHexKey(rng);
        keyPath = dir / "key.hex";
        ASSERT_TRUE(WriteFile(keyPath, keyHex + "\n"));
        // The root is just a name at this point. The folders below it appear when Encrypt or
        // WriteFile first needs them, so a test can also start with no device tree at all.
        root = dir / "root";
        // The last argument makes setenv replace a value inherited from the shell. setenv copies
        // the string, so later changes to the members don't reach the environment.
        setenv("CAMSCHED_KEY_FILE", keyPath.c_str(), 1);
        setenv("CAMSCHED_DEVICE_ROOT", root.c_str(), 1);
    }
    // The environment belongs to the whole process, so a value left here would point later tests
    // at a deleted directory.
    void TearDown() override {
        unsetenv("CAMSCHED_KEY_FILE");
        unsetenv("CAMSCHED_DEVICE_ROOT");
    }

    // Host path of a device path.
    std::string OnHost(const std::string& devicePath) const { return root + devicePath; }

    // The contract of a failed decryption: false, no buffer and a length of 0. It uses EXPECT, so
    // a loop goes on to its next case after a failure.
    void ExpectRefused(const Decrypted& d) const {
        EXPECT_FALSE(d.ok);
        EXPECT_TRUE(d.dataNull) << "no plain text may leave a failed call";
        EXPECT_EQ(d.length, 0u);
    }

    // True if one captured line has both the fragment and error priority. Earlier lines count too,
    // so a test that checks several cases clears the log before each one.
    bool Logged(const std::string& fragment) const {
        for (const auto& l : log.Lines("CamCipher"))
            if (l.text.find(fragment) != std::string::npos && l.priority == ANDROID_LOG_ERROR) return true;
        return false;
    }

    // Seeded from the system for each test, so keys and random plain texts differ from run to run.
    std::mt19937 rng{std::random_device{}()};
    TempDir dir;
    std::string keyHex;
    std::string keyPath;
    std::string root;
    LogCapture log;
};

TEST_F(CamCipherTest, RoundTripsPlainTextOfAnySize) {
    // Covers nothing at all, one byte, both sides of a 16-byte boundary, a page, and a little over
    // a mebibyte with an uneven tail.
    const size_t sizes[] = {0, 1, 15, 16, 17, 4096, (1u << 20) + 3};
    for (size_t size : sizes) {
        SCOPED_TRACE("size " + std::to_string(size));
        std::string plain(size, '\0');
        // Random bytes include NULs and values above 127, so a length taken from a terminator
        // instead of the count would show.
        for (auto& c : plain) c = static_cast<char>(rng());
        ASSERT_TRUE(Encrypt(OnHost(kDevicePath), plain));
        EXPECT_EQ(ReadFile(OnHost(kDevicePath)).size(), size + kOverhead);
        // Starts the length at 0 here, so for the larger sizes the right length can't be a
        // leftover.
        const Decrypted d = Decrypt(kDevicePath, 0);
        ASSERT_TRUE(d.ok);
        EXPECT_FALSE(d.dataNull);
        EXPECT_EQ(d.length, size);
        EXPECT_TRUE(d.bytes == plain);
        EXPECT_TRUE(d.terminated);
    }
    // Checked after all the sizes: success must log nothing under this tag.
    EXPECT_TRUE(log.Lines("CamCipher").empty());
}

TEST_F(CamCipherTest, SizeLimitHoldsBothWays) {
    // The limit counts plain text, so the largest sealed file is kOverhead bytes longer than
    // kMaxPlainLength.
    const std::string atLimit(CamCipher::kMaxPlainLength, 'x');
    ASSERT_TRUE(Encrypt(OnHost(kDevicePath), atLimit));
    const Decrypted d = Decrypt(kDevicePath);
    EXPECT_TRUE(d.ok);
    EXPECT_EQ(d.length, CamCipher::kMaxPlainLength);

    const std::string over = OnHost("/odm/over.bin");
    EXPECT_FALSE(Encrypt(over, atLimit + "x"));
    // The refusal must come before the target is created, or a half-made file would stay behind.
    EXPECT_FALSE(std::filesystem::exists(over));

    // A file one byte over the limit is turned away before anything is read.
    std::string image = ReadFile(OnHost(kDevicePath));
    // The image is now kMaxPlainLength + 33 + 1 bytes. The reason "too large" tells this refusal
    // from a failed tag check, which the extra byte would cause as well.
    image.push_back('\0');
    ASSERT_TRUE(WriteFile(over, image));
    ExpectRefused(Decrypt("/odm/over.bin"));
    EXPECT_TRUE(Logged("too large"));
}

TEST_F(CamCipherTest, EveryEncryptionUsesAFreshNonce) {
    const std::string plain = "<root>same text</root>";
    // These are plain host paths outside the device root, which is enough because this test
    // compares raw images and never decrypts.
    ASSERT_TRUE(Encrypt(dir / "a", plain));
    ASSERT_TRUE(Encrypt(dir / "b", plain));
    const std::string a = ReadFile(dir / "a");
    const std::string b = ReadFile(dir / "b");
    ASSERT_EQ(a.size(), b.size());
    // Bytes 0 to 4 are magic and version and must agree. Bytes 5 to 16 are the nonce, and from 17
    // on come body and tag. With key and text equal, the nonce alone can make those differ.
    EXPECT_EQ(a.substr(0, 5), b.substr(0, 5));
    EXPECT_NE(a.substr(5, 12), b.substr(5, 12));
    EXPECT_NE(a.substr(17), b.substr(17));
}

TEST_F(CamCipherTest, WrongKeyIsRefused) {
    ASSERT_TRUE(Encrypt(OnHost(kDevicePath), "<root/>"));
    // The image is left intact with a valid header, so the refusal has to come from the tag check
    // under the new key. It also shows that the key file is read again after a successful use.
    ASSERT_TRUE(WriteFile(keyPath, RandomHexKey(rng)));
    ExpectRefused(Decrypt(kDevicePath));
    EXPECT_TRUE(Logged("authentication failed"));
}

// The buffer calls read what the file calls write and the other way round,
// and a failed opening leaves no plain text behind.
TEST_F(CamCipherTest, BuffersShareTheFilesFormatAndKey) {
    const std::string plain = "<root>in memory</root>";
    // The caller provides the output: plain size + 33 bytes for sealing, and for opening the
    // sealed size less 33.
    std::vector<unsigned char> image(plain.size() + kOverhead);
    ASSERT_TRUE(CamCipher::DoEncryptBuffer("mem", reinterpret_cast<const unsigned char*>(plain.data()),
                                           static_cast<unsigned int>(plain.size()), image.data()));
    // Crosses from buffer to file: what was sealed in memory is opened through the file call. The
    // next block goes the other way.
    ASSERT_TRUE(WriteFile(OnHost(kDevicePath), std::string(image.begin(), image.end())));
    EXPECT_EQ(Decrypt(kDevicePath).bytes, plain);

    ASSERT_TRUE(Encrypt(OnHost(kDevicePath), plain));
    const std::string sealed = ReadFile(OnHost(kDevicePath));
    // Filled with a visible letter, so bytes the call didn't write would fail the comparison.
    std::vector<unsigned char> opened(plain.size(), 'x');
    ASSERT_TRUE(CamCipher::DoDecryptBuffer("mem", reinterpret_cast<const unsigned char*>(sealed.data()),
                                           static_cast<unsigned int>(sealed.size()), opened.data()));
    EXPECT_EQ(std::string(opened.begin(), opened.end()), plain);

    ASSERT_TRUE(WriteFile(keyPath, RandomHexKey(rng)));
    // Puts known non-zero bytes back, so the zeros expected below can't be left from the
    // successful opening.
    std::fill(opened.begin(), opened.end(), 'x');
    // The first argument is a label for the log, not a path: it turns up in front of the reason.
    EXPECT_FALSE(CamCipher::DoDecryptBuffer("named.xml", reinterpret_cast<const unsigned char*>(sealed.data()),
                                            static_cast<unsigned int>(sealed.size()), opened.data()));
    EXPECT_EQ(std::string(opened.begin(), opened.end()), std::string(plain.size(), '\0')) << "wiped on failure";
    EXPECT_TRUE(Logged("named.xml: authentication failed"));
    // One byte short of the smallest possible image, hence the 32 in the message.
    EXPECT_FALSE(CamCipher::DoDecryptBuffer("short", image.data(), kOverhead - 1, opened.data()));
    EXPECT_TRUE(Logged("short: truncated (32 bytes)"));
    EXPECT_FALSE(CamCipher::DoEncryptBuffer("nowhere", image.data(), 1, nullptr));
    // The length of 40 is above the 33-byte minimum, so it's the null input that gets refused and
    // not a short one.
    EXPECT_FALSE(CamCipher::DoDecryptBuffer("nowhere", nullptr, 40, opened.data()));
}

TEST_F(CamCipherTest, AnyAlteredByteIsRefused) {
    // 48 bytes of text give an 81-byte image, so the loops below try 162 altered files.
    const std::string plain(48, 'p');
    ASSERT_TRUE(Encrypt(OnHost(kDevicePath), plain));
    const std::string image = ReadFile(OnHost(kDevicePath));
    ASSERT_EQ(image.size(), plain.size() + kOverhead);
    // Header, nonce, body and tag alike: every offset, lowest and highest bit.
    for (size_t offset = 0; offset < image.size(); ++offset) {
        for (unsigned char bit : {0x01, 0x80}) {
            SCOPED_TRACE("offset " + std::to_string(offset) + " bit " + std::to_string(bit));
            // Each round starts from the intact image, so exactly one bit differs from a valid
            // file.
            std::string altered = image;
            altered[offset] = static_cast<char>(altered[offset] ^ bit);
            ASSERT_TRUE(WriteFile(OnHost("/odm/altered"), altered));
            ExpectRefused(Decrypt("/odm/altered"));
        }
    }
}

TEST_F(CamCipherTest, TruncatedOrExtendedFileIsRefused) {
    ASSERT_TRUE(Encrypt(OnHost(kDevicePath), std::string(40, 'p')));
    const std::string image = ReadFile(OnHost(kDevicePath));
    // Cuts fall inside the magic (3), before the version (4), after the header (5), one short of a
    // full nonce (16), after it (17) and one short of the minimum (32). From 33 on, the file is
    // long enough to hold all fields, so those three cuts must be caught by the tag.
    const size_t cuts[] = {0, 3, 4, 5, 16, 17, kOverhead - 1, kOverhead, image.size() - 16, image.size() - 1};
    for (size_t cut : cuts) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        ASSERT_TRUE(WriteFile(OnHost("/odm/cut"), image.substr(0, cut)));
        ExpectRefused(Decrypt("/odm/cut"));
    }
    // One byte more shifts what is taken as the last 16 bytes, so the tag no longer matches.
    ASSERT_TRUE(WriteFile(OnHost("/odm/cut"), image + "x"));
    ExpectRefused(Decrypt("/odm/cut"));
    EXPECT_TRUE(Logged("truncated"));
}

TEST_F(CamCipherTest, ForeignHeaderIsNamedInTheLog) {
    ASSERT_TRUE(Encrypt(OnHost(kDevicePath), "<root/>"));
    const std::string image = ReadFile(OnHost(kDevicePath));
    // Changes one header byte per case. Offsets 0 and 3 are the ends of the magic, and offset 4 is
    // the version, where both a higher number and zero are refused and named.
    const struct {
        size_t offset;
        char value;
        const char* reason;
    } cases[] = {
        {0, 'X', "bad magic"},
        {3, 'c', "bad magic"},
        {4, 2, "unsupported format version 2"},
        {4, 0, "unsupported format version 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        std::string altered = image;
        altered[c.offset] = c.value;
        ASSERT_TRUE(WriteFile(OnHost("/odm/foreign"), altered));
        // Two cases expect the same reason, so without clearing, the second could pass on the
        // first one's line.
        log.Clear();
        ExpectRefused(Decrypt("/odm/foreign"));
        EXPECT_TRUE(Logged(c.reason));
    }
}

TEST_F(CamCipherTest, MissingOrUnusableFileIsRefused) {
    // Nothing has been encrypted yet, so not even the root folder exists. The log names the
    // resolved host path, not the device path the caller passed.
    ExpectRefused(Decrypt(kDevicePath));
    EXPECT_TRUE(Logged("cannot open " + OnHost(kDevicePath)));
    // A directory can be opened for reading on Linux, so it needs a check of its own and gets its
    // own reason.
    std::filesystem::create_directories(OnHost("/odm/adir"));
    ExpectRefused(Decrypt("/odm/adir"));
    EXPECT_TRUE(Logged("is not a regular file"));
}

TEST_F(CamCipherTest, KeyFileMustHoldExactly64HexDigits) {
    const std::string plain = "<root/>";
    // Sealed once under the good key. Accepted key files must open this same image, which proves
    // that the digits were read correctly and not just tolerated.
    ASSERT_TRUE(Encrypt(OnHost(kDevicePath), plain));
    // The rule behind the table: 64 hex digits of either case from the first byte, then nothing
    // but white space. The last case keeps that rule but is 364 bytes long, so a size limit
    // applies as well.
    const struct {
        const char* name;
        std::string content;
        bool accepted;
    } cases[] = {
        {"bare digits", keyHex, true},
        {"newline", keyHex + "\n", true},
        {"upper case and trailing blanks", Upper(keyHex) + "\r\n \t\n", true},
        {"63 digits", keyHex.substr(0, 63), false},
        {"65 digits", keyHex + "0", false},
        {"non-hex digit", "g" + keyHex.substr(1), false},
        {"leading blank", " " + keyHex, false},
        {"leading newline", "\n" + keyHex, false},
        {"text after the line", keyHex + "\nmore", false},
        {"NUL after the digits", keyHex + std::string(1, '\0'), false},
        {"0x prefix", "0x" + keyHex.substr(2), false},
        {"empty", "", false},
        {"too long to be a key file", keyHex + std::string(300, ' '), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteFile(keyPath, c.content));
        log.Clear();
        const Decrypted d = Decrypt(kDevicePath);
        if (c.accepted) {
            EXPECT_TRUE(d.ok);
            EXPECT_EQ(d.bytes, plain);
        } else {
            ExpectRefused(d);
            EXPECT_TRUE(Logged("key file")) << "the reason names the key file";
            // Writes to another path, so the sealed image the later cases depend on stays as it
            // was.
            EXPECT_FALSE(Encrypt(dir / "other", plain)) << "encryption needs a good key as well";
        }
    }

    // Restores a good key first, so the refusals that follow can only come from the variable:
    // unset, then naming a file that isn't there.
    ASSERT_TRUE(WriteFile(keyPath, keyHex));
    unsetenv("CAMSCHED_KEY_FILE");
    ExpectRefused(Decrypt(kDevicePath));
    EXPECT_TRUE(Logged("CAMSCHED_KEY_FILE is not set"));
    setenv("CAMSCHED_KEY_FILE", (dir / "absent.hex").c_str(), 1);
    ExpectRefused(Decrypt(kDevicePath));
    EXPECT_FALSE(Encrypt(dir / "other", plain));
}

TEST_F(CamCipherTest, AbsolutePathsResolveUnderTheDeviceRoot) {
    ASSERT_TRUE(Encrypt(OnHost(kDevicePath), "<inside/>"));
    EXPECT_EQ(Decrypt(kDevicePath).bytes, "<inside/>");

    // Extra slashes at the end of the root must not change which file is reached.
    setenv("CAMSCHED_DEVICE_ROOT", (root + "//").c_str(), 1);
    EXPECT_EQ(Decrypt(kDevicePath).bytes, "<inside/>");

    // Unset or empty means the host's own root.
    const std::string hostPath = OnHost(kDevicePath);
    // The cast gives both list elements the type const char*; a bare nullptr would stop the
    // compiler from deducing the list's type.
    for (const char* value : {static_cast<const char*>(nullptr), ""}) {
        if (value)
            setenv("CAMSCHED_DEVICE_ROOT", value, 1);
        else
            unsetenv("CAMSCHED_DEVICE_ROOT");
        EXPECT_EQ(Decrypt(hostPath.c_str()).bytes, "<inside/>");
        // The device path now means that very path on the host. This expects the machine running
        // the test to have no such file.
        ExpectRefused(Decrypt(kDevicePath));
    }
}

TEST_F(CamCipherTest, DotDotCannotLeaveTheDeviceRoot) {
    // A real file just outside the root, so a refusal is not a missing file.
    ASSERT_TRUE(Encrypt(dir / "outside.xml", "<outside/>"));
    // The rule is about a ".." component anywhere, not about where the path ends up: "/odm/etc/.."
    // stays inside the root and is refused too. Relative paths and doubled slashes get no
    // exception.
    const char* refused[] = {"/../outside.xml",       "/odm/../../outside.xml", "/odm/etc/..", "..", "../outside.xml",
                             "odm/../../outside.xml", "/odm/..//../outside.xml"};
    for (const char* path : refused) {
        SCOPED_TRACE(path);
        log.Clear();
        ExpectRefused(Decrypt(path));
        // The reason matters as much as the refusal, since a path that merely led nowhere would be
        // refused with a different one.
        EXPECT_TRUE(Logged("must not contain \"..\""));
    }
    // Names that merely contain dots are ordinary names.
    for (const char* path : {"/odm/...", "/odm/a..b", "/odm/..x", "/odm/./x.."}) {
        SCOPED_TRACE(path);
        // Each file holds its own path as text, so opening the wrong one would be noticed.
        ASSERT_TRUE(Encrypt(OnHost(path), path));
        EXPECT_EQ(Decrypt(path).bytes, path);
    }
}

TEST_F(CamCipherTest, BadArgumentsAreRefusedSafely) {
    ASSERT_TRUE(Encrypt(OnHost(kDevicePath), "<root/>"));
    ExpectRefused(Decrypt(nullptr));
    ExpectRefused(Decrypt(""));

    std::unique_ptr<unsigned char> data;
    // With nowhere to store the length, the call must fail before it hands out a buffer.
    EXPECT_FALSE(CamCipher::DoDecryptFile(kDevicePath, data, nullptr));
    EXPECT_EQ(data, nullptr);

    // A buffer the caller still owns is neither replaced nor freed.
    std::unique_ptr<unsigned char> owned(new unsigned char(7));
    unsigned char* before = owned.get();
    unsigned int length = 3;
    EXPECT_FALSE(CamCipher::DoDecryptFile(kDevicePath, owned, &length));
    EXPECT_EQ(owned.get(), before);
    EXPECT_EQ(*owned, 7);

    EXPECT_FALSE(CamCipher::DoEncryptFile(nullptr, reinterpret_cast<const unsigned char*>("x"), 1));
    EXPECT_FALSE(CamCipher::DoEncryptFile("", reinterpret_cast<const unsigned char*>("x"), 1));
    // Null text is refused when a length is claimed but accepted with length 0, as a few lines
    // below. The refused call must not create the target.
    EXPECT_FALSE(CamCipher::DoEncryptFile((dir / "n").c_str(), nullptr, 5));
    EXPECT_FALSE(std::filesystem::exists(dir / "n"));
    // Calls DoEncryptFile directly, which makes no folders. It works because the Encrypt at the
    // top already created /odm under the root.
    ASSERT_TRUE(CamCipher::DoEncryptFile(OnHost("/odm/empty").c_str(), nullptr, 0));
    const Decrypted d = Decrypt("/odm/empty");
    EXPECT_TRUE(d.ok);
    EXPECT_EQ(d.length, 0u);
    EXPECT_FALSE(d.dataNull);

    // The counterpart to the Encrypt helper: without the parent folders the call fails and doesn't
    // create them.
    EXPECT_FALSE(
        CamCipher::DoEncryptFile((dir / "no/such/dir/file").c_str(), reinterpret_cast<const unsigned char*>("x"), 1));
}

TEST_F(CamCipherTest, EncryptionReplacesTheFileWholeAndLeavesNoScraps) {
    const std::string target = OnHost(kDevicePath);
    ASSERT_TRUE(Encrypt(target, "first"));
    ASSERT_TRUE(Encrypt(target, "second, longer"));
    EXPECT_EQ(Decrypt(kDevicePath).bytes, "second, longer");
    // Counts what is left in the folder after two encryptions. One entry means that no temporary
    // or backup file remains beside the target.
    size_t entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(target).parent_path())) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1u);
}

TEST_F(CamCipherTest, NoKeyMaterialReachesTheLog) {
    const std::string otherHex = RandomHexKey(rng);
    ASSERT_TRUE(Encrypt(OnHost(kDevicePath), "<root/>"));
    Decrypt(kDevicePath);
    // From here each call fails in its own way: wrong key, a stray letter, a 65th digit, an
    // encryption with that same bad key, and a bad first digit. Each key file still holds most of
    // a real key that a careless message could quote.
    ASSERT_TRUE(WriteFile(keyPath, otherHex));
    Decrypt(kDevicePath);  // wrong key
    ASSERT_TRUE(WriteFile(keyPath, keyHex + "z"));
    Decrypt(kDevicePath);  // a good key with junk after it
    ASSERT_TRUE(WriteFile(keyPath, keyHex + "0\n"));
    Decrypt(kDevicePath);
    Encrypt(dir / "x", "x");
    ASSERT_TRUE(WriteFile(keyPath, "zz" + keyHex.substr(2)));
    Decrypt(kDevicePath);

    const auto lines = log.Lines();
    // Makes sure there is something to search; with an empty log the loop below would pass without
    // checking anything.
    EXPECT_GE(lines.size(), 4u);
    for (const auto& l : lines) {
        const std::string raw = l.raw;
        for (const std::string& hex : {keyHex, otherHex}) {
            // Three 16-digit samples with gaps of 8 between them. A leaked run of 39 or more
            // digits contains at least one in full, for instance digits 1 to 39 hold the piece
            // from 24 to 39.
            for (const std::string& piece : {hex.substr(0, 16), hex.substr(24, 16), hex.substr(48, 16)}) {
                EXPECT_EQ(raw.find(piece), std::string::npos) << raw;
                EXPECT_EQ(raw.find(Upper(piece)), std::string::npos) << raw;
            }
        }
    }
}

}  // namespace
