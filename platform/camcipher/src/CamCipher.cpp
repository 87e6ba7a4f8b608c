// AES-256-GCM sealed files (layout in docs/cipher-format.md). The key is read
// from its file on every call and wiped as soon as the call is done with it.

#pragma GCC visibility push(default)
#include <CamCipher.h>
#pragma GCC visibility pop

#include <android/log.h>
#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace Sit {
namespace {

// Seals and opens files or memory buffers with AES-256-GCM, holding each image whole in memory.
// The file calls prepare paths and buffers, then share OpenChecked and SealChecked with the buffer
// calls, so both routes keep the same limits, key source and format. Those two check the length
// first, then load the key, then run the cipher. The path, key and cipher helpers return false
// with a reason string, and their callers write the log line. Nothing is cached between calls: a
// changed environment variable or key file takes effect on the next one.
const char kTag[] = "CamCipher";
const char kKeyFileVariable[] = "CAMSCHED_KEY_FILE";
const char kDeviceRootVariable[] = "CAMSCHED_DEVICE_ROOT";

// A reference to the array, not a pointer, so that sizeof below yields 4 rather than the size of a
// pointer.
const unsigned char (&kMagic)[4] = Sit::CamCipher::kSealedMagic;
const unsigned char kVersion = 1;
constexpr size_t kMagicLength = sizeof kMagic;
constexpr size_t kNonceLength = 12;
constexpr size_t kTagLength = 16;
// An image is magic, version byte, nonce, encrypted body, tag. The header is 4 + 1 + 12 = 17
// bytes, and the 16-byte tag brings the overhead to 33.
constexpr size_t kHeaderLength = kMagicLength + 1 + kNonceLength;
constexpr size_t kOverhead = kHeaderLength + kTagLength;
static_assert(kOverhead == Sit::CamCipher::kSealedOverhead, "the header states the format's overhead");
constexpr size_t kKeyLength = 32;
constexpr size_t kKeyHexLength = 2 * kKeyLength;
// 64 digits and a line ending fit easily; anything far larger is not a key file.
constexpr size_t kMaxKeyFileLength = 256;

#define CIPHER_LOG(fmt, ...) \
    __android_log_print(ANDROID_LOG_ERROR, kTag, "%s<%d>: " fmt, __func__, __LINE__, ##__VA_ARGS__)

// strerror_r is the XSI or the GNU one depending on the C library.
[[maybe_unused]] const char* PickError(int rc, const char* buffer) { return rc == 0 ? buffer : "unknown error"; }
// Overload resolution on strerror_r's return type picks the right one: int selects the version
// above, a char pointer this one. The GNU call may return a fixed string and leave the buffer
// unused, so its result is what counts.
[[maybe_unused]] const char* PickError(const char* text, const char*) { return text; }

std::string ErrnoText(int error) {
    char buffer[128] = {0};
    return PickError(strerror_r(error, buffer, sizeof buffer), buffer);
}

// Holds the raw key for one operation. The destructor wipes it on every return path, and copying
// is deleted so that no second copy escapes the wipe. The bytes are uninitialised until LoadKey
// succeeds.
struct Key {
    unsigned char bytes[kKeyLength];
    Key() = default;
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    ~Key() { OPENSSL_cleanse(bytes, sizeof bytes); }
};

// Frees the cipher context on every exit. Creation can fail and leave ctx null, so Open and Seal
// test it before use; freeing null is harmless.
struct CipherContext {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    CipherContext() = default;
    CipherContext(const CipherContext&) = delete;
    CipherContext& operator=(const CipherContext&) = delete;
    ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
};

// Owns one descriptor, with -1 meaning none. OpenRegular assigns fd directly, so it must be given
// an empty Fd or the earlier descriptor would leak.
struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd >= 0) close(fd);
    }
};

