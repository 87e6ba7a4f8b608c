// The two tools under the faults a user meets: signals, links to an input,
// file size limits, full devices, inputs that never end, bytes that are not
// UTF-8. The exit status of each fault is in the table at the end.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <vector>

#include "config_run.h"
#include "process.h"

namespace camsched_tools_test {
namespace {

using nlohmann::json;

const std::string kSession = kExamples + "/scenarios/camera-session.txt";
const std::vector<std::string> kHostDevice = {kHost, "--device-root", kDevice, "--key", kKey};

std::vector<std::string> Args(std::vector<std::string> head, const std::vector<std::string>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// Large enough that loading it logs, and printing it writes, more than a
// pipe holds; offset changes every value, for a diff.
std::string BigConfig(int offset) {
    static const char* const kTags[] = {"VELO_TAG_L_CPU_MIN", "VELO_TAG_L_CPU_MAX", "VELO_TAG_M_CPU_MIN",
                                        "VELO_TAG_M_CPU_MAX", "VELO_TAG_B_CPU_MIN", "VELO_TAG_B_CPU_MAX",
                                        "VELO_TAG_GPU_MIN",   "VELO_TAG_DDR_MIN"};
    std::string s =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<camerapowerconfig>\n"
        "<usecamerapowerconfig>1</usecamerapowerconfig>\n";
    for (int scene = 0; scene <= 40; ++scene) {
        const std::string name = scene < 40 ? "bigScene" + std::to_string(scene) : "defaultSceneModeHint";
        s += "<scence name=\"" + name + "\" enable=\"true\"><VELO_TAG_DURATION>0</VELO_TAG_DURATION>\n";
        for (int level = 0; level < 8; ++level) {
            s += "  <thermal level=\"" + std::to_string(level) + "\">";
            for (const char* tag : kTags)
                s += std::string("<") + tag + ">" + std::to_string(100000 + offset - level) + "</" + tag + ">";
            s += "</thermal>\n";
        }
        s += "</scence>\n";
    }
    return s +
           "<temperature name=\"thermal\" enable=\"true\"><temperature_level_0>0</temperature_level_0></temperature>\n"
           "</camerapowerconfig>\n";
}

enum class Command { Check, Query, Diff, Encrypt, Decrypt };

using Interruption = std::tuple<Command, int>;  // the command, the signal

std::string InterruptionName(const Interruption& i) {
    static const char* const kNames[] = {"Check", "Query", "Diff", "Encrypt", "Decrypt"};
    return std::string(kNames[static_cast<int>(std::get<0>(i))]) + "Sig" + sigabbrev_np(std::get<1>(i));
}

class SignalCleanup : public ::testing::TestWithParam<Interruption> {};

// A secret left on disk: no command leaves anything in TMPDIR when a signal
// ends it mid-run, not even SIGKILL.
TEST_P(SignalCleanup, LeavesNothingInTmpdir) {
    const Command command = std::get<0>(GetParam());
    const int signal = std::get<1>(GetParam());
    Scratch dir;
    const std::string tmp = dir.path() + "/tmp";
    ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0);
    const std::string a = dir.Write("a.xml", BigConfig(0));
    const std::string b = dir.Write("b.xml", BigConfig(7));
    const std::string sealed = dir.path() + "/sealed.xml";
    ASSERT_EQ(Config({"--key", kKey, "encrypt", a, sealed}).status, 0);

    // Each writes more than a pipe holds while it works: the log of the load
    // (-v), the report, or the output file on standard output.
    std::vector<std::string> args;
    switch (command) {
        case Command::Check:
            args = {kConfig, "-v", "check", a};
            break;
        case Command::Query:
            args = {kConfig, "-v", "query", a, "backNormalPreview"};
            break;
        case Command::Diff:
            args = {kConfig, "diff", a, b};
            break;
        case Command::Encrypt:
            args = {kConfig, "--key", kKey, "encrypt", a, "-"};
            break;
        case Command::Decrypt:
            args = {kConfig, "--key", kKey, "decrypt", sealed, "-"};
            break;
    }
    Child child(args, {"TMPDIR=" + tmp, "CAMSCHED_KEY_FILE=", "CAMSCHED_DEVICE_ROOT="});
    ASSERT_TRUE(child.BlocksWriting(60000)) << "the command never blocked on its output";
    child.Signal(signal);
    const int status = child.Wait();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "wait status " << status;
    std::string left;
    for (const std::string& name : Entries(tmp)) left += " " + name;
    EXPECT_EQ(left, "") << "left in TMPDIR";
}

INSTANTIATE_TEST_SUITE_P(Commands, SignalCleanup,
                         ::testing::Combine(::testing::Values(Command::Check, Command::Query, Command::Diff,
                                                              Command::Encrypt, Command::Decrypt),
                                            ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGKILL)),
                         [](const ::testing::TestParamInfo<Interruption>& info) {
                             return InterruptionName(info.param);
                         });

// The scenario overwritten: whatever the name an output is given, the
// scenario is never written.
TEST(OutputIdentity, TheScenarioIsRefusedByAnyName) {
    Scratch dir;
    ASSERT_EQ(mkdir((dir.path() + "/sub").c_str(), 0700), 0);
    const std::string scenario = dir.Write("sub/s.txt", "init\n");
    const std::string symlinked = dir.path() + "/link.txt", hard = dir.path() + "/hard.txt";
    ASSERT_EQ(symlink(scenario.c_str(), symlinked.c_str()), 0);
    ASSERT_EQ(link(scenario.c_str(), hard.c_str()), 0);
    for (const char* option : {"--trace", "--timeline"}) {
        for (const std::string& alias : {scenario, symlinked, dir.path() + "/sub/../sub/s.txt", hard}) {
            const Result r = RunTool(Args(kHostDevice, {"--check", option, alias, scenario}));
            EXPECT_EQ(r.status, 2) << option << " " << alias << "\n" << r.err;
            EXPECT_NE(r.err.find("refusing to write " + alias), std::string::npos) << r.err;
            EXPECT_EQ(ReadText(scenario), "init\n") << option << " " << alias;
        }
    }
    // The same file twice is no better: the second would replace the first.
    const Result twice = RunTool(
        Args(kHostDevice, {"--trace", dir.path() + "/out", "--timeline", dir.path() + "/sub/../out", scenario}));
    EXPECT_EQ(twice.status, 2) << twice.err;
    EXPECT_FALSE(Exists(dir.path() + "/out"));
}

TEST(OutputIdentity, ASymlinkIsNotFollowed) {
    Scratch dir;
    const std::string elsewhere = dir.Write("elsewhere.txt", "untouched\n");
    const std::string link = dir.path() + "/trace.json";
    ASSERT_EQ(symlink(elsewhere.c_str(), link.c_str()), 0);
    for (const char* option : {"--trace", "--timeline"}) {
        const Result r = RunTool(Args(kHostDevice, {"--check", option, link, kSession}));
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find("symbolic link"), std::string::npos) << r.err;
        EXPECT_EQ(ReadText(elsewhere), "untouched\n");
    }
}

