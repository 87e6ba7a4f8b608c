/*
 * Starts programs for the tests and collects what they do, with helpers for temporary folders and
 * text. RunTool, RunHostProgram and RunToolWith all end in Run, which gives the program files for
 * its three standard streams, waits for it and reads the files back; files cannot fill up as a
 * pipe does, so the program never waits for a reader. Child instead leaves a program running on
 * pipes, so a test can signal it or see it block, and must reap it through Wait or the destructor.
 * Problems in the helpers themselves are reported as test failures.
 */
#include "process.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

extern char** environ;

namespace camsched_tools_test {

namespace {

// This process's environment with env applied ("NAME=" alone removes NAME).
std::vector<std::string> Environment(const std::vector<std::string>& env) {
    // Keyed by name so that each variable appears once and a later setting replaces an earlier
    // one.
    std::map<std::string, std::string> vars;
    for (char** e = environ; *e; ++e) {
        const std::string kv = *e;
        vars[kv.substr(0, kv.find('='))] = kv;
    }
    for (const std::string& kv : env) {
        const std::string name = kv.substr(0, kv.find('='));
        // Only the "=" follows the name: "A=" has size 2 against a name of size 1 and is removed,
        // while "A=1" has size 3 and is set.
        if (kv.size() == name.size() + 1)
            vars.erase(name);
        else
            vars[name] = kv;
    }
    std::vector<std::string> out;
    out.reserve(vars.size());
    for (const auto& v : vars) out.push_back(v.second);
    return out;
}

// A cross build runs its programs through the emulator named here, since
// the kernel cannot start them itself.
std::vector<std::string> Command(const std::vector<std::string>& argv, bool emulated) {
    std::vector<std::string> words;
    // The value is split at white space, so "emu -L /root" puts three words before argv. Unset,
    // argv is used as it is.
    const char* emulator = emulated ? std::getenv("CAMSCHED_TEST_EMULATOR") : nullptr;
    if (emulator) {
        std::istringstream in(emulator);
        for (std::string w; in >> w;) words.push_back(w);
    }
    words.insert(words.end(), argv.begin(), argv.end());
    return words;
}

// Builds the null-terminated array that posix_spawnp expects. The pointers lead into the strings
// themselves, so these must outlive the call and stay unchanged.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> p;
    p.reserve(strings.size() + 1);
    for (std::string& s : strings) p.push_back(&s[0]);
    p.push_back(nullptr);
    return p;
}

Result Run(const std::vector<std::string>& argv, const std::string& input, const std::vector<std::string>& env,
           bool emulated) {
    Result r;
    // Holds the stream files and is removed on return, so the output must be read into r before
    // that.
    Scratch io;
    const std::string in = io.Write("stdin", input);
    const std::string out = io.path() + "/stdout";
    const std::string err = io.path() + "/stderr";

    std::vector<std::string> envStrings = Environment(env);
    std::vector<std::string> argStrings = Command(argv, emulated);
    std::vector<char*> envp = Pointers(envStrings), args = Pointers(argStrings);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    // Returns the error number instead of setting errno, hence strerror(spawned) below.
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << argv[0] << ": " << std::strerror(spawned);
        return r;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A program ended by a signal has no exit code and gives -1.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = ReadText(out);
    r.err = ReadText(err);
    return r;
}

}  // namespace

Result RunTool(const std::vector<std::string>& argv, const std::string& input, const std::vector<std::string>& env) {
    return Run(argv, input, env, true);
}

Result RunHostProgram(const std::vector<std::string>& argv, const std::string& input,
                      const std::vector<std::string>& env) {
    return Run(argv, input, env, false);
}

// setup and redirect are shell text, while argv arrives as positional parameters after the "sh"
// that fills $0, so "$@" keeps its words whole. Limits set in setup carry over through exec, and
// timeout kills a stuck tool after 60 seconds. The script adds the emulator itself, so Run must
// not.
Result RunToolWith(const std::string& setup, const std::string& redirect, const std::vector<std::string>& argv,
                   const std::string& input, const std::vector<std::string>& env) {
    std::vector<std::string> shell = {
        "/bin/sh", "-c", setup + "\nexec timeout -s KILL 60 ${CAMSCHED_TEST_EMULATOR:-} \"$@\" " + redirect, "sh"};
    shell.insert(shell.end(), argv.begin(), argv.end());
    return Run(shell, input, env, false);
}

