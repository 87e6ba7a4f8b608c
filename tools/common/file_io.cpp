/*
 * Reads the tools' inputs under size limits and writes their outputs so that a target is replaced
 * in one rename. ReadInput and NoteInput record each file's identity in g_inputs, ClaimOutput
 * records targets in g_outputs, and a new output is checked against both lists. A check sees only
 * what is recorded so far, so inputs have to be read or noted before outputs are claimed or
 * written. PrepareProcessFiles belongs before all other file work, and FinishStandardOutput, which
 * closes the stream, after the last print. The lists are plain globals without a lock.
 */
#include "file_io.h"

#include <CamCipher.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <csignal>

#include <algorithm>
#include <cstring>
#include <vector>

#include "fd_io.h"
#include "scratch_files.h"

namespace camsched_tools {
namespace {

// The configuration's limit is the decryption library's; the others are
// far above what a scenario or a property file needs and far below what
// would hurt.
const InputLimits kLimits[] = {
    {"", "a configuration", size_t{Sit::CamCipher::kMaxPlainLength} + Sit::CamCipher::kSealedOverhead, 0},
    {"scenario ", "a scenario", 1u << 20, 4096},
    {"properties file ", "a properties file", 64u << 10, 1024},
    {"log ", "a log", 256u << 20, 8192},
    {"platform file ", "a platform description", 1u << 20, 8192},
    {"", "a device file", 1u << 20, 8192},
};

// Device and inode together identify a file under whatever path or hard link it is reached; name
// serves the messages only.
struct Identity {
    dev_t dev;
    ino_t ino;
    std::string name;
};

std::vector<Identity> g_inputs;
struct Output {
    bool exists;
    dev_t dev;
    ino_t ino;
    std::string canonical;
};
// A target that did not exist when claimed has no device and inode, so exists tells whether those
// two mean anything; canonical is set either way.
std::vector<Output> g_outputs;

bool g_stdinClosed = false;
bool g_stdoutClosed = false;

std::string Errno(int error) { return std::strerror(error); }

// "out/a.svg" gives "out", "/a.svg" gives "/" and "a.svg" gives ".", so the result can be opened
// as a folder in each case.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

const char* KindOfFile(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISDIR(mode)) return "a folder";
    return "not a regular file";
}

void Record(const struct stat& st, const std::string& name) {
    g_inputs.push_back(Identity{st.st_dev, st.st_ino, name});
}

// The checks of a target that hold at every write, not only at its claim.
bool Writable(const std::string& path, struct stat* st, bool* exists, std::string* canonical, std::string* why) {
    if (path.empty() || path.back() == '/') {
        *why = "refusing to write " + path + ": it names a folder";
        return false;
    }
    *exists = lstat(path.c_str(), st) == 0;
    if (*exists) {
        if (S_ISLNK(st->st_mode)) {
            *why = "refusing to write " + path + ": it is a symbolic link";
            return false;
        }
        if (!S_ISREG(st->st_mode)) {
            *why = "refusing to write " + path + ": it is " + KindOfFile(st->st_mode);
            return false;
        }
        // Compares identities and not paths, so an input is recognised under another spelling or
        // through a hard link.
        for (const Identity& in : g_inputs) {
            if (in.dev == st->st_dev && in.ino == st->st_ino) {
                *why = "refusing to write " + path + ": it is the input " + in.name;
                return false;
            }
        }
    }
    // Resolves the folder and not the whole path, because the target may not exist yet.
    // "out/../a.svg" and "a.svg" thus get one canonical name if out is a real folder here.
    char* folder = realpath(FolderOf(path).c_str(), nullptr);
    if (!folder) {
        *why = "cannot write " + path + ": " + Errno(errno);
        return false;
    }
    *canonical = std::string(folder) + "/" + BaseOf(path);
    std::free(folder);
    return true;
}

// Either test is needed: the path still matches after a rename has given the target a new inode,
// and the inode catches two hard links to one existing file.
bool SameOutput(const Output& o, bool exists, const struct stat& st, const std::string& canonical) {
    return o.canonical == canonical || (exists && o.exists && o.dev == st.st_dev && o.ino == st.st_ino);
}

// A name beside the target for a file written under no name; registered
// for removal before it exists.
bool NameAnonymous(int fd, const std::string& folder, std::string* temp, int* id) {
    // The /proc entry leads to the open file itself, provided that linkat follows it; without
    // AT_SYMLINK_FOLLOW it would try to link the entry instead.
    const std::string source = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 64; ++attempt) {
        unsigned char random[6];
        if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) return false;
        // Six bytes make twelve hex digits and a terminator; each snprintf writes two digits and a
        // terminator that the next one overwrites.
        char suffix[13];
        for (size_t i = 0; i < sizeof random; ++i) std::snprintf(suffix + 2 * i, 3, "%02x", random[i]);
        *temp = folder + "/.camsched." + suffix;
        *id = RegisterScratch(*temp);
        if (linkat(AT_FDCWD, source.c_str(), AT_FDCWD, temp->c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
        // Saved first, since the clean-up call may change errno. Only a name already taken is
        // worth another try; after any other error the caller turns to a named file.
        const int error = errno;
        UnregisterScratch(*id);
        *id = -1;
        if (error != EEXIST) return false;
    }
    return false;
}

void SyncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);  // durability of the rename only: the data itself is synced and checked
    close(fd);
}