// Every input of a run counts, the key among them.
TEST(OutputIdentity, NoInputOfCamschedConfigIsOverwritten) {
    Scratch dir;
    const std::string key = dir.Write("device.key", ReadText(kKey));
    const std::string plain = dir.Write("plain.xml", ReadText(kPlain));
    const std::string hard = dir.path() + "/hard.xml";
    ASSERT_EQ(link(plain.c_str(), hard.c_str()), 0);
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--key", key, "decrypt", kSealed, key},
                                                 std::vector<std::string>{"--key", key, "encrypt", plain, key},
                                                 std::vector<std::string>{"--key", key, "encrypt", plain, hard}}) {
        const Result r = Config(args);
        EXPECT_EQ(r.status, 2) << args[3] << " " << args[4] << "\n" << r.err;
        EXPECT_NE(r.err.find("it is the input"), std::string::npos) << r.err;
    }
    EXPECT_EQ(ReadText(key), ReadText(kKey));
    EXPECT_EQ(ReadText(plain), ReadText(kPlain));
}

// An existing output truncated: under a file size limit the old file stays
// as it was and nothing is left beside it.
TEST(OutputUnderSizeLimit, TheOldFileStaysWhole) {
    Scratch dir;
    const std::vector<std::pair<std::string, std::vector<std::string>>> runs = {
        {"t.json", Args(kHostDevice, {"--check", "--trace", dir.path() + "/t.json", kSession})},
        {"t.svg", Args(kHostDevice, {"--check", "--timeline", dir.path() + "/t.svg", kSession})},
        {"plain.xml", {kConfig, "--key", kKey, "decrypt", kSealed, dir.path() + "/plain.xml"}},
        {"sealed.xml", {kConfig, "--key", kKey, "encrypt", kPlain, dir.path() + "/sealed.xml"}}};
    for (const auto& run : runs) {
        dir.Write(run.first, "the previous file\n");
        const Result r = RunToolWith("ulimit -f 4", "", run.second);
        EXPECT_NE(r.status, 0) << run.first;
        EXPECT_EQ(ReadText(dir.path() + "/" + run.first), "the previous file\n") << run.first << "\n" << r.err;
    }
    EXPECT_EQ(Entries(dir.path()).size(), runs.size()) << "a temporary file is left";
}

