// The scheduler's host path over generated configurations of 8, 60, 480 and
// 4000 (scene, level) entries of 20 settings each, the log sink discarding
// every line. Each subject has a peer measured in the same run:
//
//   BM_Initialize/N   UnInitializeFunc + InitializeFunc (a full load)
//                     against BM_DecryptParse/N, decrypting and parsing the
//                     same file with the same XMLDocument settings;
//   BM_LoadFloor/N    decrypting, parsing, reading every element's name,
//                     attributes and text once and writing as many built
//                     lines as the load writes: what any load under the
//                     library's rules costs, against BM_DecryptParse/N;
//   BM_Enable/N       a configured-scene veloEnableFunc, against BM_Enable/8;
//   BM_Disable/N      veloDisableFunc of that scene (releases each time);
//   BM_EscapeEarlyReturn  RealTimeDetectionEscapeFunc with a count that is
//                     not a multiple of 128, against BM_MutexLockUnlock;
//   BM_HeapRetained/N heap that InitializeFunc leaves in use (mallinfo2,
//                     mmapped blocks included) against the file's plain-text
//                     size, each in a fresh child of a helper forked before
//                     any load, so the order of the benchmarks does not matter;
//   BM_LoadPeakHeap/N the most bytes of operator new blocks (their usable
//                     size) alive at once during InitializeFunc, against the
//                     file's plain-text size, in the same kind of child, for a
//                     file 100 times the size of the example configuration;
//                     beside it the same count for decryption and parsing
//                     alone, the floor that XMLDocument::Parse(data, length)
//                     sets: the decrypted text is alive until it returns.
//
// After the run a table gives each ratio and its bound, from the medians when
// repetitions are asked for.
// With --perf_gate, the load, enable, disable and escape calls instead run a
// fixed number of times for scripts/perf-gate.sh (bench/perf_gate.h).
#include <android/log.h>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tinyxml2.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "CamCipher.h"
#include "config_gen.h"
#include "perf_gate.h"
#include "schedVelo.h"
#include "schedVeloConfigFile.h"
#include "schedVeloLogMessages.h"

namespace {

// Counting of operator new blocks, on only while a load is measured. Every
// library of the process (tinyxml2 and the cipher included) allocates
// through these.
bool g_counting = false;
long long g_liveBytes = 0;
long long g_peakBytes = 0;

void* CountedAllocate(size_t size) {
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) std::abort();
    if (g_counting) {
        g_liveBytes += static_cast<long long>(malloc_usable_size(p));
        if (g_liveBytes > g_peakBytes) g_peakBytes = g_liveBytes;
    }
    return p;
}

void CountedRelease(void* p) {
    if (p != nullptr && g_counting) g_liveBytes -= static_cast<long long>(malloc_usable_size(p));
    std::free(p);
}

}  // namespace

