// Text for an XML document the tools write (an SVG picture, a JUnit report),
// safe for whatever bytes a scenario holds: markup characters escaped, and a
// byte that is not part of valid UTF-8 or a control character XML forbids
// written as U+FFFD.
#ifndef CAMSCHED_TOOLS_XML_TEXT_H
#define CAMSCHED_TOOLS_XML_TEXT_H

#include <string>
#include <string_view>

namespace camsched_tools {

// For element content and attribute values alike.
std::string XmlText(std::string_view text);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_XML_TEXT_H
