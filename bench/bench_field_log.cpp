// The field-log reader on a day of a busy device: 1,000,000 lines of
// `adb logcat -v threadtime`, the library's among thousands of other tags'.
//
//   BM_FieldLogRead/1000000  the reader (the tools' file module reading line
//                            by line, the reader, the sessions' record)
//   BM_GrepCount/1000000     `grep -c -F ZrVeloSched` over the same file, its peer
//   BM_FieldLogHeap/N        the most bytes of operator new blocks while the
//                            reader reads N lines, against the bytes of the
//                            library's lines in them: for 1,000,000 lines and
//                            for the same library lines among half the others
//
// The library's lines are its own, written while the host's runner drives
// the example camera session on the example device, once per restart of the
// process (62 of them in a day), with the other tags' lines between them so
// that about one line in thirty is the library's.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "field_log.h"
#include "file_io.h"
#include "runner.h"
#include "scenario.h"
#include "schedVeloLogMessages.h"
#include "session.h"

extern char** environ;

namespace {

// ---- operator new counted while a read is measured ----

bool g_counting = false;
long long g_liveBytes = 0, g_peakBytes = 0;

void* CountedAllocate(size_t size) {
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p != nullptr && g_counting) {
        g_liveBytes += static_cast<long long>(malloc_usable_size(p));
        if (g_liveBytes > g_peakBytes) g_peakBytes = g_liveBytes;
    }
    return p;
}

void CountedFree(void* p) {
    if (p != nullptr && g_counting) g_liveBytes -= static_cast<long long>(malloc_usable_size(p));
    std::free(p);
}

}  // namespace

// Without exceptions, as the rest of the build: a failed allocation ends the run.
void* operator new(size_t size) {
    void* p = CountedAllocate(size);
    if (p == nullptr) std::abort();
    return p;
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return CountedAllocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return CountedAllocate(size); }
void operator delete(void* p) noexcept { CountedFree(p); }
void operator delete[](void* p) noexcept { CountedFree(p); }
void operator delete(void* p, size_t) noexcept { CountedFree(p); }
void operator delete[](void* p, size_t) noexcept { CountedFree(p); }