Child::Child(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    int out[2], err[2];
    // Close-on-exec keeps the original pipe ends out of the child; the copies made by dup2 stay
    // open as its streams 1 and 2.
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "no pipe: " << std::strerror(errno);
        return;
    }
    std::vector<std::string> envStrings = Environment(env);
    std::vector<std::string> argStrings = Command(argv, true);
    std::vector<char*> envp = Pointers(envStrings), args = Pointers(argStrings);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write ends closed, the read ends can reach end of file once the child is
    // gone.
    close(out[1]);
    close(err[1]);
    m_out = out[0];
    m_err = err[0];
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << argv[0] << ": " << std::strerror(spawned);
        return;
    }
    m_pid = pid;
}

Child::~Child() {
    if (m_pid > 0) {
        // SIGKILL cannot be caught, so Wait is sure to finish, and it reaps the child. It also
        // reads the pipes, so they are closed after it.
        kill(m_pid, SIGKILL);
        Wait();
    }
    if (m_out >= 0) close(m_out);
    if (m_err >= 0) close(m_err);
}

bool Child::BlocksWriting(int timeoutMs) const {
    // A write that does not fit waits whole, so a blocked pipe holds up to
    // PIPE_BUF less than its capacity; a writer that is blocked adds nothing.
    int last[2] = {-1, -1};
    for (int waited = 0; m_pid > 0 && waited < timeoutMs; waited += 50) {
        for (int i = 0; i < 2; ++i) {
            const int fd = i == 0 ? m_out : m_err;
            int held = 0;
            const int capacity = fcntl(fd, F_GETPIPE_SZ);
            if (ioctl(fd, FIONREAD, &held) != 0 || capacity <= 0) continue;
            // With a capacity of 65536 and a PIPE_BUF of 4096, more than 61440 bytes must be held,
            // and the same number as 50 ms before. The first round never matches, as last starts
            // at -1.
            if (held > capacity - PIPE_BUF && held == last[i]) return true;
            last[i] = held;
        }
        siginfo_t ended{};
        // WNOWAIT leaves the ended child to be reaped, so Wait can still fetch its status.
        if (waitid(P_PID, static_cast<id_t>(m_pid), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid != 0)
            return false;  // it ended instead
        usleep(50 * 1000);
    }
    return false;
}

void Child::Signal(int signal) const {
    if (m_pid > 0) kill(m_pid, signal);
}

// Returns the raw wait status, to be read with WIFEXITED and the like, unlike Result's status; -1
// when there is no child. Output still in the pipes is thrown away.
int Child::Wait() {
    if (m_pid <= 0) return -1;
    char buffer[65536];
    // Without O_NONBLOCK a read from an empty pipe would hang while the child is silent.
    for (int fd : {m_out, m_err}) {
        const int flags = fcntl(fd, F_GETFL);
        fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    }
    int status = 0;
    for (;;) {
        // Drained on each round, since a child blocked on a full pipe would never end.
        for (int fd : {m_out, m_err})
            while (read(fd, buffer, sizeof buffer) > 0) {
            }
        const pid_t done = waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid || (done < 0 && errno != EINTR)) break;
        usleep(10 * 1000);
    }
    // The system may reuse the number, so later signals must not go to it.
    m_pid = -1;
    return status;
}

Scratch::Scratch() {
    const char* base = std::getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/camsched-tools-test.XXXXXX";
    // mkdtemp writes the final name over the X's in place. On failure m_path stays empty, and the
    // destructor then removes nothing.
    if (mkdtemp(&templ[0])) m_path = templ;
    EXPECT_FALSE(m_path.empty()) << "cannot create a scratch folder";
}

Scratch::~Scratch() {
    if (m_path.empty()) return;
    const std::string cmd = "rm -rf '" + m_path + "'";
    if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << "cannot remove " << m_path;
}

std::string Scratch::Write(const std::string& name, const std::string& content) const {
    const std::string p = m_path + "/" + name;
    std::ofstream f(p, std::ios::binary);
    f << content;
    EXPECT_TRUE(f.good()) << "cannot write " << p;
    return p;
}

// A file that cannot be opened reads as an empty string.
std::string ReadText(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// The order is whatever readdir gives, and a folder that cannot be opened looks like an empty one.
std::vector<std::string> Entries(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(d);
    }
    return names;
}

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// A final newline adds no line: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l)) lines.push_back(l);
    return lines;
}

int LineOf(const std::string& text, const std::string& needle) {
    const size_t at = text.find(needle);
    if (at == std::string::npos) return 0;
    int line = 1;
    for (size_t i = 0; i < at; ++i)
        if (text[i] == '\n') ++line;
    return line;
}

// Changes the first match only. A missing one fails the test, so an edit cannot silently do
// nothing.
std::string ReplaceOnce(const std::string& text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << "the example no longer holds: " << from;
    if (at == std::string::npos) return text;
    return text.substr(0, at) + to + text.substr(at + from.size());
}

}  // namespace camsched_tools_test
