// A minimal camera host: loads libcamschedVelo.so, reports one camera
// session through the entry table and checks every result.
//
//   camsched-example-host [--verbose | --log FILE] [LIBRARY]
//
// LIBRARY defaults to libcamschedVelo.so, found by the dynamic loader's
// search path. The results go to standard output; the library's log lines
// only with --verbose (to standard error) or --log FILE.
//
// Exit status 0 when every call gave the expected result, 1 otherwise.
#include <android/log.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstring>

#include "schedVelo.h"

namespace {

const char kApp[] = "com.example.camera";

std::FILE* g_logFile = nullptr;

char PriorityLetter(int priority) {
    switch (priority) {
        case ANDROID_LOG_ERROR:
            return 'E';
        case ANDROID_LOG_WARN:
            return 'W';
        case ANDROID_LOG_INFO:
            return 'I';
        case ANDROID_LOG_DEBUG:
            return 'D';
        default:
            return 'V';
    }
}

void LogToFile(const struct __android_logger_data* data, const char* message) {
    std::fprintf(g_logFile, "%c/%s: %s\n", PriorityLetter(data->priority), data->tag ? data->tag : "",
                 message ? message : "");
}

void DropLog(const struct __android_logger_data*, const char*) {}

// The library writes through the process's liblog, which it brought in with
// it: the host asks that copy to send the lines to g_logFile, or nowhere.
bool RouteLibraryLog() {
    void* liblog = dlopen("liblog.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (liblog == nullptr) liblog = dlopen("liblog.so", RTLD_NOW | RTLD_NOLOAD);
    if (liblog == nullptr) return false;
    const auto setLogger =
        reinterpret_cast<decltype(&__android_log_set_logger)>(dlsym(liblog, "__android_log_set_logger"));
    if (setLogger != nullptr) setLogger(g_logFile != nullptr ? LogToFile : DropLog);
    dlclose(liblog);
    return setLogger != nullptr;
}

bool Expect(const char* call, int result) {
    if (result == 0) {
        std::printf("host: %s -> 0\n", call);
        return true;
    }
    std::fprintf(stderr, "host: %s failed: %d\n", call, result);
    return false;
}

bool TableIsFilled(const SchedVeloEntryTable& t) {
    return t.size == sizeof(SchedVeloEntryTable) && t.InitializeFunc && t.IsUseVeloEnabledFunc && t.veloEnableFunc &&
           t.veloDisableFunc && t.RealTimeDetectionEscapeFunc && t.UnInitializeFunc;
}

// One session: open the camera, preview, close. Whatever was enabled is
// disabled again before UnInitializeFunc, which releases nothing itself.
bool Session(const SchedVeloEntryTable& t) {
    if (!Expect("InitializeFunc", t.InitializeFunc())) return false;
    if (!t.IsUseVeloEnabledFunc()) {
        // The configuration asks hosts not to report scenes.
        std::printf("host: configuration switched off, no scenes reported\n");
        t.UnInitializeFunc();
        return true;
    }

    bool ok = true;
    VeloSetParam open{VELO_MODE_OPEN_CAMERA, kApp, 0};
    ok &= Expect("veloEnableFunc(openCamera)", t.veloEnableFunc(open));
    ok &= Expect("veloDisableFunc(openCamera)", t.veloDisableFunc(open));

    VeloSetParam preview{VELO_MODE_BACK_NORMAL_PREVIEW, kApp, 0};
    if (Expect("veloEnableFunc(backNormalPreview)", t.veloEnableFunc(preview))) {
        // Once per frame while the configured scene is active; only every
        // 128th count is looked at. true: re-applied at a new thermal level.
        unsigned reapplied = 0;
        for (unsigned frame = 1; frame <= 512; ++frame) {
            if (t.RealTimeDetectionEscapeFunc(frame)) ++reapplied;
        }
        std::printf("host: RealTimeDetectionEscapeFunc re-applied %u time(s)\n", reapplied);
        // A refused release leaves the configuration applied: report it.
        ok &= Expect("veloDisableFunc(backNormalPreview)", t.veloDisableFunc(preview));
    } else {
        ok = false;
    }

    VeloSetParam close{VELO_MODE_CLOSE_CAMERA, kApp, 0};
    ok &= Expect("veloEnableFunc(closeCamera)", t.veloEnableFunc(close));
    ok &= Expect("veloDisableFunc(closeCamera)", t.veloDisableFunc(close));

    t.UnInitializeFunc();
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    const char* library = "libcamschedVelo.so";
    const char* logPath = nullptr;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--verbose") == 0) {
            verbose = true;
        } else if (std::strcmp(argv[i], "--log") == 0 && i + 1 < argc) {
            logPath = argv[++i];
        } else if (argv[i][0] == '-') {
            std::fprintf(stderr, "usage: camsched-example-host [--verbose | --log FILE] [LIBRARY]\n");
            return 1;
        } else {
            library = argv[i];
        }
    }
    if (logPath != nullptr) {
        g_logFile = std::fopen(logPath, "w");
        if (g_logFile == nullptr) {
            std::fprintf(stderr, "host: cannot write %s\n", logPath);
            return 1;
        }
    }
    void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        std::fprintf(stderr, "host: cannot load %s: %s\n", library, dlerror());
        return 1;
    }
    if (verbose && g_logFile == nullptr) g_logFile = stderr;
    if (!RouteLibraryLog())
        std::fprintf(stderr, "host: no liblog in the process; the library's lines go where liblog sends them\n");
    dlerror();
    void* symbol = dlsym(handle, "SchedVeloEntry");
    const char* error = dlerror();
    if (error != nullptr || symbol == nullptr) {
        std::fprintf(stderr, "host: %s has no SchedVeloEntry: %s\n", library, error ? error : "null symbol");
        dlclose(handle);
        return 1;
    }
    const auto entry = reinterpret_cast<SchedVeloEntryFn>(symbol);

    SchedVeloEntryTable table{};
    entry(&table);
    if (!TableIsFilled(table)) {
        std::fprintf(stderr, "host: SchedVeloEntry left the table incomplete\n");
        dlclose(handle);
        return 1;
    }

    bool ok = Session(table);
    if (dlclose(handle) != 0) {
        std::fprintf(stderr, "host: dlclose: %s\n", dlerror());
        ok = false;
    }
    std::printf("host: session %s\n", ok ? "done" : "FAILED");
    if (g_logFile != nullptr && g_logFile != stderr && std::fclose(g_logFile) != 0) {
        std::fprintf(stderr, "host: cannot write %s\n", logPath);
        ok = false;
    }
    return ok ? 0 : 1;
}
