#include "diff_command.h"

#include <cstdio>

#include "commands.h"
#include "diff.h"
#include "diff_report.h"
#include "json_shape.h"
#include "json_text.h"
#include "resolve.h"
#include "view_input.h"

namespace camsched_tools {

int RunDiff(const DiffOptions& o) {
    if (o.a == "-" && o.b == "-") return Trouble("only one of the two files can be standard input");
    Secret inputA, inputB;
    Snapshot a, b;
    std::string why;
    if (!LoadConfiguration(o.a, &inputA, &a, &why) || !LoadConfiguration(o.b, &inputB, &b, &why)) return Trouble(why);
    if (o.format == "json" && o.jsonVersion == 1) {
        const std::vector<Change> changes = DiffSnapshots(a, b);
        std::printf("%s\n", JsonText(DiffJson(a.file, b.file, changes), 2).c_str());
        return changes.empty() ? 0 : 1;
    }
    // Each file's requests are asked of the library while it holds that file,
    // under both files' names: one may answer a name only the other has.
    const RequestGrid requestsB = ResolveAll(b, RowNames(a));
    if (!Reload(inputA, &a, &why)) return Trouble(why);
    const RequestGrid requestsA = ResolveAll(a, RowNames(b));
    const Diff d = DiffConfigurations(a, b, requestsA, requestsB);
    if (o.format == "json")
        std::printf("%s\n", JsonText(DiffJsonV2(d, a.file, b.file), 2).c_str());
    else if (o.format == "markdown")
        std::fputs(DiffMarkdown(d, a.file, b.file).c_str(), stdout);
    else
        std::fputs(DiffText(d, a.file, b.file).c_str(), stdout);
    return d.Different() ? 1 : 0;
}

}  // namespace camsched_tools
