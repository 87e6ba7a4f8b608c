#include "process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

extern char** environ;

namespace camsched_tools_test {

namespace {

Result Run(const std::vector<std::string>& argv, const std::string& input, const std::vector<std::string>& env,
           bool emulated) {
    Result r;
    Scratch io;
    const std::string in = io.Write("stdin", input);
    const std::string out = io.path() + "/stdout";
    const std::string err = io.path() + "/stderr";

    std::map<std::string, std::string> vars;
    for (char** e = environ; *e; ++e) {
        const std::string kv = *e;
        vars[kv.substr(0, kv.find('='))] = kv;
    }
    for (const std::string& kv : env) {
        const std::string name = kv.substr(0, kv.find('='));
        if (kv.size() == name.size() + 1)
            vars.erase(name);
        else
            vars[name] = kv;
    }
    std::vector<std::string> envStrings;
    for (const auto& v : vars) envStrings.push_back(v.second);
    std::vector<char*> envp, args;
    for (std::string& s : envStrings) envp.push_back(&s[0]);
    envp.push_back(nullptr);
    // A cross build runs its programs through the emulator named here, since
    // the kernel cannot start them itself.
    std::vector<std::string> argStrings;
    const char* emulator = emulated ? std::getenv("CAMSCHED_TEST_EMULATOR") : nullptr;
    if (emulator) {
        std::istringstream words(emulator);
        for (std::string w; words >> w;) argStrings.push_back(w);
    }
    argStrings.insert(argStrings.end(), argv.begin(), argv.end());
    for (std::string& s : argStrings) args.push_back(&s[0]);
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << argv[0] << ": " << std::strerror(spawned);
        return r;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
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

Scratch::Scratch() {
    const char* base = std::getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/camsched-tools-test.XXXXXX";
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

std::string ReadText(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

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

std::string ReplaceOnce(const std::string& text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << "the example no longer holds: " << from;
    if (at == std::string::npos) return text;
    return text.substr(0, at) + to + text.substr(at + from.size());
}

}  // namespace camsched_tools_test
