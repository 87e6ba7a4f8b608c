/*
 * Rewrites configurations in the canonical layout, or with the check option only names those that
 * differ. FormatOne opens one input, lays out its plain text, proves with LoadsTheSame that the
 * loader sees no difference, and only then seals and writes. RunFmt runs it over the files and
 * keeps the worst result.
 */
#include "fmt_command.h"

#include <algorithm>
#include <cstdio>

#include "cipher.h"
#include "commands.h"
#include "diff.h"
#include "file_io.h"
#include "layout.h"
#include "snapshot.h"

namespace camsched_tools {
namespace {

// Whether the loader reads both texts the same; the layout promises it, and
// a file is never written when it would not hold.
bool LoadsTheSame(const Snapshot& before, const std::string& after, const std::string& file) {
    Snapshot s;
    std::string why;
    if (!TakeSnapshot(SecretText(after), file, &s, &why)) return false;
    // A refused text must stay refused and an accepted one accepted. When both are refused there
    // are no settings to compare, and that counts as the same.
    if (s.loaded != before.loaded) return false;
    return !before.loaded || DiffSnapshots(before, s).empty();
}

// 0 in the layout, 1 not (and written unless checking), 2 trouble.
int FormatOne(const FmtOptions& o, const std::string& path) {
    const std::string file = DisplayName(path);
    Secret data, plain;
    Snapshot before;
    std::string why, canonical;
    if (!ReadInput(path, InputKind::Configuration, &data, &why) || !TakeSnapshot(data, file, &before, &why, {}, &plain))
        return Trouble(why);
    // A sealed file that gave no plain text could not be opened, so the refusal is passed on
    // instead of laying out nothing.
    if (before.sealed && plain.empty()) return Trouble(file + ": " + before.refusal);
    if (!CanonicalLayout(plain.text(), &canonical, &why)) return Trouble("cannot lay out " + file + ": " + why);
    const bool same = canonical == plain.text();
    if (o.check) {
        if (!same)
            std::fprintf(stderr, "%s:%d: not in the canonical layout (camsched-config fmt %s writes it)\n",
                         file.c_str(), FirstDifferentLine(plain.text(), canonical), file.c_str());
        return same ? 0 : 1;
    }
    // Stands before sealing and writing, so a doubtful layout leaves the target untouched.
    if (!LoadsTheSame(before, canonical, file))
        return Trouble("not formatting " + file + ": the loader would read the new layout differently");
    const std::string target = !o.output.empty() ? o.output : path == "-" ? std::string("-") : path;
    if (same && target == path) return 0;
    Secret image;
    // A sealed input stays sealed: the new text is encrypted again before it is written.
    if (before.sealed && !Seal(file, SecretText(canonical), &image, &why))
        return Trouble("cannot encrypt " + file + ": " + why);
    const std::string bytes =
        before.sealed ? std::string(reinterpret_cast<const char*>(image.data()), image.size()) : canonical;
    // Only a named file written back to itself goes through RewriteInput; standard output and a
    // separate target take WriteOutput.
    const bool ok = target == path && path != "-" ? RewriteInput(path, bytes, &why) : WriteOutput(target, bytes, &why);
    return ok ? 0 : Trouble(why);
}

}  // namespace

int RunFmt(const FmtOptions& o) {
    if (!o.output.empty() && o.files.size() != 1) return Trouble("fmt -o takes one file");
    std::string why;
    if (!o.output.empty() && o.output != "-" && !ClaimOutput(o.output, &why)) return Trouble(why);
    int status = 0;
    for (const std::string& f : o.files) {
        const int s = FormatOne(o, f);
        // Trouble sticks while the remaining files are still handled: results of 0, 2 and 1 give
        // 2.
        status = s == 2 || status == 2 ? 2 : std::max(status, s);
    }
    return status;
}

}  // namespace camsched_tools
