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

#include "log_sink.h"

namespace camsched_tools {

const char kDeviceConfigPath[] = "/odm/etc/camera/zrSched/camerapowerconfig.xml";

namespace {

// The first bytes of the decryption library's file format.
const unsigned char kSealedMagic[4] = {'C', 'S', 'V', 'C'};

std::string g_cipherLines;

std::string Errno() { return std::strerror(errno); }

void RemoveTree(const std::string& path) {
    DIR* d = opendir(path.c_str());
    if (d) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name == "." || name == "..") continue;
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
    for (size_t i = 0; i < sizeof key; ++i) std::snprintf(hex + 2 * i, 3, "%02x", key[i]);
    std::memset(key, 0, sizeof key);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    bool ok = fd >= 0 && write(fd, hex, 64) == 64;
    if (fd >= 0) ok = (close(fd) == 0) && ok;
    std::memset(hex, 0, sizeof hex);
    if (!ok) *why = "cannot write a temporary key file: " + Errno();
    return ok;
}

}  // namespace

bool ReadFile(const std::string& path, size_t max, std::vector<unsigned char>* data, std::string* why) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        *why = "cannot open " + path + ": " + Errno();
        return false;
    }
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
    data->assign(static_cast<size_t>(st.st_size), 0);
    size_t done = 0;
    while (done < data->size()) {
        const ssize_t n = read(fd, data->data() + done, data->size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    close(fd);
    if (done != data->size()) {
        *why = "cannot read " + path;
        return false;
    }
    return true;
}

bool WriteFile(const std::string& path, const std::vector<unsigned char>& data, std::string* why) {
    const bool toStdout = path == "-";
    FILE* f = toStdout ? stdout : std::fopen(path.c_str(), "wbe");
    if (!f) {
        *why = "cannot create " + path + ": " + Errno();
        return false;
    }
    bool ok = data.empty() || std::fwrite(data.data(), 1, data.size(), f) == data.size();
    ok = (toStdout ? std::fflush(f) == 0 : std::fclose(f) == 0) && ok;
    if (!ok) *why = "cannot write " + (toStdout ? std::string("standard output") : path);
    return ok;
}

bool IsSealed(const std::vector<unsigned char>& data) {
    return data.size() >= sizeof kSealedMagic && std::memcmp(data.data(), kSealedMagic, sizeof kSealedMagic) == 0;
}

bool AbsolutePath(const std::string& path, std::string* out, std::string* why) {
    char* real = realpath(path.c_str(), nullptr);
    if (!real) {
        *why = "cannot find " + path + ": " + Errno();
        return false;
    }
    *out = real;
    std::free(real);
    return true;
}

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/camsched-config.XXXXXX";
    if (mkdtemp(&templ[0])) m_path = templ;
}

TempDir::~TempDir() {
    if (!m_path.empty()) RemoveTree(m_path);
}

bool PrepareDeviceRoot(const TempDir& dir, const std::vector<unsigned char>& input, std::string* why) {
    const std::string config = dir.path() + kDeviceConfigPath;
    if (!MakeDirs(config.substr(0, config.find_last_of('/')), why)) return false;
    if (IsSealed(input)) return WriteFile(config, input, why);

    const std::string key = dir.path() + "/config.key";
    if (!WriteRandomKey(key, why)) return false;
    setenv("CAMSCHED_KEY_FILE", key.c_str(), 1);
    if (input.size() > Sit::CamCipher::kMaxPlainLength) {
        *why = "the configuration is larger than the decryption library accepts";
        return false;
    }
    TakeCipherLines();
    if (!Sit::CamCipher::DoEncryptFile(config.c_str(), input.data(), static_cast<unsigned int>(input.size()))) {
        *why = "cannot encrypt the configuration for the loader: " + TakeCipherLines();
        return false;
    }
    return true;
}

void CollectCipherLines() {
    SetLogHandler([](int, const std::string& tag, const std::string& msg) {
        if (tag != "CamCipher") return;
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