// Value of one hex digit in either case, or -1 for any other byte: 'b' and 'B' both give 11.
int HexDigit(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Opens a regular file for reading. O_NONBLOCK keeps a FIFO from hanging the
// caller before fstat can turn it away.
bool OpenRegular(const std::string& path, Fd& file, struct stat& st, std::string& why) {
    file.fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (file.fd < 0) {
        // Copied at once, because building the message may allocate and change errno.
        const int error = errno;
        why = "cannot open " + path + ": " + ErrnoText(error);
        return false;
    }
    // Asks the open descriptor, not the path, so the file that was checked is the file that gets
    // read even if the path is replaced in between.
    if (fstat(file.fd, &st) != 0) {
        const int error = errno;
        why = "cannot stat " + path + ": " + ErrnoText(error);
        return false;
    }
    // The callers size their reads from st_size, which is the content length only for a regular
    // file.
    if (!S_ISREG(st.st_mode)) {
        why = path + " is not a regular file";
        return false;
    }
    return true;
}

// The stand-in keeps its own file helpers: it builds alone, as the device
// library it stands for does. Reads exactly length bytes; a file that shrank
// meanwhile reads as truncated.
bool ReadAll(int fd, unsigned char* out, size_t length) {
    size_t done = 0;
    while (done < length) {
        const ssize_t got = read(fd, out + done, length - done);
        if (got < 0 && errno == EINTR) continue;
        // Zero means end of file before length bytes arrived, which counts as failure. A length of
        // 0 never enters the loop and succeeds.
        if (got <= 0) return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

// Loops because write may accept only part of the data; an interrupted call is repeated from the
// same position.
bool WriteAll(int fd, const unsigned char* data, size_t length) {
    size_t done = 0;
    while (done < length) {
        const ssize_t put = write(fd, data + done, length - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += static_cast<size_t>(put);
    }
    return true;
}

// Never says anything about the file's content: it is the key.
bool LoadKey(Key& key, std::string& why) {
    const char* path = std::getenv(kKeyFileVariable);
    if (path == nullptr || *path == '\0') {
        why = std::string("no key file: ") + kKeyFileVariable + " is not set";
        return false;
    }
    Fd file(-1);
    struct stat st;
    if (!OpenRegular(path, file, st, why)) {
        why = "key file: " + why;
        return false;
    }
    // Must come before the read: text has a fixed 256 bytes, and st_size decides how many are
    // written into it.
    if (st.st_size > static_cast<off_t>(kMaxKeyFileLength)) {
        why = std::string("key file ") + path + " is too large to hold a key";
        return false;
    }
    unsigned char text[kMaxKeyFileLength];
    const size_t length = static_cast<size_t>(st.st_size);
    // When the read fails or the file is under 64 bytes, ok is false and both loops are skipped,
    // so unread parts of text are never examined.
    bool ok = ReadAll(file.fd, text, length) && length >= kKeyHexLength;
    for (size_t i = 0; ok && i < kKeyLength; ++i) {
        const int high = HexDigit(text[2 * i]);
        const int low = HexDigit(text[2 * i + 1]);
        ok = high >= 0 && low >= 0;
        // Two digits make one byte, high half first: "3f" gives 3 << 4 | 15 = 63.
        if (ok) key.bytes[i] = static_cast<unsigned char>(high << 4 | low);
    }
    // Only blanks and line endings may follow the 64 digits, so a 65th digit fails the load.
    for (size_t i = kKeyHexLength; ok && i < length; ++i)
        ok = text[i] == '\n' || text[i] == '\r' || text[i] == ' ' || text[i] == '\t';
    // The hex text is as secret as the key, so it is wiped on success and failure alike.
    OPENSSL_cleanse(text, sizeof text);
    if (!ok) {
        // A bad digit may turn up after some key bytes were already stored.
        OPENSSL_cleanse(key.bytes, sizeof key.bytes);
        why = std::string("key file ") + path + " does not hold exactly 64 hex digits";
    }
    return ok;
}

// Device paths are absolute and live under the device root; ".." is refused
// so that no path can climb out of it.
bool ResolvePath(const char* path, std::string& resolved, std::string& why) {
    if (path == nullptr || *path == '\0') {
        why = "no path";
        return false;
    }
    // Walks the path one component at a time, so only a whole ".." is refused: "a/../b" fails,
    // while "a..b" passes. Doubled slashes give empty components and are skipped.
    for (const char* p = path; *p != '\0';) {
        const char* end = std::strchr(p, '/');
        const size_t length = end ? static_cast<size_t>(end - p) : std::strlen(p);
        if (length == 2 && p[0] == '.' && p[1] == '.') {
            why = "path must not contain \"..\"";
            return false;
        }
        p += length;
        if (*p == '/') ++p;
    }
    // A relative path gets no root prefix and is opened from the working directory.
    if (path[0] != '/') {
        resolved = path;
        return true;
    }
    const char* root = std::getenv(kDeviceRootVariable);
    // Trailing slashes are dropped because path brings its own: root "/data/" with "/etc/x" gives
    // "/data/etc/x". Root "/" becomes empty and leaves the path unchanged.
    std::string prefix = (root != nullptr && *root != '\0') ? root : "/";
    while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
    resolved = prefix + path;
    return true;
}

// Decrypts a whole image (at least kOverhead bytes) into out (room for its
// plain text). On false out may hold partial plain text: the caller wipes it.
bool Open(const unsigned char* image, size_t length, const Key& key, unsigned char* out, std::string& why) {
    if (std::memcmp(image, kMagic, kMagicLength) != 0) {
        why = "not a sealed file (bad magic)";
        return false;
    }
    if (image[kMagicLength] != kVersion) {
        why = "unsupported format version " + std::to_string(image[kMagicLength]);
        return false;
    }
    const unsigned char* nonce = image + kMagicLength + 1;
    const unsigned char* body = image + kHeaderLength;
    // The callers' length limits keep this from wrapping and let it fit an int. For a 100-byte
    // image the body is 67 bytes at offset 17 and the tag starts at 84.
    const int bodyLength = static_cast<int>(length - kOverhead);
    const unsigned char* tag = body + bodyLength;

    CipherContext c;
    int outLength = 0;
    int finalLength = 0;
    // The order matters. The cipher is chosen without a key so that the nonce length can be set
    // before the nonce is given. The update with null output feeds in the header as authenticated
    // data, so a change to magic, version or nonce also fails the tag check. The expected tag must
    // be set before the final call.
    const bool ok = c.ctx != nullptr && EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
                    EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceLength, nullptr) == 1 &&
                    EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, key.bytes, nonce) == 1 &&
                    EVP_DecryptUpdate(c.ctx, nullptr, &outLength, image, kHeaderLength) == 1 &&
                    EVP_DecryptUpdate(c.ctx, out, &outLength, body, bodyLength) == 1 &&
                    EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagLength, const_cast<unsigned char*>(tag)) == 1;
    if (!ok) {
        why = "cipher setup failed";
        return false;
    }
    // The tag is compared here. Until this succeeds the bytes in out are unverified and must not
    // be used.
    if (EVP_DecryptFinal_ex(c.ctx, out + outLength, &finalLength) != 1) {
        why = "authentication failed (wrong key, or the file was altered or truncated)";
        return false;
    }
    return true;
}

// Seals length bytes into image (room for length + kOverhead) under key.
bool Seal(const unsigned char* data, unsigned int length, const Key& key, unsigned char* image, std::string& why) {
    std::memcpy(image, kMagic, kMagicLength);
    image[kMagicLength] = kVersion;
    unsigned char* nonce = image + kMagicLength + 1;
    unsigned char* body = image + kHeaderLength;
    // Each seal needs a fresh nonce, since repeating one under the same key breaks GCM. It is
    // written into the header before the header is authenticated, and Open reads it back from
    // there.
    if (RAND_bytes(nonce, kNonceLength) != 1) {
        why = "no random nonce available";
        return false;
    }
    // An empty plain text still needs a valid input pointer for the update.
    static const unsigned char kNothing = 0;
    const unsigned char* input = length ? data : &kNothing;

    CipherContext c;
    int outLength = 0;
    int finalLength = 0;
    // Mirrors the sequence in Open. The tag exists only after the final call, and is stored right
    // behind the body, which GCM keeps as long as the plain text.
    const bool ok = c.ctx != nullptr && EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
                    EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceLength, nullptr) == 1 &&
                    EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, key.bytes, nonce) == 1 &&
                    EVP_EncryptUpdate(c.ctx, nullptr, &outLength, image, kHeaderLength) == 1 &&
                    EVP_EncryptUpdate(c.ctx, body, &outLength, input, static_cast<int>(length)) == 1 &&
                    EVP_EncryptFinal_ex(c.ctx, body + outLength, &finalLength) == 1 &&
                    EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagLength, body + length) == 1;
    if (!ok) why = "encryption failed";
    return ok;
}

