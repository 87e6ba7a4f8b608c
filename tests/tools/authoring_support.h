// The authoring library in process: the example configuration, edited
// copies of it, and snapshots of them taken with the library's loader.
#ifndef CAMSCHED_TESTS_TOOLS_AUTHORING_SUPPORT_H
#define CAMSCHED_TESTS_TOOLS_AUTHORING_SUPPORT_H

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "process.h"
#include "secret.h"
#include "snapshot.h"

namespace camsched_tools_test {

inline const std::string kExampleFile = std::string(CAMSCHED_EXAMPLES_DIR) + "/camerapowerconfig.xml";

inline const std::string& Example() {
    static const std::string text = ReadText(kExampleFile);
    return text;
}

using Edits = std::vector<std::pair<std::string, std::string>>;

// The example with each edit's first text replaced by its second, in order.
inline std::string Edited(const Edits& edits) {
    std::string text = Example();
    for (const auto& e : edits) text = ReplaceOnce(text, e.first, e.second);
    return text;
}

inline camsched_tools::Secret Bytes(const std::string& text) {
    camsched_tools::Secret s;
    s.Assign(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    return s;
}

inline camsched_tools::Snapshot Snap(const std::string& text, const std::string& file = "t.xml") {
    camsched_tools::Snapshot s;
    std::string why;
    EXPECT_TRUE(camsched_tools::TakeSnapshot(Bytes(text), file, &s, &why)) << why;
    return s;
}

// The line on which anchor's first occurrence in text ends; 0 for "".
inline int LineEnding(const std::string& text, const std::string& anchor) {
    if (anchor.empty()) return 0;
    const int line = LineOf(text, anchor);
    EXPECT_GT(line, 0) << "not in the text: " << anchor;
    return line + static_cast<int>(std::count(anchor.begin(), anchor.end(), '\n'));
}

}  // namespace camsched_tools_test

#endif  // CAMSCHED_TESTS_TOOLS_AUTHORING_SUPPORT_H
