#include "scene_names.h"

#include "schedVelo.h"

namespace camsched_tools {
namespace {

// Kept in step with the library's own table by a test that links both.
const SceneName kScenes[] = {
    {VELO_MODE_OPEN_CAMERA, "openCamera"},
    {VELO_MODE_CLOSE_CAMERA, "closeCamera"},
    {VELO_MODE_SNAPSHOT_CAPTURE, "snapshotCapture"},
    {VELO_MODE_THIRD_PARTY_CAPTURE, "thirdPartyCapture"},
    {VELO_MODE_QRSCAN, "qrScan"},
    {VELO_MODE_OPEN_CAMERA_THIRD_PARTY, "openCameraThirdParty"},
    {VELO_MODE_CLOSE_CAMERA_THIRD_PARTY, "closeCameraThirdParty"},
    {VELO_MODE_CAMERA_BOOST_DEFAULT, "cameraBoostDefault"},
    {VELO_MODE_QRSCAN_CLOSE, "qrScanClose"},
    {VELO_MODE_FRONT_NORMAL_PREVIEW, "frontNormalPreview"},
    {VELO_MODE_BACK_NORMAL_PREVIEW, "backNormalPreview"},
    {VELO_MODE_BACK_AI_CAPTURE_PREVIEW, "backAICapturePreview"},
    {VELO_MODE_BACK_NORMAL_ZOOM_EIS_PREVIEW, "backNormalZoomEisPreview"},
    {VELO_MODE_BACK_NORMAL_COLLABORATION_PREVIEW, "backNormalCollaborationPreview"},
    {VELO_MODE_NIGHT_VIDEO_PREVIEW, "nightVideoPreview"},
    {VELO_MODE_PERSON_TRACKING, "personTracking"},
    {VELO_MODE_FRONT_PORTRAIT_PREVIEW, "frontPortraitPreview"},
    {VELO_MODE_BACK_PORTRAIT_PREVIEW, "backPortraitPreview"},
    {VELO_MODE_APERTURE_PREVIEW, "aperturePreview"},
    {VELO_MODE_PANORAMA_PREVIEW, "panoramaPreview"},
    {VELO_MODE_FRONT_NIGHT_PREVIEW, "frontNightPreview"},
    {VELO_MODE_BACK_NIGHT_PREVIEW, "backNightPreview"},
    {VELO_MODE_PROFESSIONAL_PREVIEW, "professionalPreview"},
    {VELO_MODE_PROFESSIONAL_VIDEO_PREVIEW, "professionalVideoPreview"},
    {VELO_MODE_PROFESSIONAL_VIDEO_PREVIEW_60FPS, "professionalVideoPreview60FPS"},
    {VELO_MODE_DOCUMENT_SCAN_PREVIEW, "scanPreview"},
    {VELO_MODE_FRONT_WATER_MARK_PREVIEW, "frontMarkPreview"},
    {VELO_MODE_BACK_WATER_MARK_PREVIEW, "backMarkPreview"},
    {VELO_MODE_SUPER_MACRO_PREVIEW, "macroPreview"},
    {VELO_MODE_ULTRA_HIGH_RES_PREVIEW, "resPreview"},
    {VELO_MODE_SLOW_MO_PREVIEW, "slowMoPreview"},
    {VELO_MODE_FRONT_NORMAL_VIDEO_ENCODE_30FPS, "frontVideo30FPS"},
    {VELO_MODE_BACK_NORMAL_VIDEO_ENCODE_30FPS, "backVideo30FPS"},
    {VELO_MODE_FRONT_NORMAL_VIDEO_ENCODE_LITE, "frontVideoLite"},
    {VELO_MODE_BACK_NORMAL_VIDEO_ENCODE_LITE, "backVideoLite"},
    {VELO_MODE_FRONT_NORMAL_VIDEO_ENCODE_4K30, "frontVideo4K30FPS"},
    {VELO_MODE_BACK_NORMAL_VIDEO_ENCODE_4K30, "backVideo4K30FPS"},
    {VELO_MODE_FRONT_NORMAL_VIDEO_ENCODE_4K60, "frontVideo4K60FPS"},
    {VELO_MODE_BACK_NORMAL_VIDEO_ENCODE_4K60, "backVideo4K60FPS"},
    {VELO_MODE_FRONT_NORMAL_VIDEO_ENCODE_60FPS, "frontVideo60FPS"},
    {VELO_MODE_BACK_NORMAL_VIDEO_ENCODE_60FPS, "backVideo60FPS"},
    {VELO_MODE_NORMAL_VIDEO_ENCODE_60FPS, "video60FPS"},
    {VELO_MODE_NORMAL_VIDEO_ENCODE_HFR, "videoHFR"},
    {VELO_MODE_NORMAL_VIDEO_ENCODE_HFR_480FPS, "videoHFR480FPS"},
    {VELO_MODE_NORMAL_VIDEO_ENCODE_8K30, "video8K30"},
    {VELO_MODE_NORMAL_VIDEO_ENCODE_LINK, "videoLink"},
    {VELO_MODE_NORMAL_VIDEO_ENCODE_TIMELAPSE, "timelapseVideo"},
    {VELO_MODE_FRON_DUAL_VIDEO_ENCODE, "frontDualVideo"},
    {VELO_MODE_BACK_DUAL_VIDEO_ENCODE, "backDualVideo"},
    {VELO_MODE_FRONT_SINGLE_VIDEO_ENCODE, "frontSingleVideo"},
    {VELO_MODE_BACK_SINGLE_VIDEO_ENCODE, "backSingleVideo"},
    {VELO_MODE_MOVIE_FHD, "movieFHD"},
    {VELO_MODE_MOVIE_FHD_60FPS, "movieFHD60FPS"},
    {VELO_MODE_MOVIE_4K, "movie4K"},
    {VELO_MODE_MOVIE_4K_60FPS, "movie4K60FPS"},
    {VELO_MODE_BACK_LIVEPHOTO_PREVIEW, "backLivePhotoPreview"},
    {VELO_MODE_FRNOT_LIVEPHOTO_PREVIEW, "frontLivePhotoPreview"},
    {VELO_MODE_THIRD_PARTY_APP, "thirdPartyApp"},
    {VELO_MODE_DEFAULT_SCENE_MODE_HINT, "defaultSceneModeHint"},
    {VELO_MODE_COUNT, "None"},
};

}  // namespace

const SceneName* SceneNames(size_t* count) {
    *count = sizeof kScenes / sizeof kScenes[0];
    return kScenes;
}

bool SceneByName(const std::string& name, int32_t* value) {
    for (const SceneName& s : kScenes) {
        if (name == s.name) {
            *value = s.value;
            return true;
        }
    }
    return false;
}

const char* SceneNameOf(int32_t value) {
    for (const SceneName& s : kScenes)
        if (s.value == value) return s.name;
    return nullptr;
}

}  // namespace camsched_tools