// What every decryption checks, with its log lines; plain is wiped on failure.
bool OpenChecked(const char* shown, const unsigned char* image, size_t length, unsigned char* plain) {
    // Has to come first: Open reads the header and subtracts the overhead without checking, and a
    // shorter length would wrap to a huge one.
    if (length < kOverhead) {
        CIPHER_LOG("%s: truncated (%zu bytes)", shown, length);
        return false;
    }
    if (length > kOverhead + CamCipher::kMaxPlainLength) {
        CIPHER_LOG("%s: too large (%zu bytes)", shown, length);
        return false;
    }
    std::string why;
    Key key;
    if (!LoadKey(key, why)) {
        CIPHER_LOG("%s: %s", shown, why.c_str());
        return false;
    }
    if (!Open(image, length, key, plain, why)) {
        // Decryption writes plain text before the tag is checked, so the whole output area is
        // wiped. The earlier failures return with plain untouched.
        OPENSSL_cleanse(plain, length - kOverhead);
        CIPHER_LOG("%s: %s", shown, why.c_str());
        return false;
    }
    return true;
}

// What every encryption checks, with its log lines.
bool SealChecked(const char* shown, const unsigned char* data, unsigned int length, unsigned char* image) {
    if (data == nullptr && length != 0) {
        CIPHER_LOG("%s: no data", shown);
        return false;
    }
    if (length > CamCipher::kMaxPlainLength) {
        CIPHER_LOG("%s: %u bytes is over the limit of %u", shown, length, CamCipher::kMaxPlainLength);
        return false;
    }
    std::string why;
    Key key;
    // Short-circuiting keeps Seal from running with a key that was not loaded.
    if (!LoadKey(key, why) || !Seal(data, length, key, image, why)) {
        CIPHER_LOG("%s: %s", shown, why.c_str());
        return false;
    }
    return true;
}

}  // namespace

