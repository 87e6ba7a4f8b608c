#include "query.h"

#include <CamCipher.h>
#include <cutils/properties.h>
#include <lumenperf_host.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "config_io.h"
#include "log_sink.h"
#include "schedVeloParam.h"
#include "schedVeloVocabulary.h"
#include "velo_trace.h"

namespace camsched_tools {
namespace {

const char kDebugEnable[] = "vendor.debug.camera.sched.debug.enable";
const char kDebugTemperature[] = "vendor.debug.camera.sched.temperature";

struct Capture {
    bool print = false;
    std::vector<std::string> held;  // lines of initialisation, shown only if it fails
    std::vector<VeloCall> calls;
};

void Observe(void* user, const VeloHostCall* call) {
    Capture* c = static_cast<Capture*>(user);
    c->calls.push_back(CopyCall(*call));
    if (c->print) std::printf("  velo: %s\n", FormatCall(c->calls.back()).c_str());
}

bool ParseScene(const std::string& text, int32_t* scene) {
    for (const auto& kv : ZrVeloSched::sceneNameMap) {
        if (kv.second == text) {
            *scene = kv.first;
            return true;
        }
    }
    if (text.empty() || text.find_first_not_of("+-0123456789") != std::string::npos) return false;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno || *end || v < INT32_MIN || v > static_cast<long long>(UINT32_MAX)) return false;
    *scene = static_cast<int32_t>(static_cast<uint32_t>(v));
    return true;
}

void PrintNamed(const VeloCall& call) {
    ZrVeloSched::schedVeloParam* param = ZrVeloSched::schedVeloParam::GetInstance();
    for (size_t i = 0; i < call.ids.size() && i < call.values.size(); ++i) {
        int id = call.ids[i];
        const std::string name = param->GetParamStrByID(id);
        const std::string label = (name.empty() ? std::string("?") : name) + " (" + std::to_string(call.ids[i]) + ")";
        std::printf("  %-42s %d\n", label.c_str(), call.values[i]);
    }
}

}  // namespace

int RunQuery(const QueryOptions& q) {
    int32_t scene = 0;
    if (!ParseScene(q.scene, &scene)) {
        std::fprintf(stderr, "camsched-config: unknown scene '%s' (a scene name or a 32-bit number)\n",
                     q.scene.c_str());
        return 2;
    }
    std::vector<unsigned char> input;
    std::string why;
    if (!ReadFile(q.file, Sit::CamCipher::kMaxPlainLength + 64, &input, &why)) {
        std::fprintf(stderr, "camsched-config: %s\n", why.c_str());
        return 2;
    }
    if (IsSealed(input) && !std::getenv("CAMSCHED_KEY_FILE")) {
        std::fprintf(stderr, "camsched-config: %s is encrypted: give its key with --key FILE or CAMSCHED_KEY_FILE\n",
                     q.file.c_str());
        return 2;
    }
    CollectCipherLines();
    TempDir dir;
    if (!dir.ok() || !PrepareDeviceRoot(dir, input, &why)) {
        std::fprintf(stderr, "camsched-config: %s\n", dir.ok() ? why.c_str() : "cannot create a temporary folder");
        return 2;
    }
    setenv("CAMSCHED_DEVICE_ROOT", dir.path().c_str(), 1);

    std::vector<std::pair<std::string, std::string>> props;
    if (q.haveTemperature) {
        props.emplace_back(kDebugEnable, "1");
        props.emplace_back(kDebugTemperature, std::to_string(q.temperature));
    }
    props.insert(props.end(), q.props.begin(), q.props.end());
    for (const auto& p : props) {
        if (property_set(p.first.c_str(), p.second.c_str()) != 0) {
            std::fprintf(stderr, "camsched-config: cannot set property '%s'\n", p.first.c_str());
            return 2;
        }
    }

    Capture capture;
    capture.print = q.verbose;
    SetLogHandler([&capture](int prio, const std::string& tag, const std::string& msg) {
        const std::string line = "  log: " + FormatLogLine(prio, tag, msg);
        if (capture.print)
            std::printf("%s\n", line.c_str());
        else
            capture.held.push_back(line);
    });
    veloHostSetObserver(Observe, &capture);

    const char* name = nullptr;
    const auto known = ZrVeloSched::sceneNameMap.find(static_cast<sceneMode>(scene));
    if (known != ZrVeloSched::sceneNameMap.end()) name = known->second.c_str();
    std::printf("query: %s (scene %d)", name ? name : "unknown scene", scene);
    if (!q.app.empty()) std::printf(", app %s", q.app.c_str());
    if (q.durationMs) std::printf(", duration %d ms", q.durationMs);
    if (q.haveTemperature)
        std::printf(", temperature %d (through the debug properties)\n", q.temperature);
    else
        std::printf(", no debug temperature (the library maps temperature 0)\n");

    SchedVeloEntryTable table{};
    SchedVeloEntry(&table);
    const int init = table.InitializeFunc();
    if (init != 0) {
        for (const std::string& l : capture.held) std::printf("%s\n", l.c_str());
        std::printf("the library cannot initialise with this configuration (InitializeFunc = %d)\n", init);
        veloHostSetObserver(nullptr, nullptr);
        SetLogHandler(LogHandler());
        return 1;
    }
    // From here on every line belongs to the request.
    capture.held.clear();
    capture.print = true;
    capture.calls.clear();

    VeloSetParam param{};
    param.sceneMode = static_cast<sceneMode>(scene);
    param.appName = q.app;
    param.durationMs = q.durationMs;
    const int result = table.veloEnableFunc(param);
    veloHostSetObserver(nullptr, nullptr);
    SetLogHandler(LogHandler());

    std::printf("veloEnableFunc = %d\n", result);
    if (capture.calls.empty()) {
        std::printf("request: none\n");
        return 1;
    }
    for (const VeloCall& c : capture.calls) {
        std::printf("request: %s\n", FormatCall(c).c_str());
        if (!c.isEvent) PrintNamed(c);
    }
    return result == 0 ? 0 : 1;
}

}  // namespace camsched_tools