// A crash: every JSON document is valid whatever bytes the configuration or
// the scenario holds; a byte that is not UTF-8 is written as U+FFFD.
TEST(JsonOutput, BytesThatAreNotUtf8AreReplaced) {
    Scratch dir;
    std::string copy = ReplaceOnce(ReadText(kPlain), "name=\"professionalPreview\"",
                                   "name=\"pro\xff"
                                   "Preview\"");
    copy = ReplaceOnce(copy, "name=\"thirdPartyApp::com.vantoa.camera\"", "name=\"thirdPartyApp::com.vantoa.\xfe\"");
    copy = ReplaceOnce(copy, "<VELO_TAG_GPU_MIN>285</VELO_TAG_GPU_MIN>",
                       "<VELO_TAG_GPU_MIN>285</VELO_TAG_GPU_MIN><VELO_TAG_\xc3X>1</VELO_TAG_\xc3X>");
    const std::string file = dir.Write("bytes.xml", copy);
    const std::string trace = dir.path() + "/t.json";
    const std::vector<std::pair<std::string, Result>> runs = {
        {"check", Config({"check", "--json", file})},
        {"diff", Config({"diff", "--json", kPlain, file})},
        {"query", Config({"query", "--json", file, "thirdPartyApp", "--app", "com.vantoa.x"})},
        {"trace", RunTool(Args(kHostDevice, {"--trace", "-", "-"}), "init\nenable thirdPartyApp app=\xff\n")}};
    for (const auto& run : runs) {
        const Result& r = run.second;
        EXPECT_TRUE(r.status == 0 || r.status == 1) << run.first << " exit " << r.status << "\n" << r.err;
        const json j = json::parse(r.out, nullptr, false);
        EXPECT_FALSE(j.is_discarded()) << run.first << " is not JSON:\n" << r.out.substr(0, 300);
        EXPECT_NE(r.out.find("\xef\xbf\xbd"), std::string::npos) << run.first << ": no U+FFFD";
    }
}

