// The debug properties the scheduler reads, written out independently of the
// library's own constants so that a renamed property fails the tests.
#ifndef CAMSCHED_TESTS_DEBUG_PROPERTIES_H
#define CAMSCHED_TESTS_DEBUG_PROPERTIES_H

namespace camsched_test {

constexpr char kPropLog[] = "vendor.debug.camera.sched.debug.log.enable";
constexpr char kPropDebug[] = "vendor.debug.camera.sched.debug.enable";
constexpr char kPropLevel[] = "vendor.debug.camera.sched.service.level";
constexpr char kPropTemperature[] = "vendor.debug.camera.sched.temperature";
constexpr char kPropIsPrint[] = "vendor.debug.camera.sched.isprint";
constexpr char kPropSceneMode[] = "vendor.debug.camera.sched.service.scenemode";
constexpr char kPropThirdParty[] = "vendor.debug.camera.sched.third.partyapp";

}  // namespace camsched_test

#endif  // CAMSCHED_TESTS_DEBUG_PROPERTIES_H
