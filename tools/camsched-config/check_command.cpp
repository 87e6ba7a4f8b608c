/*
 * Takes configurations through the loader and the rules, optionally repairs them, and hands what
 * was found to the report. RunCheck settles option conflicts first, then reads the platform
 * description, then passes each input through one shared Checker, which fills a CheckedInput and a
 * list of findings. When fixes were applied, the new text is written and checked again, so the
 * report speaks of the content as it now stands. An input that fails is named at once and the loop
 * goes on; the failure is remembered for the exit status.
 */
#include "check_command.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "check_report.h"
#include "cipher.h"
#include "commands.h"
#include "diagnostics.h"
#include "file_io.h"
#include "fixes.h"
#include "layout.h"
#include "platform.h"
#include "rules.h"
#include "snapshot.h"
#include "suggest.h"

namespace camsched_tools {
namespace {

// Keeps references to the options and the rule control and a bare pointer to the platform, so all
// three must outlive it; in RunCheck they are locals declared before it. Check itself is const,
// which lets one object serve every input.
class Checker {
public:
    Checker(const CheckOptions& o, const RuleControl& control, const Platform* platform)
        : m_o(o), m_control(control), m_platform(platform) {}

    // Loads and checks data as file; false with why for trouble.
    bool Check(const Secret& data, const std::string& file, CheckedInput* in, std::vector<Finding>* findings,
               std::string* why) const {
        // Stays an empty function unless verbose output was asked for, and is passed to
        // TakeSnapshot either way.
        LogHandler verbose;
        if (m_o.verbose)
            verbose = [](int prio, const std::string& tag, const std::string& msg) {
                std::fprintf(stderr, "  log: %s\n", FormatLogLine(prio, tag, msg).c_str());
            };
        if (!TakeSnapshot(data, file, &in->snapshot, why, verbose, &in->plain)) return false;
        // Has to follow TakeSnapshot, since sealed and loaded are copied out of the snapshot it
        // filled.
        in->info = CheckedFile{file, in->snapshot.sealed, in->snapshot.loaded};
        std::vector<Finding> found = CheckSnapshot(in->snapshot, m_platform);
        // The layout comparison is made here and not in CheckSnapshot, so the rule control is
        // asked before it runs. A text the loader refused is not compared.
        if (in->snapshot.loaded && m_control.Enabled("layout")) Layout(*in, &found);
        // The control is applied here and once more below: ApplySuppressions receives the list by
        // pointer and may change it, so its result goes through the control too.
        m_control.Apply(&found);
        std::vector<Suppression> suppressions;
        // An input that yielded no plain text has no suppressions to read and goes on with its
        // findings alone.
        if (!in->plain.empty() && !ReadSuppressions(in->plain.text(), file, in->snapshot.source, &suppressions, why))
            return false;
        ApplySuppressions(in->snapshot.source, &suppressions, &found);
        m_control.Apply(&found);
        // Done last, so that findings from every step above carry the name. PrintFindings compares
        // it with info.file to decide which input a finding belongs to.
        for (Finding& f : found) f.file = file;
        findings->insert(findings->end(), found.begin(), found.end());
        return true;
    }

private:
    static void Layout(const CheckedInput& in, std::vector<Finding>* found) {
        std::string canonical, why;
        if (!CanonicalLayout(in.plain.text(), &canonical, &why)) return;
        const int line = FirstDifferentLine(in.plain.text(), canonical);
        // Zero means that no line differs. Otherwise one finding marks the first differing line,
        // however many follow it.
        if (!line) return;
        Finding f;
        f.rule = "layout";
        // The id must stay in the rule table, because the result of FindRule is used directly. The
        // severity is the table's; the control is applied to it afterwards in Check.
        f.severity = FindRule(f.rule)->severity;
        f.text = "the file is not in the canonical layout from here on (camsched-config fmt writes it)";
        const Span l = in.snapshot.source.Line(line);
        Place(in.snapshot, l.begin, 0, &f);
        found->push_back(f);
    }