// Each limit holds at its very edge. The limits are the documented ones,
// copied here to pin them.
TEST(InputLimits, HoldAtTheirExactEdge) {
    Scratch dir;
    const size_t kScenarioBytes = 1u << 20, kScenarioLine = 4096;
    const std::string line(kScenarioLine - 1, 'x');  // a comment line of exactly the limit: "#" and the rest
    std::string scenario;
    while (scenario.size() + kScenarioLine + 1 <= kScenarioBytes) scenario += "#" + line + "\n";
    scenario += std::string(kScenarioBytes - scenario.size() - 1, '#') + "\n";
    ASSERT_EQ(scenario.size(), kScenarioBytes);
    const std::string atLimit = dir.Write("at.txt", scenario);
    const std::string over = dir.Write("over.txt", scenario + "\n");
    const std::string longLine = dir.Write("long.txt", "#" + line + "x\n");
    const Result fits = RunTool(Args(kHostDevice, {"--check", atLimit}));
    EXPECT_EQ(fits.status, 0) << fits.err;
    const Result tooLarge = RunTool(Args(kHostDevice, {"--check", over}));
    EXPECT_EQ(tooLarge.status, 2);
    EXPECT_NE(tooLarge.err.find("is larger than 1048576 bytes, the limit for a scenario"), std::string::npos)
        << tooLarge.err;
    // Standard input has no size to look at first: it is counted as it comes.
    const Result tooLargeOnStdin = RunTool(Args(kHostDevice, {"--check", "-"}), scenario + "\n");
    EXPECT_EQ(tooLargeOnStdin.status, 2);
    EXPECT_NE(tooLargeOnStdin.err.find("<stdin> is larger than 1048576 bytes"), std::string::npos)
        << tooLargeOnStdin.err;
    EXPECT_EQ(RunTool(Args(kHostDevice, {"--check", "-"}), scenario).status, 0);
    const Result tooLong = RunTool(Args(kHostDevice, {"--check", "-"}), ReadText(longLine));
    EXPECT_EQ(tooLong.status, 2);
    EXPECT_NE(tooLong.err.find("<stdin>:1: line longer than 4096 bytes"), std::string::npos) << tooLong.err;

    // A configuration may be as large as the decryption library's largest file.
    const size_t kConfigurationBytes = (16u << 20) + 33;
    const std::string largest = dir.Write("largest.xml", std::string(kConfigurationBytes, ' '));
    const Result read = Config({"--key", kKey, "decrypt", largest, "-"});
    EXPECT_EQ(read.status, 1) << "read whole, then found not to be encrypted: " << read.err;
    const std::string larger = dir.Write("larger.xml", std::string(kConfigurationBytes + 1, ' '));
    EXPECT_EQ(Config({"--key", kKey, "decrypt", larger, "-"}).status, 2);
}

struct Fault {
    const char* name;
    std::string setup;     // shell lines before the tool; $D is the test's folder
    std::string redirect;  // appended to the tool's command
    std::vector<std::string> args;
    int status;
    const char* message;  // part of what it says on standard error
};

// Folders and files the rows name.
const char kFolder[] = "@D";

std::vector<std::string> InFolder(const std::vector<std::string>& args, const std::string& folder) {
    std::vector<std::string> out;
    for (std::string a : args) {
        const size_t at = a.find(kFolder);
        if (at != std::string::npos) a.replace(at, sizeof kFolder - 1, folder);
        out.push_back(a);
    }
    return out;
}

void PrintTo(const Fault& f, std::ostream* os) { *os << f.name; }

class ToolFaultStatus : public ::testing::TestWithParam<Fault> {};

// Reports lost, hangs, unbounded input and wrong statuses: each fault ends
// with its documented status and a one-line reason.
TEST_P(ToolFaultStatus, IsTheDocumentedOne) {
    const Fault& f = GetParam();
    Scratch dir;
    ASSERT_EQ(mkfifo((dir.path() + "/fifo").c_str(), 0600), 0);
    dir.Write("s.txt", "init\n");
    dir.Write("old", "the previous file\n");
    // Whatever fails here must fail fast: memory is bounded for a run that
    // would read for ever.
    std::string guard = "ulimit -v 4000000";
#if defined(__SANITIZE_ADDRESS__)
    guard = ":";
#endif
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string asanOptions =
        std::string("ASAN_OPTIONS=") + (asan ? asan : "") + (asan && *asan ? ":" : "") + "hard_rss_limit_mb=3000";
    const Result r = RunToolWith(
        guard + "\nD='" + dir.path() + "'\n" + f.setup, f.redirect, InFolder(f.args, dir.path()), std::string(),
        {"CAMSCHED_KEY_FILE=", "CAMSCHED_DEVICE_ROOT=", "CAMSCHED_PROPERTY_FILE=", asanOptions});
    EXPECT_EQ(r.status, f.status) << r.err;
    // One line, and the last: a report before it (check's findings) may stand,
    // and a coverage build's runtime may complain after the tool has ended.
    std::vector<std::string> lines;
    for (const std::string& l : Lines(r.err))
        if (l.rfind("LLVM Profile ", 0) != 0) lines.push_back(l);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find(InFolder({f.message}, dir.path())[0]), std::string::npos) << r.err;
}

