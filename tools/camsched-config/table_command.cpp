/*
 * Both commands go through Build, which parses the filters, loads the configuration and lays out
 * the table; they differ in how they render the result. A step that fails leaves through Trouble
 * with its reason, and the status that gives becomes the command's. The picture is drawn from the
 * snapshot as well as the table, so Build hands back both.
 */
#include "table_command.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "commands.h"
#include "file_io.h"
#include "json_text.h"
#include "picture.h"
#include "table_format.h"
#include "tuning_table.h"
#include "view_filters.h"
#include "view_input.h"

namespace camsched_tools {
namespace {

constexpr int kDefaultWidth = 80;

int TerminalWidth() {
    winsize size{};
    if (isatty(STDOUT_FILENO) && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return kDefaultWidth;
}

// The file loaded and the table the filters ask for, or the trouble status.
int Build(const TableOptions& o, Snapshot* s, TuningTable* table) {
    TableFilter filter;
    std::string why;
    // Tags and levels are parsed before the file is read, so a bad one costs no load; scenes have
    // to wait, because their names come from the loaded snapshot.
    if (!ParseTags(o.tags, &filter.tags, &why) || !ParseLevels(o.levels, &filter.levels, &why)) return Trouble(why);
    Secret input;
    if (!LoadConfiguration(o.file, &input, s, &why)) return Trouble(why);
    if (!ParseScenes(o.scenes, RowNames(*s), &filter.scenes, &why)) return Trouble(why);
    *table = BuildTable(*s, filter);
    return 0;
}

}  // namespace

int RunTable(const TableOptions& o) {
    Snapshot s;
    TuningTable table;
    if (const int status = Build(o, &s, &table)) return status;
    // A format that matches none of the three names is written as text.
    if (o.format == "json")
        std::printf("%s\n", JsonText(TableJson(table), 2).c_str());
    else if (o.format == "csv")
        std::fputs(TableCsv(table).c_str(), stdout);
    else if (o.format == "markdown")
        std::fputs(TableMarkdown(table).c_str(), stdout);
    else
        std::fputs(TableText(table, o.width > 0 ? o.width : TerminalWidth()).c_str(), stdout);
    return 0;
}

int RunPicture(const TableOptions& o, const std::string& out) {
    std::string why;
    NoteInput(o.file);
    // The output is claimed before the load, so a refused one stops the command early.
    if (!ClaimOutput(out, &why)) return Trouble(why);
    Snapshot s;
    TuningTable table;
    if (const int status = Build(o, &s, &table)) return status;
    return WriteOutput(out, ConfigPictureSvg(table, s), &why) ? 0 : Trouble(why);
}

}  // namespace camsched_tools
