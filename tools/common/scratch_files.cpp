#include "scratch_files.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "fd_io.h"

namespace camsched_tools {
namespace {

// Read by the signal handler, so fixed storage only: a slot is filled before
// it is marked used, with the signals blocked meanwhile.
constexpr int kSlots = 16;
struct Slot {
    volatile sig_atomic_t used;
    char path[PATH_MAX];
};
Slot g_slots[kSlots];

const int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

sigset_t Blocked() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : kSignals) sigaddset(&set, s);
    return set;
}

// Only async-signal-safe calls: unlink, rmdir, signal, raise.
void RemoveAndDie(int signal) {
    for (int i = kSlots - 1; i >= 0; --i) {
        if (!g_slots[i].used) continue;
        if (unlink(g_slots[i].path) != 0) rmdir(g_slots[i].path);
    }
    ::signal(signal, SIG_DFL);
    raise(signal);
}

std::string Errno() { return std::strerror(errno); }

std::string TempBase() {
    const char* base = std::getenv("TMPDIR");
    return base && *base ? base : "/tmp";
}

}  // namespace

void RemoveScratchOnSignals() {
    struct sigaction action {};
    action.sa_handler = RemoveAndDie;
    action.sa_mask = Blocked();
    for (int s : kSignals) sigaction(s, &action, nullptr);
}

int RegisterScratch(const std::string& path) {
    if (path.size() >= PATH_MAX) return -1;
    const sigset_t block = Blocked();
    sigset_t old;
    sigprocmask(SIG_BLOCK, &block, &old);
    int id = -1;
    for (int i = 0; i < kSlots && id < 0; ++i) {
        if (g_slots[i].used) continue;
        std::memcpy(g_slots[i].path, path.c_str(), path.size() + 1);
        g_slots[i].used = 1;
        id = i;
    }
    sigprocmask(SIG_SETMASK, &old, nullptr);
    return id;
}

void UnregisterScratch(int id) {
    if (id < 0 || id >= kSlots) return;
    const sigset_t block = Blocked();
    sigset_t old;
    sigprocmask(SIG_BLOCK, &block, &old);
    g_slots[id].used = 0;
    sigprocmask(SIG_SETMASK, &old, nullptr);
}

int CreateScratchFile(std::string* pattern, int* id) {
    const sigset_t block = Blocked();
    sigset_t old;
    sigprocmask(SIG_BLOCK, &block, &old);
    const int fd = mkostemp(&(*pattern)[0], O_CLOEXEC);
    const int error = errno;
    *id = fd >= 0 ? RegisterScratch(*pattern) : -1;
    sigprocmask(SIG_SETMASK, &old, nullptr);
    errno = error;
    return fd;
}

AnonymousFile::~AnonymousFile() { Close(); }

bool AnonymousFile::Create(const unsigned char* data, size_t length, std::string* why) {
    Close();
    m_fd = memfd_create("camsched", MFD_CLOEXEC);
    // Without memfd: a file of TMPDIR that never has a name.
    if (m_fd < 0) m_fd = open(TempBase().c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (m_fd < 0) {
        *why = "cannot create an anonymous file: " + Errno();
        return false;
    }
    if (!WriteAll(m_fd, data, length)) {
        *why = "cannot write an anonymous file: " + Errno();
        Close();
        return false;
    }
    return true;
}

std::string AnonymousFile::Path() const { return "/proc/self/fd/" + std::to_string(m_fd); }

void AnonymousFile::Close() {
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
}

bool ScratchFolder::Create(std::string* why) {
    Remove();
    std::string templ = TempBase() + "/camsched.XXXXXX";
    // Registered before it exists, so that no signal finds it unnamed.
    const sigset_t block = Blocked();
    sigset_t old;
    sigprocmask(SIG_BLOCK, &block, &old);
    const bool made = mkdtemp(&templ[0]) != nullptr;
    const int error = errno;
    const int id = made ? RegisterScratch(templ) : -1;
    sigprocmask(SIG_SETMASK, &old, nullptr);
    if (!made) {
        *why = "cannot create a folder in " + TempBase() + ": " + std::strerror(error);
        return false;
    }
    m_path = templ;
    m_names.emplace_back(templ, id);
    if (id < 0) {
        *why = "too many temporary files";
        Remove();
        return false;
    }
    return true;
}

bool ScratchFolder::Add(const std::string& path, bool folder, const std::string& target, std::string* why) {
    const sigset_t block = Blocked();
    sigset_t old;
    sigprocmask(SIG_BLOCK, &block, &old);
    const int id = RegisterScratch(path);
    const bool made = id >= 0 && (folder ? mkdir(path.c_str(), 0700) : symlink(target.c_str(), path.c_str())) == 0;
    const int error = errno;
    if (made)
        m_names.emplace_back(path, id);
    else
        UnregisterScratch(id);
    sigprocmask(SIG_SETMASK, &old, nullptr);
    if (!made) *why = "cannot create " + path + ": " + (id < 0 ? "too many temporary files" : std::strerror(error));
    return made;
}

bool ScratchFolder::Link(const std::string& relative, const std::string& target, std::string* why) {
    if (m_path.empty()) {
        *why = "no scratch folder";
        return false;
    }
    std::string at = m_path;
    for (size_t start = 0; start < relative.size();) {
        const size_t slash = relative.find('/', start);
        const std::string part = relative.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        start = slash == std::string::npos ? relative.size() : slash + 1;
        if (part.empty()) continue;
        at += "/" + part;
        if (!Add(at, start < relative.size(), target, why)) return false;
    }
    return true;
}

void ScratchFolder::Remove() {
    for (auto it = m_names.rbegin(); it != m_names.rend(); ++it) {
        if (unlink(it->first.c_str()) != 0) rmdir(it->first.c_str());
        UnregisterScratch(it->second);
    }
    m_names.clear();
    m_path.clear();
}

}  // namespace camsched_tools