const std::string kScenarioDevice = "--device-root=" + kDevice;

INSTANTIATE_TEST_SUITE_P(
    Faults, ToolFaultStatus,
    ::testing::Values(
        Fault{"CheckReportToAFullDevice",
              "",
              "> /dev/full",
              {kConfig, "check", kPlain},
              2,
              "cannot write standard output"},
        Fault{"CheckJsonToAFullDevice",
              "",
              "> /dev/full",
              {kConfig, "check", "--json", kPlain},
              2,
              "cannot write standard output"},
        Fault{"DiffToAFullDevice",
              "sed 's/>350</>360</' '" + kPlain + "' > \"$D/b.xml\"",
              "> /dev/full",
              {kConfig, "diff", kPlain, "@D/b.xml"},
              2,
              "cannot write standard output"},
        Fault{"ListToAFullDevice", "", "> /dev/full", {kConfig, "list", "scenes"}, 2, "cannot write standard output"},
        Fault{"DecryptToAFullDevice",
              "",
              "> /dev/full",
              {kConfig, "--key", kKey, "decrypt", kSealed, "-"},
              2,
              "cannot write standard output"},
        Fault{"EncryptToAFullDevice",
              "",
              "> /dev/full",
              {kConfig, "--key", kKey, "encrypt", kPlain, "-"},
              2,
              "cannot write standard output"},
        Fault{"HostTraceToAFullDevice", "", "> /dev/full", Args(kHostDevice, {"--trace", "-", kSession}), 2,
              "cannot write standard output"},
        Fault{"HostReportToAFullDevice", "", "> /dev/full", Args(kHostDevice, {kSession}), 2,
              "cannot write standard output"},
        Fault{"EncryptUnderASizeLimit",
              "ulimit -f 4",
              "",
              {kConfig, "--key", kKey, "encrypt", kPlain, "@D/old"},
              2,
              "cannot write @D/old"},
        Fault{"DecryptUnderASizeLimit",
              "ulimit -f 4",
              "",
              {kConfig, "--key", kKey, "decrypt", kSealed, "@D/old"},
              2,
              "cannot write @D/old"},
        Fault{"HostTraceUnderASizeLimit", "ulimit -f 4", "",
              Args(kHostDevice, {"--check", "--trace", "@D/old", kSession}), 2, "cannot write @D/old"},
        Fault{"ScenarioIsAFifo", "", "", Args(kHostDevice, {"@D/fifo"}), 2, "@D/fifo is a FIFO"},
        Fault{"PropertiesFileIsAFifo", "", "", Args(kHostDevice, {"--properties", "@D/fifo", "@D/s.txt"}), 2,
              "@D/fifo is a FIFO"},
        Fault{"ConfigurationIsAFifo", "", "", {kConfig, "check", "@D/fifo"}, 2, "@D/fifo is a FIFO"},
        Fault{"ScenarioIsADevice", "", "", Args(kHostDevice, {"/dev/zero"}), 2, "/dev/zero is a character device"},
        Fault{"ScenarioIsAFolder", "", "", Args(kHostDevice, {"@D"}), 2, "@D is a folder"},
        Fault{"ScenarioFromEndlessInput", "", "< /dev/zero", Args(kHostDevice, {"-"}), 2, "longer than"},
        Fault{"HostWithStandardInputClosed", "", "<&-", Args(kHostDevice, {"-"}), 2, "standard input is closed"},
        Fault{"CheckWithStandardInputClosed", "", "<&-", {kConfig, "check", "-"}, 2, "standard input is closed"},
        Fault{"TraceWhereNoFileCanBeMade", "", "", Args(kHostDevice, {"--check", "--trace", "/proc/t.json", kSession}),
              2, "cannot create a file beside /proc/t.json"},
        Fault{"TraceOntoAFolder", "", "", Args(kHostDevice, {"--check", "--trace", "@D", kSession}), 2,
              "refusing to write @D: it is a folder"}),
    [](const ::testing::TestParamInfo<Fault>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace camsched_tools_test