    const CheckOptions& m_o;
    const RuleControl& m_control;
    const Platform* m_platform;
};

// Writes the fixed text of one input (sealed again when it was) where
// --fix should.
bool WriteFixed(const CheckOptions& o, const std::string& path, const CheckedInput& in, const std::string& fixed,
                std::string* why) {
    Secret plain = SecretText(fixed);
    Secret image;
    // image is filled only for sealed input and stays empty for plain text, which is why the next
    // line picks between the two by the same flag.
    if (in.snapshot.sealed && !Seal(DisplayName(path), plain, &image, why)) return false;
    const Secret& bytes = in.snapshot.sealed ? image : plain;
    const std::string data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return o.output.empty() ? RewriteInput(path, data, why) : WriteOutput(o.output, data, why);
}

}  // namespace

// An unknown id gives Trouble's 2, with a suggestion only when Nearest comes up with one.
int ExplainCheckRule(const std::string& id) {
    const RuleInfo* rule = FindRule(id);
    if (!rule) {
        const std::string near = Nearest(id, RuleIds());
        return Trouble("unknown rule '" + id + "'" +
                       (near.empty() ? std::string() : " (did you mean '" + near + "'?)"));
    }
    std::fputs(ExplainRule(*rule).c_str(), stdout);
    return 0;
}

int RunCheck(const CheckOptions& o) {
    std::string why;
    RuleControl control;
    for (const auto& s : o.switches)
        if (!control.Set(s.first, s.second, &why)) return Trouble(why);
    // These combinations are refused before any file is read or any output claimed, so a wrong
    // command line leaves nothing half done.
    if (o.dryRun && !o.fix) return Trouble("--dry-run goes with --fix");
    if (!o.output.empty() && !o.fix) return Trouble("-o names where --fix writes; give --fix");
    if (o.fix && !o.output.empty() && o.files.size() > 1) return Trouble("--fix with -o takes one file");
    for (const std::string& f : o.files)
        if (o.fix && !o.dryRun && f == "-" && o.output.empty())
            return Trouble("--fix on standard input needs -o FILE (or -o - for standard output)");
    // A dry run writes nothing and therefore claims nothing.
    if (o.fix && !o.output.empty() && !o.dryRun && !ClaimOutput(o.output, &why)) return Trouble(why);

    Platform platform;
    if (!o.platform.empty()) {
        Secret text;
        if (!ReadInput(o.platform, InputKind::Platform, &text, &why) ||
            !ParsePlatform(text.text(), DisplayName(o.platform), &platform, &why))
            return Trouble(why);
    }
    // A null pointer, not an empty Platform, tells the rules that no description was given.
    const Checker checker(o, control, o.platform.empty() ? nullptr : &platform);

    std::vector<CheckedInput> inputs;
    std::vector<Finding> findings;
    bool trouble = false, changed = false;
    for (const std::string& path : o.files) {
        const std::string file = DisplayName(path);
        Secret data;
        CheckedInput in;
        std::vector<Finding> found;
        if (!ReadInput(path, InputKind::Configuration, &data, &why) || !checker.Check(data, file, &in, &found, &why)) {
            Trouble(why);
            trouble = true;
            continue;
        }
        if (o.fix && in.snapshot.loaded) {
            int applied = 0;
            const std::string fixed = ApplyFixes(in.plain.text(), found, &applied);
            if (o.dryRun) {
                // A relative name takes the usual diff prefixes, so conf/a.xml is shown as
                // a/conf/a.xml and b/conf/a.xml; an absolute name is left as it is.
                const bool relative = !file.empty() && file[0] != '/';
                std::fputs(
                    UnifiedDiff(in.plain.text(), fixed, (relative ? "a/" : "") + file, (relative ? "b/" : "") + file)
                        .c_str(),
                    stdout);
                changed = changed || applied > 0;
                // Dry-run inputs never reach the two collecting lists; trouble and changed alone
                // decide the status after the loop.
                continue;
            }
            if (applied > 0) {
                if (!WriteFixed(o, path, in, fixed, &why)) {
                    Trouble(why);
                    trouble = true;
                    continue;
                }
                std::fprintf(stderr, "%s: %d fix(es) applied\n", file.c_str(), applied);
                // What is left is reported, as the fixed file now stands.
                found.clear();
                in = CheckedInput();
                if (!checker.Check(SecretText(fixed), file, &in, &found, &why)) {
                    Trouble(why);
                    trouble = true;
                    continue;
                }
            }
        }
        findings.insert(findings.end(), found.begin(), found.end());
        inputs.push_back(std::move(in));
    }
    if (o.dryRun) return trouble ? 2 : changed ? 1 : 0;

    int errors = 0, warnings = 0;
    for (const Finding& f : findings) {
        errors += f.severity == Severity::Error;
        warnings += f.severity == Severity::Warning;
    }
    // Trouble outranks findings. Two warnings and no error give 0, or 1 with strict; one
    // unreadable input among good ones gives 2, and the good ones are still reported.
    const int status = trouble ? 2 : errors || (o.strict && warnings) ? 1 : 0;
    // A fixed file on standard output stands alone there.
    if (o.format == "text" && !o.quiet && o.output != "-") {
        for (const CheckedInput& in : inputs) {
            std::printf("%s: %s configuration\n", in.info.file.c_str(),
                        in.snapshot.sealed ? "encrypted" : "plain text");
            if (in.snapshot.loaded) PrintSummary(in.snapshot);
        }
    }
    // Trouble has already named each failure, so with no input left there is nothing to report.
    if (inputs.empty()) return status;
    PrintFindings(inputs, findings, status, ReportStyle{o.format, UseColor(o.color, STDERR_FILENO), o.quiet, o.strict});
    return status;
}

}  // namespace camsched_tools