void* operator new(size_t size) { return CountedAllocate(size); }
void* operator new[](size_t size) { return CountedAllocate(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return CountedAllocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return CountedAllocate(size); }
void operator delete(void* p) noexcept { CountedRelease(p); }
void operator delete[](void* p) noexcept { CountedRelease(p); }
void operator delete(void* p, size_t) noexcept { CountedRelease(p); }
void operator delete[](void* p, size_t) noexcept { CountedRelease(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { CountedRelease(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { CountedRelease(p); }

namespace {

using ZrVeloSched::kLogTag;
constexpr const char* kConfigPath = ZrVeloSched::xmlConfigPath;
constexpr int kSizes[] = {8, 60, 480, 4000};
constexpr int kTagsPerEntry = 20;
// Configured in every generated file at levels 0..7; temperature 0 is level 0.
constexpr sceneMode kScene = VELO_MODE_NIGHT_VIDEO_PREVIEW;
constexpr char kSceneName[] = "nightVideoPreview";
constexpr unsigned int kEscapeCount = 129;

constexpr double kInitializeBound = 1.4;
constexpr double kEnableGrowthBound = 1.5;
constexpr double kEscapeBound = 2.0;
constexpr double kHeapBound = 2.0;
constexpr double kPeakHeapBound = 5.0;
// The peak is measured on a file this many times the example's size.
constexpr int kPeakScale = 100;
// Size of examples/camerapowerconfig.xml when this was written; used only
// when the file cannot be read beside the sources.
constexpr size_t kExampleBytesFallback = 23579;

void DiscardLine(const struct __android_logger_data*, const char*) {}

struct Device {
    std::string root;
    size_t plainBytes = 0;
};

std::string g_workDir;
std::map<int, Device> g_devices;
int g_peakEntries = 0;  // the file of kPeakScale times the example's size
SchedVeloEntryTable g_table{};
size_t g_processOnceBytes = 0;

// The heap helper: entries counts go down g_heapRequest, retained bytes (or
// -1) come back up g_heapAnswer.
pid_t g_heapHelper = -1;
int g_heapRequest = -1;
int g_heapAnswer = -1;

size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

bool MakeDirs(const std::string& path) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        if (mkdir(path.substr(0, slash).c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

bool WriteText(const std::string& path, const std::string& text) {
    FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && ok;
}

size_t ExampleBytes() {
    std::string path = __FILE__;
    path = path.substr(0, path.rfind('/') + 1) + "../examples/camerapowerconfig.xml";
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || info.st_size <= 0) return kExampleBytesFallback;
    return static_cast<size_t>(info.st_size);
}

bool PrepareDevices() {
    char dir[] = "/tmp/bench_schedulerXXXXXX";
    if (mkdtemp(dir) == nullptr) return false;
    g_workDir = dir;
    const std::string key = g_workDir + "/key";
    if (!WriteText(key, "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f\n")) return false;
    setenv("CAMSCHED_KEY_FILE", key.c_str(), 1);

    const camsched_gen::TemperatureTable temperatures = camsched_gen::DefaultTemperatures();
    auto text = [&temperatures](int entries) {
        return camsched_gen::ConfigXml(camsched_gen::SizedScenes(entries, kTagsPerEntry, kSceneName), &temperatures);
    };
    std::vector<int> sizes(std::begin(kSizes), std::end(kSizes));
    // Entries grow the text in proportion; one trial size gives the count.
    const size_t peakBytes = kPeakScale * ExampleBytes();
    const size_t trialBytes = text(kSizes[0]).size();
    g_peakEntries = static_cast<int>(static_cast<double>(peakBytes) * kSizes[0] / static_cast<double>(trialBytes));
    sizes.push_back(g_peakEntries);
    for (int entries : sizes) {
        if (g_devices.count(entries) != 0) continue;
        Device device;
        device.root = g_workDir + "/device" + std::to_string(entries);
        const std::string file = device.root + kConfigPath;
        if (!MakeDirs(file.substr(0, file.rfind('/')))) return false;
        const std::string plain = text(entries);
        device.plainBytes = plain.size();
        if (!Sit::CamCipher::DoEncryptFile(file.c_str(), reinterpret_cast<const unsigned char*>(plain.data()),
                                           static_cast<unsigned int>(plain.size())))
            return false;
        g_devices[entries] = device;
    }
    return true;
}

void UseDevice(int entries) { setenv("CAMSCHED_DEVICE_ROOT", g_devices[entries].root.c_str(), 1); }

bool Load(benchmark::State& state, int entries) {
    UseDevice(entries);
    g_table.UnInitializeFunc();
    if (g_table.InitializeFunc() != 0) {
        state.SkipWithError("InitializeFunc failed");
        return false;
    }
    return true;
}

VeloSetParam SceneRequest() {
    VeloSetParam param{};
    param.sceneMode = kScene;
    return param;
}

bool ReadAll(int fd, void* data, size_t size) { return read(fd, data, size) == static_cast<ssize_t>(size); }

bool WriteAll(int fd, const void* data, size_t size) { return write(fd, data, size) == static_cast<ssize_t>(size); }

struct LoadHeap {
    long long retained = -1;   // mallinfo2 after the load, less before
    long long peak = -1;       // operator new bytes alive at once during the load
    long long parsePeak = -1;  // the same for decryption and parsing alone
};

// Decrypts the device's file and parses it as the loader does: the decrypted
// text lives until Parse returns with the document's own copy. False when
// the file cannot be decrypted.
bool DecryptParse(tinyxml2::XMLDocument* doc, tinyxml2::XMLError* result) {
    std::unique_ptr<unsigned char> data;
    unsigned int length = 0;
    if (!Sit::CamCipher::DoDecryptFile(kConfigPath, data, &length)) return false;
    *result = doc->Parse(reinterpret_cast<const char*>(data.get()), length);
    delete[] data.release();
    return true;
}

// The floor of the load's peak: the decrypted text is still alive when
// XMLDocument::Parse(data, length) returns with its own copy and the document.
long long PeakOfDecryptParse() {
    g_liveBytes = 0;
    g_peakBytes = 0;
    g_counting = true;
    bool parsed = false;
    {
        tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
        tinyxml2::XMLError result = tinyxml2::XML_SUCCESS;
        parsed = DecryptParse(&doc, &result) && result == tinyxml2::XML_SUCCESS;
    }
    g_counting = false;
    return parsed ? g_peakBytes : -1;
}

// Runs in a child of the helper, whose heap holds no configuration.
[[noreturn]] void MeasureLoad(int entries, int answer) {
    UseDevice(entries);
    const size_t before = HeapInUse();
    LoadHeap heap;
    g_liveBytes = 0;
    g_peakBytes = 0;
    g_counting = true;
    const int loaded = g_table.InitializeFunc();
    g_counting = false;
    // A sanitizer's allocator reports nothing through mallinfo2.
    if (loaded == 0 && HeapInUse() > 0) {
        heap.retained = static_cast<long long>(HeapInUse() - before);
        heap.peak = g_peakBytes;
        heap.parsePeak = PeakOfDecryptParse();
    }
    _exit(WriteAll(answer, &heap, sizeof heap) ? 0 : 1);
}

bool StartHeapHelper() {
    int request[2];
    int answer[2];
    if (pipe(request) != 0) return false;
    if (pipe(answer) != 0) return false;
    g_heapHelper = fork();
    if (g_heapHelper < 0) return false;
    if (g_heapHelper == 0) {
        close(request[1]);
        close(answer[0]);
        int entries = 0;
        while (ReadAll(request[0], &entries, sizeof entries)) {
            const pid_t child = fork();
            if (child == 0) MeasureLoad(entries, answer[1]);
            int status = 0;
            if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                const LoadHeap failed;
                if (!WriteAll(answer[1], &failed, sizeof failed)) break;
            }
        }
        _exit(0);
    }
    close(request[0]);
    close(answer[1]);
    g_heapRequest = request[1];
    g_heapAnswer = answer[0];
    return true;
}

void StopHeapHelper() {
    if (g_heapHelper <= 0) return;
    close(g_heapRequest);
    close(g_heapAnswer);
    waitpid(g_heapHelper, nullptr, 0);
}

bool HeapOfLoad(int entries, LoadHeap* heap) {
    return WriteAll(g_heapRequest, &entries, sizeof entries) && ReadAll(g_heapAnswer, heap, sizeof *heap) &&
           heap->retained >= 0;
}

// Runs the state's iterations through the measuring child; false (with the
// run marked failed) when it cannot answer.
bool MeasureLoads(benchmark::State& state, LoadHeap* heap) {
    const int entries = static_cast<int>(state.range(0));
    for (auto _ : state) {
        if (!HeapOfLoad(entries, heap)) {
            state.SkipWithError("the measuring child failed (InitializeFunc, or no mallinfo2 under a sanitizer)");
            return false;
        }
    }
    return true;
}

void BM_HeapRetained(benchmark::State& state) {
    LoadHeap heap;
    if (!MeasureLoads(state, &heap)) return;
    const double plain = static_cast<double>(g_devices[static_cast<int>(state.range(0))].plainBytes);
    state.counters["retained_bytes"] = static_cast<double>(heap.retained);
    state.counters["plain_bytes"] = plain;
    state.counters["retained_per_plain"] = static_cast<double>(heap.retained) / plain;
}

void BM_LoadPeakHeap(benchmark::State& state) {
    LoadHeap heap;
    if (!MeasureLoads(state, &heap)) return;
    const double plain = static_cast<double>(g_devices[static_cast<int>(state.range(0))].plainBytes);
    state.counters["peak_bytes"] = static_cast<double>(heap.peak);
    state.counters["plain_bytes"] = plain;
    state.counters["peak_per_plain"] = static_cast<double>(heap.peak) / plain;
    state.counters["parse_peak_bytes"] = static_cast<double>(heap.parsePeak);
    state.counters["parse_peak_per_plain"] = static_cast<double>(heap.parsePeak) / plain;
}

void BM_DecryptParse(benchmark::State& state) {
    UseDevice(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
        tinyxml2::XMLError result = tinyxml2::XML_SUCCESS;
        if (!DecryptParse(&doc, &result)) {
            state.SkipWithError("DoDecryptFile failed");
            return;
        }
        benchmark::DoNotOptimize(result);
        benchmark::DoNotOptimize(doc.FirstChildElement());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(g_devices[static_cast<int>(state.range(0))].plainBytes));
}

// The lines a load of each file writes under the library's tag, counted once.
std::map<int, int> g_loadLines;
int g_countedLines = 0;

void CountLine(const struct __android_logger_data* data, const char*) {
    if (data != nullptr && data->tag != nullptr && std::strcmp(data->tag, kLogTag) == 0) ++g_countedLines;
}

void CountLoadLines() {
    __android_log_set_logger(CountLine);
    for (const auto& device : g_devices) {
        UseDevice(device.first);
        g_table.UnInitializeFunc();
        g_countedLines = 0;
        if (g_table.InitializeFunc() == 0) g_loadLines[device.first] = g_countedLines;
    }
    g_table.UnInitializeFunc();
    __android_log_set_logger(DiscardLine);
}

size_t ReadText(const char* text) { return text == nullptr ? 0 : std::strlen(text); }

void ReadElements(const tinyxml2::XMLElement* element) {
    for (; element != nullptr; element = element->NextSiblingElement()) {
        size_t bytes = ReadText(element->Value());
        for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next())
            bytes += ReadText(a->Value());
        bytes += ReadText(element->GetText());
        benchmark::DoNotOptimize(bytes);
        ReadElements(element->FirstChildElement());
    }
}

// What any load that keeps the library's rules must do besides decrypting and
// parsing: read every element's name, attributes and text once, and write
// the lines the load writes, each already built.
void BM_LoadFloor(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    UseDevice(entries);
    const int lines = g_loadLines[entries];
    const std::string line = "DataStructChange<353>: size is: " + std::to_string(entries) + " " + kSceneName +
                             " - 3 enable 1 durationMs 0 size 20 (id 11 value 285)";
    for (auto _ : state) {
        tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
        tinyxml2::XMLError result = tinyxml2::XML_SUCCESS;
        if (!DecryptParse(&doc, &result)) {
            state.SkipWithError("DoDecryptFile failed");
            return;
        }
        benchmark::DoNotOptimize(result);
        ReadElements(doc.FirstChildElement());
        for (int i = 0; i < lines; ++i) __android_log_write(ANDROID_LOG_INFO, kLogTag, line.c_str());
    }
    state.counters["lines"] = lines;
}

void BM_Initialize(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    UseDevice(entries);
    for (auto _ : state) {
        g_table.UnInitializeFunc();
        if (g_table.InitializeFunc() != 0) {
            state.SkipWithError("InitializeFunc failed");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(g_devices[entries].plainBytes));
}

void BM_Enable(benchmark::State& state) {
    if (!Load(state, static_cast<int>(state.range(0)))) return;
    VeloSetParam param = SceneRequest();
    for (auto _ : state) {
        if (g_table.veloEnableFunc(param) != 0) {
            state.SkipWithError("veloEnableFunc failed");
            return;
        }
    }
}

void BM_Disable(benchmark::State& state) {
    if (!Load(state, static_cast<int>(state.range(0)))) return;
    VeloSetParam param = SceneRequest();
    // A configuration is applied, so every disable sends the releases.
    if (g_table.veloEnableFunc(param) != 0) {
        state.SkipWithError("veloEnableFunc failed");
        return;
    }
    for (auto _ : state) {
        if (g_table.veloDisableFunc(param) != 0) {
            state.SkipWithError("veloDisableFunc failed");
            return;
        }
    }
}

void BM_EscapeEarlyReturn(benchmark::State& state) {
    unsigned int count = kEscapeCount;
    for (auto _ : state) {
        benchmark::DoNotOptimize(count);
        const bool reapplied = g_table.RealTimeDetectionEscapeFunc(count);
        benchmark::DoNotOptimize(reapplied);
    }
}

void BM_MutexLockUnlock(benchmark::State& state) {
    std::mutex mutex;
    for (auto _ : state) {
        mutex.lock();
        benchmark::ClobberMemory();
        mutex.unlock();
    }
}

// Console output as usual, then the ratios against their bounds.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name != "median") continue;
                m_medians[name] = run.GetAdjustedCPUTime();
            } else {
                m_singles[name] = run.GetAdjustedCPUTime();
            }
            const size_t at = name.find("entries:");
            const int entries = at == std::string::npos ? 0 : std::atoi(name.c_str() + at + 8);
            const auto retained = run.counters.find("retained_bytes");
            if (retained != run.counters.end()) {
                m_heap[entries] = {retained->second.value, run.counters.at("plain_bytes").value};
            }
            const auto peak = run.counters.find("peak_bytes");
            if (peak != run.counters.end()) {
                m_peak[entries] = {peak->second.value, run.counters.at("plain_bytes").value};
                m_parsePeak[entries] = run.counters.at("parse_peak_bytes").value;
            }
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n| figure | measured | bound | |\n|---|---:|---:|---|\n");
        for (int entries : kSizes) {
            const std::string n = std::to_string(entries);
            Row("InitializeFunc / decrypt+parse, " + n + " entries", "BM_Initialize/entries:" + n,
                "BM_DecryptParse/entries:" + n, kInitializeBound);
        }
        for (int entries : kSizes) {
            const std::string n = std::to_string(entries);
            Row("load floor (decrypt+parse, read every element, write the load's lines) / decrypt+parse, " + n +
                    " entries",
                "BM_LoadFloor/entries:" + n, "BM_DecryptParse/entries:" + n, 0.0);
            Row("InitializeFunc / load floor, " + n + " entries", "BM_Initialize/entries:" + n,
                "BM_LoadFloor/entries:" + n, 0.0);
        }
        for (int entries : kSizes) {
            const std::string n = std::to_string(entries);
            Row("veloEnableFunc at " + n + " / at 8 entries", "BM_Enable/entries:" + n, "BM_Enable/entries:8",
                entries == 4000 ? kEnableGrowthBound : 0.0);
        }
        Row("escape early return / mutex lock+unlock", "BM_EscapeEarlyReturn", "BM_MutexLockUnlock", kEscapeBound);
        for (const auto& heap : m_heap) {
            const double ratio = heap.second.first / heap.second.second;
            std::printf(
                "| heap after InitializeFunc / plain text, %d entries (%.0f / %.0f bytes) | %.2f | %.2f | %s |\n",
                heap.first, heap.second.first, heap.second.second, ratio, kHeapBound,
                ratio <= kHeapBound ? "ok" : "MISSED");
        }
        for (const auto& peak : m_peak) {
            const double ratio = peak.second.first / peak.second.second;
            std::printf(
                "| peak heap during InitializeFunc / plain text, %d entries (%.0f / %.0f bytes) | %.2f | %.2f | %s |\n",
                peak.first, peak.second.first, peak.second.second, ratio, kPeakHeapBound,
                ratio <= kPeakHeapBound ? "ok" : "MISSED");
            std::printf("| peak heap of decrypt+parse alone / plain text, %d entries (%.0f bytes) | %.2f | | |\n",
                        peak.first, m_parsePeak.at(peak.first), m_parsePeak.at(peak.first) / peak.second.second);
        }
        if (!m_heap.empty()) {
            std::printf(
                "\nNot in the heap figures: %zu bytes kept once per process by the cipher library after its "
                "first use and the service singleton.\n",
                g_processOnceBytes);
        }
    }

private:
    bool Time(const std::string& name, double* out) const {
        const auto median = m_medians.find(name);
        if (median != m_medians.end()) {
            *out = median->second;
            return true;
        }
        const auto single = m_singles.find(name);
        if (single == m_singles.end()) return false;
        *out = single->second;
        return true;
    }

    void Row(const std::string& figure, const std::string& subject, const std::string& peer, double bound) const {
        double a = 0;
        double b = 0;
        if (!Time(subject, &a) || !Time(peer, &b) || b <= 0) return;
        const double ratio = a / b;
        if (bound > 0) {
            std::printf("| %s | %.2f | %.2f | %s |\n", figure.c_str(), ratio, bound, ratio <= bound ? "ok" : "MISSED");
        } else {
            std::printf("| %s | %.2f | | |\n", figure.c_str(), ratio);
        }
    }

    std::map<std::string, double> m_medians;
    std::map<std::string, double> m_singles;
    std::map<int, std::pair<double, double>> m_heap;  // entries -> (retained, plain) bytes
    std::map<int, std::pair<double, double>> m_peak;  // entries -> (peak, plain) bytes
    std::map<int, double> m_parsePeak;                // entries -> peak bytes of decrypt+parse
};

// The gate's cases: the calls of BM_Initialize, BM_Enable, BM_Disable and
// BM_EscapeEarlyReturn, named as their runs are.
void GateCases() {
    for (const auto& load : {std::make_pair(60, 20L), std::make_pair(480, 4L)}) {
        UseDevice(load.first);
        perf_gate::MeasureCalls("BM_Initialize/entries:" + std::to_string(load.first), load.second, [] {
            g_table.UnInitializeFunc();
            benchmark::DoNotOptimize(g_table.InitializeFunc());
        });
    }
    VeloSetParam param = SceneRequest();
    perf_gate::MeasureCalls("BM_Enable/entries:480", 200,
                            [&param] { benchmark::DoNotOptimize(g_table.veloEnableFunc(param)); });
    // Applied, so every disable sends the releases.
    benchmark::DoNotOptimize(g_table.veloEnableFunc(param));
    perf_gate::MeasureCalls("BM_Disable/entries:480", 200,
                            [&param] { benchmark::DoNotOptimize(g_table.veloDisableFunc(param)); });
    unsigned int count = kEscapeCount;
    perf_gate::MeasureCalls("BM_EscapeEarlyReturn", 1000, [&count] {
        benchmark::DoNotOptimize(count);
        benchmark::DoNotOptimize(g_table.RealTimeDetectionEscapeFunc(count));
    });
    g_table.UnInitializeFunc();
}

void RemoveWorkDir() {
    if (g_workDir.empty()) return;
    const std::string command = "rm -rf '" + g_workDir + "'";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", g_workDir.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    const size_t heapAtStart = HeapInUse();
    __android_log_set_logger(DiscardLine);
    if (!PrepareDevices()) {
        std::fprintf(stderr, "cannot write the generated device files under /tmp\n");
        RemoveWorkDir();
        return 1;
    }
    SchedVeloEntry(&g_table);
    if (perf_gate::Requested(argc, argv)) {
        GateCases();
        RemoveWorkDir();
        return 0;
    }

    // What the process keeps once, whatever the file: the cipher library's
    // own state after its first calls, the service singleton (and the list of
    // generated files).
    UseDevice(kSizes[0]);
    {
        std::unique_ptr<unsigned char> data;
        unsigned int length = 0;
        if (Sit::CamCipher::DoDecryptFile(kConfigPath, data, &length)) delete[] data.release();
    }
    benchmark::DoNotOptimize(g_table.IsUseVeloEnabledFunc());
    g_processOnceBytes = HeapInUse() - heapAtStart;
    if (!StartHeapHelper()) std::fprintf(stderr, "no heap helper: the heap benchmarks will fail\n");
    // After the helper is forked: its children must start without a loaded configuration.
    CountLoadLines();

    for (int entries : kSizes)
        benchmark::RegisterBenchmark("BM_HeapRetained", BM_HeapRetained)
            ->ArgName("entries")
            ->Arg(entries)
            ->Iterations(1);
    benchmark::RegisterBenchmark("BM_LoadPeakHeap", BM_LoadPeakHeap)
        ->ArgName("entries")
        ->Arg(g_peakEntries)
        ->Iterations(1);
    for (int entries : kSizes) {
        benchmark::RegisterBenchmark("BM_DecryptParse", BM_DecryptParse)
            ->ArgName("entries")
            ->Arg(entries)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BM_Initialize", BM_Initialize)
            ->ArgName("entries")
            ->Arg(entries)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BM_LoadFloor", BM_LoadFloor)
            ->ArgName("entries")
            ->Arg(entries)
            ->Unit(benchmark::kMicrosecond);
    }
    for (int entries : kSizes) benchmark::RegisterBenchmark("BM_Enable", BM_Enable)->ArgName("entries")->Arg(entries);
    benchmark::RegisterBenchmark("BM_Disable", BM_Disable)->ArgName("entries")->Arg(480);
    benchmark::RegisterBenchmark("BM_EscapeEarlyReturn", BM_EscapeEarlyReturn);
    benchmark::RegisterBenchmark("BM_MutexLockUnlock", BM_MutexLockUnlock);

    benchmark::AddCustomContext("peer:BM_Initialize", "BM_DecryptParse");
    benchmark::AddCustomContext("peer:BM_LoadFloor", "BM_DecryptParse");
    benchmark::AddCustomContext("peer:BM_EscapeEarlyReturn", "BM_MutexLockUnlock");
    benchmark::AddCustomContext("target:initialize", "1.4 ^BM_Initialize/");
    // Bytes against bytes: the ratio of two counters of the same run.
    benchmark::AddCustomContext("counters:BM_LoadPeakHeap", "peak_bytes/plain_bytes");
    benchmark::AddCustomContext("target:peak-heap", "5.0 ^BM_LoadPeakHeap/");
    benchmark::AddCustomContext("target:escape", "2.0 ^BM_EscapeEarlyReturn");

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        StopHeapHelper();
        RemoveWorkDir();
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    StopHeapHelper();
    RemoveWorkDir();
    return 0;
}
