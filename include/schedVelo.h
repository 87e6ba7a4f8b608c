// Host-facing interface of libcamschedVelo.so: the scene enumeration, the
// request record, the entry table and the constant vocabulary shared by the
// scheduler's units.
#ifndef CAMSCHED_SCHEDVELO_H
#define CAMSCHED_SCHEDVELO_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>

#define SCHEDVELO_EXPORT __attribute__((visibility("default")))

// Scene values cross the host boundary; the numbers are fixed.
enum sceneMode : int32_t {
    VELO_MODE_OPEN_CAMERA = 0,
    VELO_MODE_CLOSE_CAMERA = 1,
    VELO_MODE_SNAPSHOT_CAPTURE = 2,
    VELO_MODE_THIRD_PARTY_CAPTURE = 3,
    VELO_MODE_QRSCAN = 4,
    VELO_MODE_OPEN_CAMERA_THIRD_PARTY = 5,
    VELO_MODE_CLOSE_CAMERA_THIRD_PARTY = 6,
    VELO_MODE_CAMERA_BOOST_DEFAULT = 7,
    VELO_MODE_QRSCAN_CLOSE = 8,
    VELO_MODE_FRONT_NORMAL_PREVIEW = 9,
    VELO_MODE_BACK_NORMAL_PREVIEW = 10,
    VELO_MODE_BACK_AI_CAPTURE_PREVIEW = 11,
    VELO_MODE_BACK_NORMAL_ZOOM_EIS_PREVIEW = 12,
    VELO_MODE_BACK_NORMAL_COLLABORATION_PREVIEW = 13,
    VELO_MODE_NIGHT_VIDEO_PREVIEW = 14,
    VELO_MODE_PERSON_TRACKING = 15,
    VELO_MODE_FRONT_PORTRAIT_PREVIEW = 16,
    VELO_MODE_BACK_PORTRAIT_PREVIEW = 17,
    VELO_MODE_APERTURE_PREVIEW = 18,
    VELO_MODE_PANORAMA_PREVIEW = 19,
    VELO_MODE_FRONT_NIGHT_PREVIEW = 20,
    VELO_MODE_BACK_NIGHT_PREVIEW = 21,
    VELO_MODE_PROFESSIONAL_PREVIEW = 22,
    VELO_MODE_PROFESSIONAL_VIDEO_PREVIEW = 23,
    VELO_MODE_PROFESSIONAL_VIDEO_PREVIEW_60FPS = 24,
    VELO_MODE_DOCUMENT_SCAN_PREVIEW = 25,
    VELO_MODE_FRONT_WATER_MARK_PREVIEW = 26,
    VELO_MODE_BACK_WATER_MARK_PREVIEW = 27,
    VELO_MODE_SUPER_MACRO_PREVIEW = 28,
    VELO_MODE_ULTRA_HIGH_RES_PREVIEW = 29,
    VELO_MODE_SLOW_MO_PREVIEW = 30,
    VELO_MODE_FRONT_NORMAL_VIDEO_ENCODE_30FPS = 31,
    VELO_MODE_BACK_NORMAL_VIDEO_ENCODE_30FPS = 32,
    VELO_MODE_FRONT_NORMAL_VIDEO_ENCODE_LITE = 33,
    VELO_MODE_BACK_NORMAL_VIDEO_ENCODE_LITE = 34,
    VELO_MODE_FRONT_NORMAL_VIDEO_ENCODE_4K30 = 35,
    VELO_MODE_BACK_NORMAL_VIDEO_ENCODE_4K30 = 36,
    VELO_MODE_FRONT_NORMAL_VIDEO_ENCODE_4K60 = 37,
    VELO_MODE_BACK_NORMAL_VIDEO_ENCODE_4K60 = 38,
    VELO_MODE_FRONT_NORMAL_VIDEO_ENCODE_60FPS = 39,
    VELO_MODE_BACK_NORMAL_VIDEO_ENCODE_60FPS = 40,
    VELO_MODE_NORMAL_VIDEO_ENCODE_60FPS = 41,
    VELO_MODE_NORMAL_VIDEO_ENCODE_HFR = 42,
    VELO_MODE_NORMAL_VIDEO_ENCODE_HFR_480FPS = 43,
    VELO_MODE_NORMAL_VIDEO_ENCODE_8K30 = 44,
    VELO_MODE_NORMAL_VIDEO_ENCODE_LINK = 45,
    VELO_MODE_NORMAL_VIDEO_ENCODE_TIMELAPSE = 46,
    VELO_MODE_FRON_DUAL_VIDEO_ENCODE = 47,
    VELO_MODE_BACK_DUAL_VIDEO_ENCODE = 48,
    VELO_MODE_FRONT_SINGLE_VIDEO_ENCODE = 49,
    VELO_MODE_BACK_SINGLE_VIDEO_ENCODE = 50,
    VELO_MODE_MOVIE_FHD = 51,
    VELO_MODE_MOVIE_FHD_60FPS = 52,
    VELO_MODE_MOVIE_4K = 53,
    VELO_MODE_MOVIE_4K_60FPS = 54,
    VELO_MODE_BACK_LIVEPHOTO_PREVIEW = 55,
    VELO_MODE_FRNOT_LIVEPHOTO_PREVIEW = 56,
    VELO_MODE_THIRD_PARTY_APP = 57,
    VELO_MODE_DEFAULT_SCENE_MODE_HINT = 58,
    VELO_MODE_COUNT = 59,
};

