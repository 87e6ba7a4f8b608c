// The session as a picture: time across, the scene and boost slices, a step
// chart per resource group, the thermal level and marks for refusals,
// escapes and order warnings, as SVG.
#ifndef CAMSCHED_TOOLS_TIMELINE_H
#define CAMSCHED_TOOLS_TIMELINE_H

#include <string>

#include "session.h"

namespace camsched_tools {

std::string TimelineSvg(const Session& session);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_TIMELINE_H
