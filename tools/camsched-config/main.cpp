// camsched-config: for the people who write power configurations. Encrypts
// and decrypts them in the device's file format, checks them with the
// library's own loader, and shows the request the library sends for a scene.

#include <CamCipher.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "check.h"
#include "config_io.h"
#include "log_sink.h"
#include "query.h"

namespace {

using namespace camsched_tools;

const char kUsage[] =
    "Usage: camsched-config [--key FILE] COMMAND ARGS...\n"
    "\n"
    "Commands:\n"
    "  encrypt IN OUT      encrypt the plain configuration IN into OUT in the\n"
    "                      device's file format\n"
    "  decrypt IN OUT      decrypt IN into OUT; OUT \"-\" writes to standard output\n"
    "  check FILE          load FILE (plain or encrypted) with the library's own\n"
    "                      loader and report what it made of it\n"
    "  query FILE SCENE    show the request the library sends when the host\n"
    "                      enables SCENE (a scene name or number) with FILE as\n"
    "                      the device's configuration\n"
    "\n"
    "Options:\n"
    "  --key FILE          key file: 64 hex digits (sets CAMSCHED_KEY_FILE; that\n"
    "                      variable is used when the option is not given). The\n"
    "                      key is only ever read from a file, never printed.\n"
    "  -v, --verbose       check, query: also print every line the library logs\n"
    "  -h, --help          show this help\n"
    "query options:\n"
    "  --app NAME          application name of the request (for thirdPartyApp)\n"
    "  --duration MS       the request's duration (default 0: the configured one)\n"
    "  --temperature T     force temperature T through the debug properties\n"
    "                      (vendor.debug.camera.sched.debug.enable=1 and\n"
    "                      vendor.debug.camera.sched.temperature=T); without it\n"
    "                      the library maps temperature 0\n"
    "  --prop NAME=VALUE   set a system property first (repeatable; applied after\n"
    "                      --temperature)\n"
    "\n"
    "check and query tell an encrypted file from a plain one by its first bytes.\n"
    "A plain file is encrypted for the loader under a throw-away random key in a\n"
    "private temporary folder, removed afterwards; an encrypted file needs its key.\n"
    "\n"
    "check prints the use switch, the temperature table and, for each scene, its\n"
    "levels with their settings by tag name and which level answers requests at\n"
    "levels 0-7 (\"-\": none, the service then falls back to\n"
    "defaultSceneModeHint). Then one line per finding, \"FILE:LINE: error: ...\"\n"
    "or \"FILE:LINE: warning: ...\", and a count.\n"
    "Errors: the loader refuses the file; the scene walk stops before the last\n"
    "scene element; a thermal element is dropped.\n"
    "Warnings: elements the loader skips or never reads, dropped duplicates\n"
    "(a tag within an entry, a scene and level, a temperature level), enable\n"
    "flags other than exactly \"true\", durations over 10000 ms, scene names no\n"
    "host request looks up (unreachable without a debug scene property), entries\n"
    "hidden by the vantoa/pelmira name match, levels without a usable\n"
    "defaultSceneModeHint entry (lower levels counted), temperature table faults.\n"
    "\n"
    "Exit status: 0 success (check: no errors, warnings allowed), 1 check found\n"
    "errors / query: the library refused the scene / encrypt, decrypt failed,\n"
    "2 bad usage or an input that cannot be read.\n";

void Usage(const std::string& problem) {
    std::fprintf(stderr, "camsched-config: %s\nTry 'camsched-config --help'.\n", problem.c_str());
}

bool ParseInt(const std::string& text, int* out) {
    if (text.empty() || text.find_first_not_of("+-0123456789") != std::string::npos) return false;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (errno || *end || v < INT_MIN || v > INT_MAX) return false;
    *out = static_cast<int>(v);
    return true;
}

bool HaveKey() {
    const char* k = std::getenv("CAMSCHED_KEY_FILE");
    if (k && *k) return true;
    std::fprintf(stderr, "camsched-config: no key: give --key FILE or set CAMSCHED_KEY_FILE\n");
    return false;
}

int Encrypt(const std::string& in, const std::string& out) {
    std::vector<unsigned char> data;
    std::string why;
    if (!ReadFile(in, Sit::CamCipher::kMaxPlainLength, &data, &why)) {
        std::fprintf(stderr, "camsched-config: %s\n", why.c_str());
        return 2;
    }
    if (IsSealed(data)) {
        std::fprintf(stderr, "camsched-config: %s is already encrypted\n", in.c_str());
        return 1;
    }
    if (!HaveKey()) return 2;
    CollectCipherLines();
    TakeCipherLines();
    if (!Sit::CamCipher::DoEncryptFile(out.c_str(), data.data(), static_cast<unsigned int>(data.size()))) {
        std::fprintf(stderr, "camsched-config: cannot encrypt %s: %s\n", in.c_str(), TakeCipherLines().c_str());
        return 1;
    }
    return 0;
}

int Decrypt(const std::string& in, const std::string& out) {
    std::vector<unsigned char> image;
    std::string why, path;
    if (!ReadFile(in, Sit::CamCipher::kMaxPlainLength + 64, &image, &why) || !AbsolutePath(in, &path, &why)) {
        std::fprintf(stderr, "camsched-config: %s\n", why.c_str());
        return 2;
    }
    if (!IsSealed(image)) {
        std::fprintf(stderr, "camsched-config: %s is not an encrypted configuration\n", in.c_str());
        return 1;
    }
    if (!HaveKey()) return 2;
    // Host paths are meant here, not paths below a device root.
    unsetenv("CAMSCHED_DEVICE_ROOT");
    CollectCipherLines();
    TakeCipherLines();
    std::unique_ptr<unsigned char> data;
    unsigned int length = 0;
    if (!Sit::CamCipher::DoDecryptFile(path.c_str(), data, &length)) {
        std::fprintf(stderr, "camsched-config: cannot decrypt %s: %s\n", in.c_str(), TakeCipherLines().c_str());
        return 1;
    }
    std::vector<unsigned char> plain(data.get(), data.get() + length);
    delete[] data.release();
    if (!WriteFile(out, plain, &why)) {
        std::fprintf(stderr, "camsched-config: %s\n", why.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args;
    QueryOptions q;
    bool verbose = false;
    bool queryOption = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](std::string* v) {
            if (i + 1 >= argc) return false;
            *v = argv[++i];
            return true;
        };
        std::string v;
        if (a == "-h" || a == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "-v" || a == "--verbose") {
            verbose = true;
        } else if (a == "--key") {
            if (!value(&v) || v.empty()) return Usage("--key needs a key file"), 2;
            setenv("CAMSCHED_KEY_FILE", v.c_str(), 1);
        } else if (a == "--app") {
            if (!value(&q.app)) return Usage("--app needs an application name"), 2;
            queryOption = true;
        } else if (a == "--duration") {
            if (!value(&v) || !ParseInt(v, &q.durationMs)) return Usage("--duration needs a 32-bit number"), 2;
            queryOption = true;
        } else if (a == "--temperature") {
            if (!value(&v) || !ParseInt(v, &q.temperature) || q.temperature < 0)
                return Usage("--temperature needs a number of 0 or more"), 2;
            q.haveTemperature = true;
            queryOption = true;
        } else if (a == "--prop") {
            if (!value(&v)) return Usage("--prop needs NAME=VALUE"), 2;
            const size_t eq = v.find('=');
            if (eq == std::string::npos || eq == 0) return Usage("--prop needs NAME=VALUE, not '" + v + "'"), 2;
            q.props.emplace_back(v.substr(0, eq), v.substr(eq + 1));
            queryOption = true;
        } else if (a == "--") {
            for (++i; i < argc; ++i) args.push_back(argv[i]);
        } else if (a.size() > 1 && a[0] == '-') {
            return Usage("unknown option " + a), 2;
        } else {
            args.push_back(a);
        }
    }
    if (args.empty()) return Usage("no command given"), 2;
    const std::string cmd = args[0];
    const size_t want = cmd == "check" ? 2 : cmd == "encrypt" || cmd == "decrypt" || cmd == "query" ? 3 : 0;
    if (want == 0) return Usage("unknown command '" + cmd + "'"), 2;
    if (args.size() != want) return Usage(cmd + " takes " + std::to_string(want - 1) + " argument(s)"), 2;
    if (queryOption && cmd != "query") return Usage("--app, --duration, --temperature and --prop are for query"), 2;

    if (cmd == "encrypt") return Encrypt(args[1], args[2]);
    if (cmd == "decrypt") return Decrypt(args[1], args[2]);
    if (cmd == "check") return RunCheck(args[1], verbose);
    q.file = args[1];
    q.scene = args[2];
    q.verbose = verbose;
    return RunQuery(q);
}
