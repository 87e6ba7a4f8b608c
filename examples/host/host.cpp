// A minimal camera host: loads libcamschedVelo.so, reports one camera
// session through the entry table and checks every result.
//
//   camsched-example-host [LIBRARY]    default: libcamschedVelo.so, found by
//                                      the dynamic loader's search path
//
// Exit status 0 when every call gave the expected result, 1 otherwise.
#include <dlfcn.h>

#include <cstdio>

#include "schedVelo.h"

namespace {

const char kApp[] = "com.example.camera";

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
    const char* library = argc > 1 ? argv[1] : "libcamschedVelo.so";
    void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        std::fprintf(stderr, "host: cannot load %s: %s\n", library, dlerror());
        return 1;
    }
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
    return ok ? 0 : 1;
}
