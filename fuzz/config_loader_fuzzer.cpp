// The input is the decrypted text of the power configuration. It is loaded
// through the service's own initialisation, then every scene it names is
// requested and released, so the parameter tree, the level fallback and the
// temperature table built from hostile input are all walked.
#include <android/log.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <cutils/properties.h>

#include "cipher_feed.h"
#include "schedVeloDebug.h"
#include "schedVeloParam.h"
#include "schedVeloService.h"
#include "schedVeloVocabulary.h"

using namespace ZrVeloSched;

namespace {

const size_t kMaxScenesPerInput = 4;
const size_t kMaxForcedTemperatures = 3;

// The formatted line is still built (so a bad format argument is caught);
// writing it out would only slow the fuzzer down.
void DiscardLog(const struct __android_logger_data*, const char* message) {
    volatile size_t sink = 0;
    for (const char* p = message; p != nullptr && *p != '\0'; ++p) sink = sink + 1;
    (void)sink;
}

bool SceneForName(const std::string& name, sceneMode* mode, std::string* appName) {
    if (FindSceneByName(name, mode)) {
        appName->clear();
        return true;
    }
    const size_t prefix = sizeof(kThirdPartyAppScene) - 1;
    if (name.compare(0, prefix, kThirdPartyAppScene) == 0) {
        *mode = VELO_MODE_THIRD_PARTY_APP;
        *appName = name.substr(prefix);
        return true;
    }
    return false;
}

void Request(sceneMode mode, const std::string& appName, int32_t durationMs) {
    VeloSetParam request{mode, appName, durationMs};
    const VeloSetParam before = request;
    veloEnableFunc(request);
    RealTimeDetectionEscapeFunc(1);
    veloDisableFunc(request);
    // The library reads the host's record and never changes it.
    if (request.sceneMode != before.sceneMode || request.appName != before.appName ||
        request.durationMs != before.durationMs) {
        __builtin_trap();
    }
}

// With the debug switch on, the forced temperature picks the level: walk the
// file's own temperatures, changing it between enable and the escape so the
// escape re-applies at the new level.
void ForcedTemperatures(sceneMode mode, const std::string& appName, const std::map<int32_t, int32_t>& table) {
    std::vector<int32_t> temperatures{0, 200};
    for (const auto& entry : table) {
        if (temperatures.size() >= kMaxForcedTemperatures + 2) break;
        temperatures.push_back(entry.first);
    }
    property_set(kPropertyDebug, "1");
    property_set(kPropertyIsPrint, "1");
    for (size_t i = 0; i < temperatures.size(); ++i) {
        VeloSetParam request{mode, appName, 0};
        property_set(kPropertyTemperature, std::to_string(temperatures[i]).c_str());
        veloEnableFunc(request);
        property_set(kPropertyTemperature, std::to_string(temperatures[(i + 1) % temperatures.size()]).c_str());
        RealTimeDetectionEscapeFunc(static_cast<unsigned int>(i));
        veloDisableFunc(request);
    }
    // Unset again: later inputs start with the switch off.
    property_set(kPropertyTemperature, "");
    property_set(kPropertyIsPrint, "");
    property_set(kPropertyDebug, "");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    __android_log_set_logger(DiscardLog);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    camsched_fuzz::FeedPlainText(data, size);
    UnInitializeFunc();
    const int loaded = InitializeFunc();
    camsched_fuzz::FeedPlainText(nullptr, 0);

    schedVeloParam* param = schedVeloParam::GetInstance();
    for (int temperature : {INT_MIN, -40, 0, 1, 37, 45, 60, 100, INT_MAX}) {
        param->GetLevelByTemperation(temperature);
    }
    if (loaded != 0) return 0;

    // Entries straight from the tree, at their own level and one above.
    std::set<std::string> names;
    for (const VeloParamInfo& info : param->VeloParamInfos()) {
        if (names.size() >= kMaxScenesPerInput) break;
        names.insert(info.sceneName);
        for (int32_t level : {info.thermalLevel, info.thermalLevel == INT_MAX ? 0 : info.thermalLevel + 1}) {
            xmlInputInfo key{info.sceneName, level};
            xmlOutputInfo out{};
            param->GetParamFromParameterTree(key, &out);
            for (const OutputInfo& setting : out.params) {
                int id = setting.id;
                param->GetParamStrByID(id);
            }
        }
    }

    // The same scenes as the host would ask for them.
    bool forced = false;
    for (const std::string& name : names) {
        sceneMode mode;
        std::string appName;
        if (!SceneForName(name, &mode, &appName)) continue;
        Request(mode, appName, 0);
        if (!forced) {
            ForcedTemperatures(mode, appName, param->TemperatureLevelMap());
            forced = true;
        }
    }
    Request(VELO_MODE_OPEN_CAMERA, "", 0);
    Request(VELO_MODE_DEFAULT_SCENE_MODE_HINT, "", 20000);
    return 0;
}