bool WriteStandardOutput(const unsigned char* data, size_t length, std::string* why) {
    if (g_stdoutClosed) {
        *why = "cannot write standard output: it is closed";
        return false;
    }
    // Text still buffered in stdout has to go out first, or the bytes written straight to the
    // descriptor would overtake it.
    if (std::fflush(stdout) != 0 || !WriteAll(STDOUT_FILENO, data, length)) {
        *why = "cannot write standard output: " + Errno(errno);
        return false;
    }
    return true;
}

}  // namespace

// The kind is used as an index, so the rows of kLimits must stay in the order of InputKind.
const InputLimits& LimitsOf(InputKind kind) { return kLimits[static_cast<int>(kind)]; }

void PrepareProcessFiles() {
    // Opened the wrong way round: every read of the stand-in for standard
    // input fails, as every write of the stand-ins for the others does.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        // Only EBADF shows that the descriptor is closed. Left closed, its number would go to the
        // next file opened, and prints could end up in that file.
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        if (fd == STDIN_FILENO) g_stdinClosed = true;
        if (fd == STDOUT_FILENO) g_stdoutClosed = true;
        const int standIn = open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
        if (standIn >= 0 && standIn != fd) {
            dup2(standIn, fd);
            close(standIn);
        }
    }
    // With the signal ignored, a write beyond the file size limit fails with EFBIG instead of
    // ending the process, so the error paths get to run.
    std::signal(SIGXFSZ, SIG_IGN);
    RemoveScratchOnSignals();
}

std::string DisplayName(const std::string& path) { return path == "-" ? std::string("<stdin>") : path; }

