// The developer's switches on a running device: Android properties under
// vendor.debug.camera.sched., read on every configured-scene enable by
// schedVeloService::DebugSettingParam (schedVeloDebug.cpp).
#ifndef CAMSCHED_SCHEDVELODEBUG_H
#define CAMSCHED_SCHEDVELODEBUG_H

#include <cstddef>

namespace ZrVeloSched {

constexpr char kPropertyDebugLog[] = "vendor.debug.camera.sched.debug.log.enable";
constexpr char kPropertyDebug[] = "vendor.debug.camera.sched.debug.enable";
constexpr char kPropertyLevel[] = "vendor.debug.camera.sched.service.level";
constexpr char kPropertyTemperature[] = "vendor.debug.camera.sched.temperature";
constexpr char kPropertyIsPrint[] = "vendor.debug.camera.sched.isprint";
constexpr char kPropertySceneMode[] = "vendor.debug.camera.sched.service.scenemode";
constexpr char kPropertyThirdPartyApp[] = "vendor.debug.camera.sched.third.partyapp";
// What a string property that is not set reads as.
constexpr char kPropertyUnset[] = "false";
constexpr size_t kPropertyBufferSize = 256;

}  // namespace ZrVeloSched

#endif  // CAMSCHED_SCHEDVELODEBUG_H
