// The tuning table written out: aligned text folded to a terminal's width,
// CSV for a spreadsheet, Markdown for a review, JSON for a script.
#ifndef CAMSCHED_TOOLS_TABLE_FORMAT_H
#define CAMSCHED_TOOLS_TABLE_FORMAT_H

#include <nlohmann/json.hpp>

#include <string>

#include "tuning_table.h"

namespace camsched_tools {

// The version of the table's JSON document; a change that can break a reader raises it.
constexpr int kTableJsonVersion = 1;

// Levels as column groups, a column per tag; tags and, where even one tag
// does not fit, levels are folded into blocks no wider than width.
std::string TableText(const TuningTable& table, int width);

// One line per scene and level: the entry that answered, then each tag's
// value as the configuration writes it, its unit in the header.
std::string TableCsv(const TuningTable& table);

// A table per tag, levels as columns, for a review comment.
std::string TableMarkdown(const TuningTable& table);

nlohmann::json TableJson(const TuningTable& table);

// text with the characters that would end or break a Markdown table cell escaped.
std::string MarkdownCell(const std::string& text);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_TABLE_FORMAT_H