// On failure data is left empty and why is set. Input from "-" may be a pipe, so the checks of
// file type and size apply to named paths only.
bool ReadInput(const std::string& path, InputKind kind, Secret* data, std::string* why) {
    const InputLimits& limits = LimitsOf(kind);
    const std::string name = std::string(limits.label) + DisplayName(path);
    const std::string tooLarge =
        name + " is larger than " + std::to_string(limits.maxBytes) + " bytes, the limit for " + limits.what;
    data->Wipe();
    const bool fromStdin = path == "-";
    if (fromStdin && g_stdinClosed) {
        *why = "cannot read " + name + ": standard input is closed";
        return false;
    }
    // Non-blocking, so that a FIFO without a writer cannot hold the open.
    const int fd = fromStdin ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        *why = "cannot open " + name + ": " + Errno(errno);
        return false;
    }
    struct stat st;
    const bool known = fstat(fd, &st) == 0;
    if (!fromStdin) {
        if (!known || !S_ISREG(st.st_mode)) {
            *why = known ? name + " is " + KindOfFile(st.st_mode) + ", not a regular file"
                         : "cannot read " + name + ": " + Errno(errno);
            close(fd);
            return false;
        }
        // Refuses early by the reported size; the loop below counts again, because the file may
        // grow and a pipe has no size to report.
        if (static_cast<unsigned long long>(st.st_size) > limits.maxBytes) {
            *why = tooLarge;
            close(fd);
            return false;
        }
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    // Standard input redirected from a regular file is recorded too, so that file cannot be chosen
    // as an output either.
    if (known && S_ISREG(st.st_mode)) Record(st, DisplayName(path));

    unsigned char chunk[65536];
    size_t line = 1, lineLength = 0;
    bool ok = true;
    for (;;) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *why = "cannot read " + name + ": " + Errno(errno);
            ok = false;
            break;
        }
        if (n == 0) break;
        // Checked before the bytes are kept, so data never grows past the limit. With a limit of
        // 65536 an input of exactly that size passes and one more byte fails.
        if (data->size() + static_cast<size_t>(n) > limits.maxBytes) {
            *why = tooLarge;
            ok = false;
            break;
        }
        // A maxLine of 0 turns the check off. The counters live outside the read loop, so a line
        // split over two chunks is measured whole; with a limit of 1024 the 1025th byte before a
        // newline fails.
        for (ssize_t i = 0; limits.maxLine && ok && i < n; ++i) {
            if (chunk[i] == '\n') {
                ++line;
                lineLength = 0;
            } else if (++lineLength > limits.maxLine) {
                *why = DisplayName(path) + ":" + std::to_string(line) + ": line longer than " +
                       std::to_string(limits.maxLine) + " bytes, the limit for " + limits.what;
                ok = false;
            }
        }
        if (!ok) break;
        data->Append(chunk, static_cast<size_t>(n));
    }
    // A plain memset of a buffer that is not read again may be optimised away; explicit_bzero is
    // not.
    explicit_bzero(chunk, sizeof chunk);
    if (!fromStdin) close(fd);
    if (!ok) data->Wipe();
    return ok;
}

// Registers an input without reading it. stat follows links, so the file behind a link is the one
// protected; a path that cannot be examined is passed over silently.
void NoteInput(const std::string& path) {
    struct stat st;
    if (path != "-" && stat(path.c_str(), &st) == 0) Record(st, path);
}

// Reserves a target before any work is done for it, so that a clash shows early. Standard output
// is not recorded and may be claimed repeatedly.
bool ClaimOutput(const std::string& path, std::string* why) {
    if (path == "-") return true;
    struct stat st;
    bool exists = false;
    std::string canonical;
    if (!Writable(path, &st, &exists, &canonical, why)) return false;
    for (const Output& o : g_outputs) {
        if (SameOutput(o, exists, st, canonical)) {
            *why = "refusing to write " + path + " twice in one run";
            return false;
        }
    }
    g_outputs.push_back(Output{exists, exists ? st.st_dev : 0, exists ? st.st_ino : 0, canonical});
    return true;
}

namespace {

// replacing: the input at path, whose identity is kept, is written over
// with its own mode; else a new output as WriteOutput has it.
bool WriteFile(const std::string& path, const unsigned char* data, size_t length, const struct stat* replacing,
               std::string* why) {
    struct stat st;
    bool exists = false;
    std::string canonical;
    // Writable would refuse this path for being an input. Instead the file must still be the one
    // that the caller examined.
    if (replacing) {
        if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != replacing->st_dev ||
            st.st_ino != replacing->st_ino) {
            *why = "refusing to write " + path + ": it is no longer the file that was read";
            return false;
        }
    } else {
        if (!Writable(path, &st, &exists, &canonical, why)) return false;
        // A target claimed beforehand passes as it is; any other is claimed now.
        bool claimed = false;
        for (const Output& o : g_outputs) claimed = claimed || SameOutput(o, exists, st, canonical);
        if (!claimed && !ClaimOutput(path, why)) return false;
    }