bool CamCipher::DoDecryptFile(const char* path, std::unique_ptr<unsigned char>& data, unsigned int* length) {
    const char* shown = path ? path : "(null)";
    if (length == nullptr) {
        CIPHER_LOG("%s: no length to report into", shown);
        return false;
    }
    // What it owns was not made here and may need another kind of delete.
    if (data) {
        CIPHER_LOG("%s: buffer owner must be empty", shown);
        return false;
    }
    *length = 0;

    std::string why;
    std::string resolved;
    if (!ResolvePath(path, resolved, why)) {
        CIPHER_LOG("%s: %s", shown, why.c_str());
        return false;
    }
    Fd file(-1);
    struct stat st;
    if (!OpenRegular(resolved, file, st, why)) {
        CIPHER_LOG("%s: %s", shown, why.c_str());
        return false;
    }
    if (st.st_size < static_cast<off_t>(kOverhead)) {
        CIPHER_LOG("%s: truncated (%lld bytes)", shown, static_cast<long long>(st.st_size));
        return false;
    }
    // Checked before the vector is made, so an oversized file cannot dictate the allocation.
    if (st.st_size > static_cast<off_t>(kOverhead + kMaxPlainLength)) {
        CIPHER_LOG("%s: too large (%lld bytes)", shown, static_cast<long long>(st.st_size));
        return false;
    }
    std::vector<unsigned char> image(static_cast<size_t>(st.st_size));
    if (!ReadAll(file.fd, image.data(), image.size())) {
        CIPHER_LOG("%s: read failed or file shrank", shown);
        return false;
    }

    const size_t plainLength = image.size() - kOverhead;
    // The extra byte holds the NUL, which *length does not count. An image of exactly 33 bytes
    // yields an empty text and a one-byte buffer.
    unsigned char* plain = new (std::nothrow) unsigned char[plainLength + 1];
    if (plain == nullptr) {
        CIPHER_LOG("%s: out of memory", shown);
        return false;
    }
    if (!OpenChecked(shown, image.data(), image.size(), plain)) {
        delete[] plain;
        return false;
    }
    plain[plainLength] = '\0';
    // Ownership passes to the caller only after authentication, so data stays empty on every
    // failure above.
    data.reset(plain);
    *length = static_cast<unsigned int>(plainLength);
    return true;
}

