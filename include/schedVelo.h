// Host-facing interface of libcamschedVelo.so: the scene enumeration, the
// request record and the entry table. The vocabulary tables are the
// library's own (src/schedVeloVocabulary.h) and are not exported.
// docs/integration.md has the whole contract of the six functions.
#ifndef CAMSCHED_SCHEDVELO_H
#define CAMSCHED_SCHEDVELO_H

#include <cstddef>
#include <cstdint>
#include <string>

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

// The 64-byte table the host owns and SchedVeloEntry fills. Any slot may be
// called from any thread. "The lock" below is the library's one mutex: the
// calls that take it run one at a time, and it stays held while the Velo
// service is called, so a slow service holds back every one of them.
struct SchedVeloEntryTable {
    uint32_t size;         // set to 64
    uint8_t reserved[12];  // left as the host wrote it
    // Loads and decrypts the configuration. 0 on success or when already
    // initialised (nothing is read again); -1 when the file cannot be loaded
    // or the actuator fails. Takes the lock. Until it succeeds, enable and
    // disable return -1.
    int (*InitializeFunc)();
    // The configuration's use switch from the last successful load; false
    // before one. Only advice: the library serves requests either way. No lock.
    bool (*IsUseVeloEnabledFunc)();
    // Scene begins; -1 until InitializeFunc has succeeded. Basic scenes
    // (0..8): one boost event, 0 when accepted, -1 when refused. Configured
    // scenes: one configuration request, 0 when accepted, -1 when refused
    // (unknown scene, level above 7, no usable entry, duration above
    // 10000 ms, or the service refused it). One configuration is applied at a time: a new one replaces
    // the old without a release. Holds the lock, and blocks on the service.
    int (*veloEnableFunc)(VeloSetParam& param);
    // Scene ends; -1 until InitializeFunc has succeeded. Basic scenes: the
    // end event, 0 or -1. Configured scenes: releases whatever configuration
    // is applied, whichever scene it names; 0 also when nothing was applied,
    // -1 for an unknown scene, otherwise the service's refusal code (the
    // configuration then stays applied, and the next disable tries again). Holds the lock, and blocks on the service.
    int (*veloDisableFunc)(VeloSetParam& param);
    // Acts only when count is a multiple of 128: true when the last applied
    // configuration was released and re-sent at a new thermal level, false
    // when there was nothing to do or a step failed (a refused re-send leaves
    // it released and the next multiple of 128 retries). Call it only while a
    // configured scene is active: it does not know whether the host disabled
    // the scene. Holds the lock, and blocks on the service.
    bool (*RealTimeDetectionEscapeFunc)(unsigned int count);
    // Marks the library uninitialised. Releases nothing: disable before it.
    // Afterwards enable and disable return -1 until InitializeFunc, which
    // reads the configuration again. No lock.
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

// Fills the table: size and the six slots. Null does nothing. Keeps no
// pointer to the table and creates no state; may be called any number of times.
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
constexpr int32_t kTagDuration = 98;  // "VELO_TAG_SETCONIFG_DURATION"
constexpr int32_t kTagLCpuMax = 1;
constexpr int32_t kTagMCpuMax = 4;
constexpr int32_t kTagBCpuMax = 7;

}  // namespace ZrVeloSched

#endif  // CAMSCHED_SCHEDVELO_H