    // A file without a name until it is complete, where the file system (and
    // /proc, to give it one) allows: nothing is left beside the target
    // whatever ends the tool. Else a named one, removed on the signals.
    const std::string folder = FolderOf(path);
    std::string temp;
    int id = -1;
    // The file is made in the target's own folder, since neither a link nor a rename can cross
    // file systems.
    int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    // The data is complete and synced before it gets a name, so the later rename never puts a
    // partly written file in place.
    bool ok = fd >= 0 && WriteAll(fd, data, length) && fsync(fd) == 0 &&
              (!replacing || fchmod(fd, replacing->st_mode & 07777) == 0);
    int error = errno;
    // If the finished file cannot be given a name, it is dropped and everything is written again
    // to a named one. A failed write keeps its descriptor and goes on to the error handling below.
    if (fd >= 0 && ok && !NameAnonymous(fd, folder, &temp, &id)) {
        close(fd);
        fd = -1;
    }
    if (fd < 0) {
        temp = folder + "/.camsched.XXXXXX";
        fd = CreateScratchFile(&temp, &id);
        if (fd < 0) {
            *why = "cannot create a file beside " + path + ": " + Errno(errno);
            return false;
        }
        ok = WriteAll(fd, data, length) && fsync(fd) == 0;
        error = errno;
    }
    if (replacing && ok && fchmod(fd, replacing->st_mode & 07777) != 0) {
        ok = false;
        error = errno;
    }
    // close can report a write error that was held back until now. An earlier error is kept, as it
    // is the cause.
    if (close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    // temp is empty if the nameless file failed before it got a name; then there is nothing to
    // remove.
    if (!ok && !temp.empty()) unlink(temp.c_str());
    // Comes after the rename or the unlink, so that a signal until then still finds the temporary
    // name registered.
    UnregisterScratch(id);
    if (!ok) {
        *why = "cannot write " + path + ": " + Errno(error);
        return false;
    }
    SyncFolder(folder);
    return true;
}

}  // namespace

bool WriteOutput(const std::string& path, const unsigned char* data, size_t length, std::string* why) {
    if (path == "-") return WriteStandardOutput(data, length, why);
    return WriteFile(path, data, length, nullptr, why);
}

bool RewriteInput(const std::string& path, const std::string& text, std::string* why) {
    struct stat st;
    if (path == "-" || lstat(path.c_str(), &st) != 0) {
        *why = "cannot write " + path + ": " + Errno(errno);
        return false;
    }
    // st comes from lstat, so a symbolic link to an input does not match and is refused, although
    // ReadInput would have followed it.
    const bool read = std::any_of(g_inputs.begin(), g_inputs.end(),
                                  [&](const Identity& in) { return in.dev == st.st_dev && in.ino == st.st_ino; });
    if (!read) {
        *why = "refusing to write " + path + ": it is not an input of this run";
        return false;
    }
    return WriteFile(path, reinterpret_cast<const unsigned char*>(text.data()), text.size(), &st, why);
}

bool ListFolder(const std::string& path, std::vector<std::string>* names, std::string* why) {
    names->clear();
    DIR* dir = opendir(path.c_str());
    if (!dir) {
        *why = "cannot read the folder " + path + ": " + Errno(errno);
        return false;
    }
    while (const struct dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names->push_back(name);
    }
    closedir(dir);
    // readdir gives no fixed order; sorting makes runs repeatable.
    std::sort(names->begin(), names->end());
    return true;
}

bool WriteOutput(const std::string& path, const std::string& text, std::string* why) {
    return WriteOutput(path, reinterpret_cast<const unsigned char*>(text.data()), text.size(), why);
}

bool FinishStandardOutput(std::string* why) {
    // Read before fclose, after which the stream must not be used. It remembers a failed print
    // even if the last flush succeeds.
    const bool failed = std::ferror(stdout) != 0;
    // Cleared so that 0 afterwards means the flush gave no reason of its own, and the message
    // falls back to a general one.
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    const int error = errno;
    const bool closed = std::fclose(stdout) == 0;
    if (!failed && flushed && closed) return true;
    *why = "cannot write standard output: " + (g_stdoutClosed ? std::string("it is closed")
                                               : error        ? Errno(error)
                                                              : std::string("a write to it failed"));
    return false;
}

}  // namespace camsched_tools