bool CamCipher::DoEncryptFile(const char* path, const unsigned char* data, unsigned int length) {
    const char* shown = path ? path : "(null)";
    if (path == nullptr || *path == '\0') {
        CIPHER_LOG("no path");
        return false;
    }
    // Checked before the image is made: a length over the limit must not size it.
    if (length > kMaxPlainLength) {
        CIPHER_LOG("%s: %u bytes is over the limit of %u", shown, length, kMaxPlainLength);
        return false;
    }
    // SealChecked repeats the length check for the buffer route and also refuses null data with a
    // nonzero length.
    std::vector<unsigned char> image(kOverhead + length);
    if (!SealChecked(shown, data, length, image.data())) return false;

    // Written beside the target and renamed over it, so a reader never sees
    // half a file.
    std::string temp = std::string(path) + ".XXXXXX";
    // mkostemp replaces the X's in place, so temp then holds the real name for the rename and
    // unlink below. Being in the target's directory keeps the rename within one file system.
    Fd out(mkostemp(&temp[0], O_CLOEXEC));
    if (out.fd < 0) {
        const int error = errno;
        CIPHER_LOG("%s: cannot create %s: %s", shown, temp.c_str(), ErrnoText(error).c_str());
        return false;
    }
    // mkostemp creates the file readable by its owner only; 0644 lets other users read the sealed
    // result.
    const bool written = WriteAll(out.fd, image.data(), image.size()) && fchmod(out.fd, 0644) == 0;
    // Saved because the close that follows may overwrite errno.
    const int writeError = errno;
    // Closed by hand before the rename, since close can still report a write error. Setting fd to
    // -1 then stops the destructor from closing a number that may have been reused.
    const int closed = close(out.fd);
    out.fd = -1;
    // The rename runs only after a full write and a good close; on any failure the old target
    // stays as it was and the temporary file is removed.
    if (!written || closed != 0 || rename(temp.c_str(), path) != 0) {
        const int error = !written ? writeError : errno;
        unlink(temp.c_str());
        CIPHER_LOG("%s: cannot write: %s", shown, ErrnoText(error).c_str());
        return false;
    }
    return true;
}

bool CamCipher::DoEncryptBuffer(const char* name, const unsigned char* data, unsigned int length,
                                unsigned char* image) {
    const char* shown = name ? name : "(null)";
    if (image == nullptr) {
        CIPHER_LOG("%s: nowhere to seal into", shown);
        return false;
    }
    return SealChecked(shown, data, length, image);
}

bool CamCipher::DoDecryptBuffer(const char* name, const unsigned char* image, unsigned int length,
                                unsigned char* plain) {
    const char* shown = name ? name : "(null)";
    // Plain may be null when there is nothing to write: 33 bytes hold an empty text, and
    // OpenChecked refuses anything shorter.
    if (image == nullptr || (plain == nullptr && length > kOverhead)) {
        CIPHER_LOG("%s: no image, or nowhere to open it into", shown);
        return false;
    }
    return OpenChecked(shown, image, length, plain);
}

}  // namespace Sit
