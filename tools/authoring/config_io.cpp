/*
 * Carries configuration bytes between files, standard streams and a temporary device root where
 * the decryption library can work on them. DecryptImage shows the whole path: it creates a
 * TempDir, PrepareDeviceRoot fills it and sets the environment variables, and the library then
 * decrypts from there into a buffer copied to a Secret. Those variables and g_cipherLines are
 * process-wide state and outlast the call. Library failures have a reason text only if
 * CollectCipherLines was called first.
 */
#include "config_io.h"

#include <CamCipher.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "log_sink.h"
#include "schedVeloConfigFile.h"

namespace camsched_tools {

namespace {

std::string g_cipherLines;

std::string Errno() { return std::strerror(errno); }

// Children go first because rmdir needs an empty folder. lstat keeps a symbolic link from being
// followed: the link is unlinked and its target stays. Errors are ignored, so removal is best
// effort.
void RemoveTree(const std::string& path) {
    DIR* d = opendir(path.c_str());
    if (d) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            // NOLINTNEXTLINE(performance-inefficient-string-concatenation): one path per entry, not hot
            const std::string child = path + "/" + name;
            struct stat st;
            if (lstat(child.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                RemoveTree(child);
            else
                unlink(child.c_str());
        }
        closedir(d);
    }
    rmdir(path.c_str());
}

// Creates each prefix in turn: "/a/b" gives "/a" at pos 2 and "/a/b" at pos 4. Starting at 1 skips
// the root slash, and a folder that already exists is accepted.
bool MakeDirs(const std::string& path, std::string* why) {
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos != path.size() && path[pos] != '/') continue;
        const std::string part = path.substr(0, pos);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            *why = "cannot create " + part + ": " + Errno();
            return false;
        }
    }
    return true;
}