namespace {

using camsched_tools::Event;
using camsched_tools::EventKind;

constexpr int kLines = 1000000;
constexpr int kDayMs = 86400000;

struct LogFile {
    std::string path;
    size_t lines = 0;
    size_t bytes = 0;
    size_t libraryBytes = 0;
    size_t sessions = 0;
};

// The library's lines of one run of the example session, with their times.
std::vector<Event> ExampleLines() {
    setenv("CAMSCHED_DEVICE_ROOT", CAMSCHED_EXAMPLE_DEVICE, 1);
    setenv("CAMSCHED_KEY_FILE", CAMSCHED_EXAMPLES_DIR "/demo.key", 1);
    unsetenv("CAMSCHED_PROPERTY_FILE");
    camsched_tools::Session session;
    camsched_tools::Secret text;
    std::string why;
    std::vector<camsched_tools::ScenarioError> errors;
    if (!camsched_tools::ReadInput(CAMSCHED_EXAMPLES_DIR "/scenarios/camera-session.txt",
                                   camsched_tools::InputKind::Scenario, &text, &why) ||
        !camsched_tools::ParseScenario(text.text(), &session.steps, &errors))
        return {};
    camsched_tools::Runner runner(&session, false);
    if (!runner.Load(CAMSCHED_LIBRARY_PATH) || !runner.Run()) return {};
    std::vector<Event> lines;
    for (const Event& e : session.Events())
        if (e.kind == EventKind::Log && e.tag == ZrVeloSched::kLogTag) lines.push_back(e);
    return lines;
}

std::string Threadtime(long long ms, int pid, int tid, char priority, const std::string& tag, const std::string& text) {
    const long long s = ms / 1000;
    char head[96];
    std::snprintf(head, sizeof head, "05-14 %02lld:%02lld:%02lld.%03lld %5d %5d %c %-8s: ", s / 3600 % 24, s / 60 % 60,
                  s % 60, ms % 1000, pid, tid, priority, tag.c_str());
    return head + text + "\n";
}

// lines in all; noisePerLine other lines for each of the library's.
LogFile WriteLog(const std::vector<Event>& library, int lines, int noisePerLine) {
    static const char* const kTags[] = {"ActivityManager", "NetworkController", "chatty",
                                        "WifiHAL",         "SurfaceFlinger",    "CameraDevice",
                                        "ThermalEngine",   "BatteryService",    "audio_hw"};
    static const char* const kWords[] = {
        "onFrameAvailable", "state",   "changed", "to",  "CONNECTED", "buffer",
        "queued",           "latency", "us",      "uid", "pkg",       "com.android.systemui",
        "dropped",          "frames"};
    std::mt19937 rng(7);
    LogFile f;
    char name[] = "/tmp/bench-field-log-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) return f;
    close(fd);
    f.path = name;
    std::FILE* out = std::fopen(name, "w");
    if (!out) return f;
    std::uniform_int_distribution<int> pick(0, 1 << 20);
    const long long step = kDayMs / lines;
    long long ms = 0;
    int pid = 1800;
    size_t next = 0;
    for (int n = 0; n < lines; ++n, ms += step) {
        std::string line;
        if (n % (noisePerLine + 1) == noisePerLine) {
            const Event& e = library[next];
            static const char kLetters[] = "??VDIWEF";
            line = Threadtime(ms, pid, pid + 17, kLetters[e.priority & 7], e.tag, e.text);
            f.libraryBytes += line.size();
            if (++next == library.size()) {
                next = 0;
                ++pid;  // a restart: the next run is a new process
            }
        } else {
            std::string text;
            const int words = 4 + pick(rng) % 9;
            for (int w = 0; w < words; ++w)
                text +=
                    std::string(w ? " " : "") + kWords[pick(rng) % 14] + (w % 3 ? "" : "=" + std::to_string(pick(rng)));
            const int other = 500 + pick(rng) % 40;
            line = Threadtime(ms, other, other + pick(rng) % 30, "VDIW"[pick(rng) % 4], kTags[pick(rng) % 9], text);
        }
        std::fputs(line.c_str(), out);
        ++f.lines;
        f.bytes += line.size();
    }
    f.sessions = static_cast<size_t>(pid - 1800) + (next ? 1 : 0);
    std::fclose(out);
    return f;
}

struct Logs {
    LogFile day, halfNoise;
    ~Logs() {
        if (!day.path.empty()) std::remove(day.path.c_str());
        if (!halfNoise.path.empty()) std::remove(halfNoise.path.c_str());
    }
};

const Logs& TheLogs() {
    static const Logs logs = [] {
        Logs l;
        const std::vector<Event> library = ExampleLines();
        if (library.empty()) return l;
        // One line in thirty is the library's; the second file holds the same
        // library lines with half the others.
        l.day = WriteLog(library, kLines, 29);
        const int libraryLines = kLines / 30;
        l.halfNoise = WriteLog(library, libraryLines * 15, 14);
        return l;
    }();
    return logs;
}

bool Read(const std::string& path, size_t* sessions) {
    camsched_tools::FieldLogReader reader(camsched_tools::FieldReadOptions{"bench.log", nullptr});
    std::string why;
    if (!camsched_tools::ReadInputLines(
            path, camsched_tools::InputKind::Log,
            [&reader](std::string_view line, size_t number) { reader.Line(line, number); }, &why))
        return false;
    const camsched_tools::FieldLog log = reader.Finish();
    *sessions = log.sessions.size();
    return true;
}

void BM_FieldLogRead(benchmark::State& state) {
    const LogFile& f = TheLogs().day;
    if (f.path.empty()) {
        state.SkipWithError("the example session did not run");
        return;
    }
    size_t sessions = 0;
    for (auto _ : state) {
        if (!Read(f.path, &sessions)) {
            state.SkipWithError("the log cannot be read");
            return;
        }
    }
    if (sessions != f.sessions) state.SkipWithError("the reader did not find every session");
    state.counters["lines"] = static_cast<double>(f.lines);
    state.counters["bytes"] = static_cast<double>(f.bytes);
    state.counters["sessions"] = static_cast<double>(sessions);
}

void BM_GrepCount(benchmark::State& state) {
    const LogFile& f = TheLogs().day;
    if (f.path.empty()) {
        state.SkipWithError("the example session did not run");
        return;
    }
    std::string tag = ZrVeloSched::kLogTag;
    std::string grep = "grep", count = "-c", fixed = "-F", path = f.path;
    char* argv[] = {grep.data(), count.data(), fixed.data(), tag.data(), path.data(), nullptr};
    // Its count to a file: on /dev/null GNU grep stops at the first match.
    const std::string countFile = f.path + ".count";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, countFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    for (auto _ : state) {
        pid_t pid = 0;
        int status = 0;
        if (posix_spawnp(&pid, "grep", &actions, nullptr, argv, environ) != 0 || waitpid(pid, &status, 0) != pid ||
            !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("grep failed");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    std::remove(countFile.c_str());
    state.counters["lines"] = static_cast<double>(f.lines);
}

void BM_FieldLogHeap(benchmark::State& state) {
    const LogFile& f = state.range(0) == kLines ? TheLogs().day : TheLogs().halfNoise;
    if (f.path.empty()) {
        state.SkipWithError("the example session did not run");
        return;
    }
    size_t sessions = 0;
    for (auto _ : state) {
        g_liveBytes = g_peakBytes = 0;
        g_counting = true;
        const bool read = Read(f.path, &sessions);
        g_counting = false;
        if (!read) {
            state.SkipWithError("the log cannot be read");
            return;
        }
    }
    state.counters["lines"] = static_cast<double>(f.lines);
    state.counters["peak_bytes"] = static_cast<double>(g_peakBytes);
    state.counters["library_bytes"] = static_cast<double>(f.libraryBytes);
    state.counters["peak_per_library_byte"] = static_cast<double>(g_peakBytes) / static_cast<double>(f.libraryBytes);
}

}  // namespace

BENCHMARK(BM_FieldLogRead)->Arg(kLines)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GrepCount)->Arg(kLines)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FieldLogHeap)->Arg(kLines)->Arg(kLines / 30 * 15)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
    benchmark::AddCustomContext("peer:BM_FieldLogRead", "BM_GrepCount");
    benchmark::AddCustomContext("target:field log against grep", "3.0 BM_FieldLogRead");
    benchmark::AddCustomContext("counters:BM_FieldLogHeap", "peak_bytes/library_bytes");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
