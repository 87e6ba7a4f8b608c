// The tags of an XML text as they stand, read without a parser: to name the
// element a syntax error leaves open, and to refuse a text the parser would
// take too long over.
#ifndef CAMSCHED_TOOLS_MARKUP_H
#define CAMSCHED_TOOLS_MARKUP_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace camsched_tools {

struct Tag {
    std::string name;
    int line = 0;
    bool end = false;
    bool selfClosing = false;
    size_t attributes = 0;  // quoted values in a start tag
};

// Start and end tags in order; comments, declarations and CDATA are
// stepped over.
std::vector<Tag> ScanTags(std::string_view text);

// The parser's time grows with the square of the attributes of one element
// (it compares each new one with those before); no configuration needs more
// than two.
constexpr size_t kMaxAttributesPerElement = 100;

// The first start tag with more than kMaxAttributesPerElement attributes.
bool FindCrowdedElement(std::string_view text, Tag* found);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_MARKUP_H