// write may take fewer bytes than asked: if 4 of 10 are taken, the next call sends 6 from data +
// 4. A length of 0 succeeds without writing.
bool WriteAll(int fd, const unsigned char* data, size_t length) {
    size_t done = 0;
    while (done < length) {
        const ssize_t n = write(fd, data + done, length - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// A random 256-bit key as 64 hex digits in a file only its owner can read.
bool WriteRandomKey(const std::string& path, std::string* why) {
    unsigned char key[32];
    size_t got = 0;
    while (got < sizeof key) {
        const ssize_t n = getrandom(key + got, sizeof key - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            *why = "no random key available: " + Errno();
            return false;
        }
        got += static_cast<size_t>(n);
    }
    char hex[65];
    // Byte i fills hex[2i] and hex[2i + 1]; its terminator is overwritten by the next byte, and
    // the last one lands in hex[64], which is not written to the file.
    for (size_t i = 0; i < sizeof key; ++i) std::snprintf(hex + 2 * i, 3, "%02x", key[i]);
    explicit_bzero(key, sizeof key);
    // O_EXCL makes an existing file an error, so the key never goes into a file created earlier
    // with other permissions.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    bool ok = fd >= 0 && WriteAll(fd, reinterpret_cast<const unsigned char*>(hex), 64);
    if (fd >= 0) ok = (close(fd) == 0) && ok;
    explicit_bzero(hex, sizeof hex);
    if (!ok) *why = "cannot write a temporary key file: " + Errno();
    return ok;
}

// "a.xml" gives ".", "/a.xml" gives "/", and "/x/a.xml" gives "/x".
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

Secret& Secret::operator=(Secret&& other) noexcept {
    if (this != &other) {
        // Moving over m_bytes would release the old block with its contents, so it is wiped first.
        Wipe();
        m_bytes = std::move(other.m_bytes);
    }
    return *this;
}

// data must not point into this object's own bytes, since they are zeroed before the copy.
void Secret::Assign(const unsigned char* data, size_t length) {
    Wipe();
    m_bytes.assign(data, data + length);
}

void Secret::Wipe() {
    // Covers the capacity, not just the size, because bytes past the end may remain from longer
    // contents. explicit_bzero is used because a plain memset before a free may be optimised away.
    if (m_bytes.capacity() != 0) explicit_bzero(m_bytes.data(), m_bytes.capacity());
    m_bytes.clear();
}

size_t MaxInputLength() { return size_t{Sit::CamCipher::kMaxPlainLength} + Sit::CamCipher::kSealedOverhead; }

std::string DisplayName(const std::string& path) { return path == "-" ? std::string("<stdin>") : path; }

bool ReadInput(const std::string& path, size_t max, Secret* data, std::string* why) {
    const bool fromStdin = path == "-";
    // O_NONBLOCK keeps the open from waiting on a FIFO without a writer; the fstat check below
    // then rejects it.
    const int fd = fromStdin ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        *why = "cannot open " + path + ": " + Errno();
        return false;
    }
    std::vector<unsigned char>& bytes = data->bytes();
    data->Wipe();
    if (!fromStdin) {
        struct stat st;
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            *why = path + " is not a regular file";
            close(fd);
            return false;
        }
        if (static_cast<unsigned long long>(st.st_size) > max) {
            *why = path + " is larger than " + std::to_string(max) + " bytes";
            close(fd);
            return false;
        }
        // Room for all of it up front: a grown vector would leave copies unwiped.
        bytes.reserve(static_cast<size_t>(st.st_size) + 1);
    } else {
        // Standard input has no size to ask for, so the largest accepted input is reserved at once
        // to avoid regrowth.
        bytes.reserve(max + 1);
    }
    unsigned char chunk[4096];
    bool ok = true;
    for (;;) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ok = false;
            *why = "cannot read " + DisplayName(path) + ": " + Errno();
            break;
        }
        if (n == 0) break;
        if (bytes.size() + static_cast<size_t>(n) > max) {
            ok = false;
            *why = DisplayName(path) + " is larger than " + std::to_string(max) + " bytes";
            break;
        }
        // Checked before the insert, which would otherwise reallocate. With st_size 5000 and a
        // capacity of 5001, a file grown to 6000 stops here on the second read.
        if (bytes.size() + static_cast<size_t>(n) > bytes.capacity()) {
            ok = false;  // the file grew while it was read
            *why = "cannot read " + DisplayName(path) + ": it changed while being read";
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    explicit_bzero(chunk, sizeof chunk);
    if (!fromStdin) close(fd);
    if (!ok) data->Wipe();
    return ok;
}

bool WriteOutput(const std::string& path, const unsigned char* data, size_t length, std::string* why) {
    if (path == "-") {
        // The flush makes a delayed write error show up here instead of after success was
        // reported.
        const bool ok = (length == 0 || std::fwrite(data, 1, length, stdout) == length) && std::fflush(stdout) == 0;
        if (!ok) *why = "cannot write standard output";
        return ok;
    }
    struct stat st;
    if (lstat(path.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) {
            *why = "refusing to write " + path + ": it is a symbolic link";
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            *why = "refusing to write " + path + ": it is not a regular file";
            return false;
        }
    }
    // Placed in the target's folder so that rename stays within one file system and replaces the
    // target in one step.
    std::string temp = FolderOf(path) + "/.camsched-config.XXXXXX";
    const int fd = mkostemp(&temp[0], O_CLOEXEC);  // mode 0600
    if (fd < 0) {
        *why = "cannot create a file beside " + path + ": " + Errno();
        return false;
    }
    // Synced before the rename, so the new name is not given to data still waiting to reach the
    // disk.
    bool ok = WriteAll(fd, data, length) && fsync(fd) == 0;
    const int savedErrno = errno;
    ok = (close(fd) == 0) && ok;
    if (ok && rename(temp.c_str(), path.c_str()) == 0) return true;
    // close may have changed errno, so an earlier write or sync error is restored; after a failed
    // rename errno is already the right one.
    errno = ok ? errno : savedErrno;
    *why = "cannot write " + path + ": " + Errno();
    unlink(temp.c_str());
    return false;
}

// Compares device and inode after following links, so a symbolic or hard link matches its target
// even though the paths differ.
bool SameFile(const std::string& a, const std::string& b) {
    if (a == "-" || b == "-") return false;
    struct stat sa, sb;
    if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool IsSealed(const unsigned char* data, size_t length) {
    return length >= sizeof Sit::CamCipher::kSealedMagic &&
           std::memcmp(data, Sit::CamCipher::kSealedMagic, sizeof Sit::CamCipher::kSealedMagic) == 0;
}

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/camsched-config.XXXXXX";
    // mkdtemp fills in the X's in place. On failure m_path stays empty, which ok() reports and the
    // destructor takes as nothing to remove.
    if (mkdtemp(&templ[0])) m_path = templ;
}

TempDir::~TempDir() {
    if (!m_path.empty()) RemoveTree(m_path);
}

// dir must outlive every library call that relies on this layout, as its destructor deletes the
// configuration and the key.
bool PrepareDeviceRoot(const TempDir& dir, const Secret& input, std::string* why) {
    const std::string config = dir.path() + ZrVeloSched::xmlConfigPath;
    if (!MakeDirs(FolderOf(config), why)) return false;
    setenv("CAMSCHED_DEVICE_ROOT", dir.path().c_str(), 1);
    if (IsSealed(input.data(), input.size())) return WriteOutput(config, input.data(), input.size(), why);

    const std::string key = dir.path() + "/config.key";
    if (!WriteRandomKey(key, why)) return false;
    // Set before DoEncryptFile, which takes no key argument. The sealed branch above returns
    // earlier and leaves the caller's key setting alone.
    setenv("CAMSCHED_KEY_FILE", key.c_str(), 1);
    if (input.size() > Sit::CamCipher::kMaxPlainLength) {
        *why = "the configuration is larger than the decryption library accepts";
        return false;
    }
    // Drops lines left from earlier calls, so the message below holds only this call's.
    TakeCipherLines();
    if (!Sit::CamCipher::DoEncryptFile(config.c_str(), input.data(), static_cast<unsigned int>(input.size()))) {
        *why = "cannot encrypt the configuration for the loader: " + TakeCipherLines();
        return false;
    }
    return true;
}

bool DecryptImage(const Secret& image, Secret* plain, std::string* why) {
    TempDir dir;
    if (!dir.ok()) {
        *why = "cannot create a temporary folder";
        return false;
    }
    if (!PrepareDeviceRoot(dir, image, why)) return false;
    TakeCipherLines();
    std::unique_ptr<unsigned char> data;
    unsigned int length = 0;
    if (!Sit::CamCipher::DoDecryptFile(ZrVeloSched::xmlConfigPath, data, &length)) {
        *why = TakeCipherLines();
        return false;
    }
    plain->Assign(data.get(), length);
    explicit_bzero(data.get(), length);
    // The unique_ptr would free with plain delete, so the array is released from it and freed with
    // delete[].
    delete[] data.release();
    return true;
}

std::string InUserTerms(std::string text, const std::string& file) {
    const std::string device = ZrVeloSched::xmlConfigPath;
    // The search resumes after the inserted name, so a file name that itself contains the device
    // path is not replaced again without end.
    for (size_t at = text.find(device); at != std::string::npos; at = text.find(device, at + file.size()))
        text.replace(at, device.size(), file);
    return text;
}

void CollectCipherLines() {
    SetLogHandler([](int, const std::string& tag, const std::string& msg) {
        if (tag != "CamCipher") return;
        // Keeps what follows the "function<line>: " prefix, or the whole message when there is
        // none.
        const size_t cut = msg.find(">: ");
        if (!g_cipherLines.empty()) g_cipherLines += "; ";
        g_cipherLines += cut == std::string::npos ? msg : msg.substr(cut + 3);
    });
}

std::string TakeCipherLines() {
    std::string s;
    s.swap(g_cipherLines);
    return s;
}

}  // namespace camsched_tools
