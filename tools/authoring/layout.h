// The one canonical layout of a configuration, as camsched-config fmt
// writes it: four spaces a level, one element a line, a leaf on one line,
// single spaces between attributes, at most one blank line in a row.
// Every comment, attribute value and element text keeps its bytes, and
// attributes keep their order (the loader reads them by position), so the
// loader reads the same before and after.
#ifndef CAMSCHED_TOOLS_LAYOUT_H
#define CAMSCHED_TOOLS_LAYOUT_H

#include <string>
#include <string_view>

namespace camsched_tools {

// False with why (and its line) for a text whose tags do not nest, or that
// holds text outside its root element.
bool CanonicalLayout(std::string_view text, std::string* out, std::string* why);

// The first line at which two texts differ (1-based), 0 when they do not.
int FirstDifferentLine(std::string_view a, std::string_view b);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_LAYOUT_H
