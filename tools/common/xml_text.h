// Text inside an XML document the tools write (the SVG pictures): markup
// escaped, bytes that are not UTF-8 and control characters replaced, so that
// whatever a configuration or a scenario names gives a well-formed document.
#ifndef CAMSCHED_TOOLS_XML_TEXT_H
#define CAMSCHED_TOOLS_XML_TEXT_H

#include <string>

namespace camsched_tools {

// text as character data or an attribute value: a byte that is not part of
// valid UTF-8 becomes U+FFFD, a control character '?'.
std::string XmlText(const std::string& text);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_XML_TEXT_H