// One scene request from the host. Laid out by the platform's ordinary rules;
// host and library must share the standard library that lays out appName.
struct VeloSetParam {
    ::sceneMode sceneMode;
    std::string appName;
    int32_t durationMs;
};
static_assert(sizeof(sceneMode) == 4, "sceneMode crosses the host boundary as 32 bits");
static_assert(offsetof(VeloSetParam, appName) == alignof(std::string),
              "appName follows the 32-bit scene at the string's alignment");
static_assert(offsetof(VeloSetParam, durationMs) == offsetof(VeloSetParam, appName) + sizeof(std::string),
              "durationMs follows appName without padding");

// The 64-byte table the host owns and SchedVeloEntry fills.
struct SchedVeloEntryTable {
    uint32_t size;
    uint8_t reserved[12];
    int (*InitializeFunc)();
    bool (*IsUseVeloEnabledFunc)();
    int (*veloEnableFunc)(VeloSetParam& param);
    int (*veloDisableFunc)(VeloSetParam& param);
    bool (*RealTimeDetectionEscapeFunc)(unsigned int count);
    void (*UnInitializeFunc)();
};
static_assert(sizeof(SchedVeloEntryTable) == 64, "the host allocates 64 bytes");
static_assert(offsetof(SchedVeloEntryTable, InitializeFunc) == 16 &&
                  offsetof(SchedVeloEntryTable, IsUseVeloEnabledFunc) == 24 &&
                  offsetof(SchedVeloEntryTable, veloEnableFunc) == 32 &&
                  offsetof(SchedVeloEntryTable, veloDisableFunc) == 40 &&
                  offsetof(SchedVeloEntryTable, RealTimeDetectionEscapeFunc) == 48 &&
                  offsetof(SchedVeloEntryTable, UnInitializeFunc) == 56,
              "slot offsets are part of the host interface");

extern "C" SCHEDVELO_EXPORT void SchedVeloEntry(SchedVeloEntryTable* table);
using SchedVeloEntryFn = void (*)(SchedVeloEntryTable* table);

namespace ZrVeloSched {

// Boost command ids of the Velo service for the nine basic scenes.
enum VeloCmdIdEnum : int32_t {
    CAMERA_OPEN = 4420,
    CAMERA_CLOSE = 4421,
    CAMERA_SNAPSHOT_CAPTURE_LEVEL_3 = 4424,
    CAMERA_THIRD_PARTY_CAPTURE_LEVEL_1 = 4426,
    CAMERA_THIRD_PARTY_QRSCAN = 4429,
    CAMERA_OPEN_THIRD_PARTY = 4430,
    CAMERA_CLOSE_THIRD_PARTY = 4431,
    CAMERA_BOOST_DEFAULT = 4432,
    CAMERA_THIRD_PARTY_QRSCAN_ClOSE = 4433,
};

// Scenes 0..8 are served by boost events, 9 and above by the configuration.
constexpr uint32_t kLastBasicScene = VELO_MODE_QRSCAN_CLOSE;

// Tag ids with a meaning of their own to the actuator.
constexpr int32_t kTagDuration = 98;   // "VELO_TAG_SETCONIFG_DURATION"
constexpr int32_t kTagLCpuMax = 1;
constexpr int32_t kTagMCpuMax = 4;
constexpr int32_t kTagBCpuMax = 7;

// Constant vocabulary, complete before the host can reach SchedVeloEntry.
extern const std::unordered_map<sceneMode, std::string> sceneNameMap;
extern const std::map<int32_t, int32_t> levelValueMap;
extern const std::unordered_map<sceneMode, std::pair<VeloCmdIdEnum, std::string>> boostCmdMap;
extern const std::map<std::string, int32_t> tagIdMap;
extern const std::map<sceneMode, const char*> sceneModeNameMap;

}  // namespace ZrVeloSched

#endif  // CAMSCHED_SCHEDVELO_H
