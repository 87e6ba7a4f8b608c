/*
 * Reads tags from raw text in one forward pass without checking nesting or syntax, so broken text
 * still gives a list. ScanTags keeps a position and a line number that must move together, and
 * FindCrowdedElement searches its result.
 */
#include "markup.h"

#include <cstring>

namespace camsched_tools {

std::vector<Tag> ScanTags(std::string_view text) {
    std::vector<Tag> tags;
    int line = 1;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') ++line;
        if (text[i] != '<') continue;
        // Stops on the last byte of the closer, as the loop adds one. The newlines jumped over are
        // counted here; without a closer the rest of the text is skipped.
        auto skipTo = [&](const char* close) {
            const size_t end = text.find(close, i);
            const size_t stop = end == std::string::npos ? text.size() : end + std::strlen(close);
            for (size_t k = i; k < stop && k < text.size(); ++k)
                if (text[k] == '\n') ++line;
            i = stop - 1;
        };
        if (text.compare(i, 4, "<!--") == 0) {
            skipTo("-->");
            continue;
        }
        if (text.compare(i, 9, "<![CDATA[") == 0) {
            skipTo("]]>");
            continue;
        }
        // Tested after comments and CDATA, which may hold a closing bracket before their real end.
        if (i + 1 < text.size() && (text[i + 1] == '?' || text[i + 1] == '!')) {
            skipTo(">");
            continue;
        }
        Tag t;
        t.end = i + 1 < text.size() && text[i + 1] == '/';
        t.line = line;
        size_t j = i + (t.end ? 2 : 1);
        const size_t start = j;
        while (j < text.size() && !std::strchr(" \t\r\n/>", text[j])) ++j;
        t.name = std::string(text.substr(start, j - start));
        // Find the end of the tag, minding quoted values.
        char quote = 0;
        size_t k = j;
        for (; k < text.size(); ++k) {
            if (quote) {
                if (text[k] == quote) quote = 0;
            } else if (text[k] == '"' || text[k] == '\'') {
                quote = text[k];
                // Counted once, at the opening quote; a closing bracket inside quotes does not end
                // the tag.
                ++t.attributes;
            } else if (text[k] == '>') {
                break;
            }
        }
        t.selfClosing = k < text.size() && k > 0 && text[k - 1] == '/';
        for (size_t m = i; m < k && m < text.size(); ++m)
            if (text[m] == '\n') ++line;
        // An unclosed tag has run to the end of the text, so the scan ends with it.
        i = k < text.size() ? k : text.size() - 1;
        tags.push_back(std::move(t));
    }
    return tags;
}

bool FindCrowdedElement(std::string_view text, Tag* found) {
    for (Tag& t : ScanTags(text)) {
        // 100 attributes pass, 101 are reported.
        if (!t.end && t.attributes > kMaxAttributesPerElement) {
            *found = std::move(t);
            return true;
        }
    }
    return false;
}

}  // namespace camsched_tools
