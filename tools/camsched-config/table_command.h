// camsched-config table and picture: what each scene asks at each thermal
// level, as a table or as an SVG picture (the grid itself is authoring's).
#ifndef CAMSCHED_TOOLS_TABLE_COMMAND_H
#define CAMSCHED_TOOLS_TABLE_COMMAND_H

#include <string>
#include <vector>

namespace camsched_tools {

struct TableOptions {
    std::string file;                 // "-": standard input
    std::string format = "text";      // table: "text", "csv", "json" or "markdown"
    std::vector<std::string> scenes;  // --scene
    std::vector<std::string> tags;    // --tag: names, short names or ids
    std::vector<std::string> levels;  // --level: "3", "2-5", "0,3"
    int width = 0;                    // text: columns to fit; 0 the terminal's, or 80
};

// 0 done, 2 trouble: an unreadable file, one the loader refuses, an unknown filter.
int RunTable(const TableOptions& options);

// Writes the picture to out ("-": standard output); never over an input.
int RunPicture(const TableOptions& options, const std::string& out);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_TABLE_COMMAND_H
