// camsched-config: for the people who write power configurations. Encrypts
// and decrypts them in the device's file format, checks them with the
// library's own loader, compares two of them, and shows the request the
// library sends for a scene.

#include <bounded.h>
#include <CLI/CLI.hpp>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "check_command.h"
#include "commands.h"
#include "diff_command.h"
#include "file_io.h"
#include "fmt_command.h"
#include "platform_command.h"
#include "query_command.h"
#include "schedVeloDebug.h"
#include "schedVeloLimits.h"
#include "schema.h"
#include "table_command.h"

namespace {

using namespace camsched_tools;

// Shown under the main help and under that of each subcommand, so it has to stay in step with what
// the Run functions return.
const char kExitStatus[] =
    "Exit status: 0 success (check: no errors, and with --strict no warnings;\n"
    "diff: no differences); 1 findings (check), differences (diff), a refused\n"
    "scene (query) or a failed encryption or decryption; 2 bad usage, an input\n"
    "that cannot be read or written, or (diff, query, table, picture) a\n"
    "configuration the loader refuses.";

// Takes the whole string as a decimal int, sign allowed, and leaves *out alone on failure.
bool ParseInt(const std::string& text, int* out) {
    // Turns away what strtol would let pass, such as leading blanks. Misplaced signs still get
    // through and are caught by the end pointer: "1-2" stops at the second sign, and "+" converts
    // nothing, so *end is not the terminator in either case.
    if (text.empty() || text.find_first_not_of("+-0123456789") != std::string::npos) return false;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // Both range tests are needed because long differs in width: 2147483648 fails the INT_MAX
    // comparison where long has 64 bits, and sets errno where it has 32.
    if (errno || *end || v < INT_MIN || v > INT_MAX) return false;
    *out = static_cast<int>(v);
    return true;
}

// For mistakes on the command line: the message points to the help, which Trouble's does not. Both
// give 2.
int Usage(const std::string& problem) {
    std::fprintf(stderr, "camsched-config: %s\nTry 'camsched-config --help'.\n", problem.c_str());
    return 2;
}

std::string VersionText() {
    return std::string("camsched-config ") + CAMSCHED_VERSION + " (libcamschedVelo " + CAMSCHED_VERSION +
           ", bounded routines " + GetZrTesselVersion(nullptr) + ")";
}

// The filters table and picture share.
void AddViewFilters(CLI::App* sub, TableOptions& t) {
    sub->add_option("FILE", t.file)->required();
    sub->add_option("--scene", t.scenes, "only this scene (repeatable)")->type_name("NAME");
    sub->add_option("--tag", t.tags, "only this tag: a name, a short name (B_CPU_MAX) or an id (repeatable)")
        ->type_name("TAG");
    sub->add_option("--level", t.levels, "only these levels: 3, 2-5 or 0,3 (repeatable)")->type_name("LEVELS");
}

// The option parser keeps references to the fields of t and fills them during parse, so t has to
// belong to the caller and outlive the parsing.
CLI::App* AddTableCommand(CLI::App& app, TableOptions& t) {
    CLI::App* table = app.add_subcommand("table",
                                         "what each scene asks of each resource at each thermal level, as the "
                                         "library answers (shape of --format json: docs/tools.md)");
    AddViewFilters(table, t);
    table->add_option("--format", t.format, "text (default), csv, json or markdown")
        ->check(CLI::IsMember({"text", "csv", "json", "markdown"}));
    table->add_option("--width", t.width, "text: fit this many columns (default: the terminal's, or 80)")
        ->type_name("N")
        ->check(CLI::Range(40, 1000));
    return table;
}

// Binds the same t as the table command. At most one subcommand is accepted, so only one of the
// two fills it.
CLI::App* AddPictureCommand(CLI::App& app, TableOptions& t, std::string& out) {
    CLI::App* picture = app.add_subcommand("picture",
                                           "draw the table as an SVG picture: a heat map per tag of scene by level, "
                                           "and the temperature table");
    AddViewFilters(picture, t);
    picture->add_option("OUT", out, "the SVG file (\"-\": standard output)")->required()->type_name("FILE.svg");
    return picture;
}

// Declares the whole command line, parses it, turns leftovers and conflicts into usage errors, and
// dispatches to one command. Every variable bound to an option is a local of this function,
// because the parser writes through references to them. Each branch of the dispatch returns; what
// falls through to the end is query.
int Run(int argc, char** argv) {
    CLI::App app{
        "camsched-config: write, check, compare and encrypt camera power configurations.\n"
        "Every FILE argument may be \"-\" for standard input, every OUT \"-\" for standard output."};
    // Fixes the name shown in the help, whatever path the program was started by.
    app.name("camsched-config");
    app.footer(kExitStatus);
    app.set_version_flag("--version", VersionText());
    // Zero is allowed here so that a missing command is reported further down in the tool's own
    // words.
    app.require_subcommand(0, 1);
    std::string key;
    bool verbose = false;
    app.add_option("--key", key,
                   "key file: 64 hex digits (sets CAMSCHED_KEY_FILE, which is used when the option is not given); "
                   "the key is only ever read from a file, never printed")
        ->type_name("FILE");
    // Belongs to the program and not to a subcommand; check and query copy it into their own
    // options when they are dispatched.
    app.add_flag("-v,--verbose", verbose, "check, query: also print every line the library logs");

    // Encrypt and decrypt bind the same pair, which works because only one of them can be given.
    std::string in, out;
    CLI::App* encrypt =
        app.add_subcommand("encrypt", "encrypt the plain configuration IN into OUT in the device's format");
    encrypt->add_option("IN", in, "plain configuration")->required();
    encrypt->add_option("OUT", out, "encrypted output")->required();
    CLI::App* decrypt = app.add_subcommand("decrypt", "decrypt IN into OUT (a new file has mode 0600)");
    decrypt->add_option("IN", in, "encrypted configuration")->required();
    decrypt->add_option("OUT", out, "plain output")->required();

    CheckOptions c;
    CLI::App* check = app.add_subcommand("check",
                                         "load FILE (plain or encrypted) with the library's own loader and "
                                         "report what it made of it");
    // Not marked as required, since --explain works without a file; the dispatch below asks for
    // one in the other cases.
    check->add_option("FILE", c.files, "one or more configurations");
    bool checkJson = false;
    std::string explain;
    check->add_flag("--json", checkJson, "the same as --format json");
    check->add_option("--format", c.format, "text (default), json or sarif (shapes: docs/tools.md)")
        ->check(CLI::IsMember({"text", "json", "sarif"}))
        ->type_name("FORMAT");
    check->add_option("--color", c.color, "colour the text: auto (a terminal without NO_COLOR), always or never")
        ->check(CLI::IsMember({"auto", "always", "never"}))
        ->type_name("WHEN");
    check->add_flag("--strict", c.strict, "warnings fail too (exit status 1)");
    check->add_flag("-q,--quiet", c.quiet, "print only the findings");
    // One list for each rule switch. The position is shared: ruleArgs[i] holds the values of
    // switches[i], and the loop that restores their order depends on it, so a new switch needs a
    // slot in both and in the counters there.
    std::vector<std::string> ruleArgs[4];
    const std::pair<CLI::Option*, RuleSwitch> switches[] = {
        {check->add_option("--disable", ruleArgs[0], "do not run RULE"), RuleSwitch::Disable},
        {check->add_option("--enable", ruleArgs[1], "run RULE, also one that is off by default"), RuleSwitch::Enable},
        {check->add_option("--error", ruleArgs[2], "run RULE and report it as an error"), RuleSwitch::Error},
        {check->add_option("--warning", ruleArgs[3], "run RULE and report it as a warning"), RuleSwitch::Warning}};
    // One value an occurrence, so that a FILE after it stays a FILE.
    for (const auto& sw : switches)
        sw.first->type_name("RULE")->expected(1)->allow_extra_args(false)->multi_option_policy(
            CLI::MultiOptionPolicy::TakeAll);
    check->add_option("--explain", explain, "describe RULE and exit")->type_name("RULE");
    check->add_option("--platform", c.platform, "the steps the device offers (platform --from-sysfs writes one)")
        ->type_name("FILE");
    check->add_flag("--fix", c.fix, "apply the fixes that are certain, over each file (or to -o)");
    check->add_flag("--dry-run", c.dryRun, "with --fix: print the changes as a unified diff, write nothing");
    check->add_option("-o,--output", c.output, "with --fix: write the fixed file here (\"-\": standard output)")
        ->type_name("OUT");

    FmtOptions fmt;
    CLI::App* fmtCommand = app.add_subcommand("fmt", "write FILE in the canonical layout (over it, or to -o)");
    fmtCommand->add_option("FILE", fmt.files, "one or more configurations")->required();
    fmtCommand->add_flag("--check", fmt.check, "write nothing; exit 1 when a file is not in the layout");
    fmtCommand->add_option("-o,--output", fmt.output, "write the one FILE's layout here")->type_name("OUT");

    PlatformOptions platform;
    CLI::App* platformCommand =
        app.add_subcommand("platform", "write a platform description of a device from a copy of its /sys");
    platformCommand->add_option("--from-sysfs", platform.sysfs, "the copy of the device's /sys")
        ->required()
        ->type_name("DIR");
    platformCommand->add_option("--cluster", platform.clusters, "give a cpufreq policy its cluster letter")
        ->type_name("POLICY=L|M|B|T|P")
        ->expected(1)
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    platformCommand->add_option("--devfreq", platform.devfreq, "say what a devfreq device is")
        ->type_name("NAME=gpu|ddr|none")
        ->expected(1)
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    platformCommand->add_option("-o,--output", platform.output, "write it here (default: standard output)")
        ->type_name("OUT");

    DiffOptions d;
    bool diffJson = false;
    CLI::App* diff = app.add_subcommand("diff", "compare what two configurations make the library do");
    diff->add_option("A", d.a)->required();
    diff->add_option("B", d.b)->required();
    diff->add_flag("--json", diffJson, "print the changes as one JSON document (--format json)");
    diff->add_option("--format", d.format, "text (default), json or markdown (for a review comment)")
        ->check(CLI::IsMember({"text", "json", "markdown"}));
    diff->add_option("--json-version", d.jsonVersion, "the JSON document's version: 2 (default), or 1 for its readers")
        ->type_name("N")
        ->check(CLI::IsMember({1, 2}));

    QueryOptions q;
    // Read as text and converted after parsing, so that ParseInt sets the limits and the messages
    // are the tool's own. An empty string stands for an option that was not given.
    std::string duration, temperature, level;
    std::vector<std::string> props;
    CLI::App* query = app.add_subcommand("query",
                                         "show the request the library sends when the host enables SCENE "
                                         "(a scene name or number) with FILE as the configuration");
    query->add_option("FILE", q.file)->required();
    query->add_option("SCENE", q.scene)->required();
    query->add_option("--app", q.request.app, "application name of the request (for thirdPartyApp)")->type_name("NAME");
    query->add_option("--duration", duration, "the request's duration (default 0: the configured one)")
        ->type_name("MS");
    query
        ->add_option("--temperature", temperature,
                     "force temperature T through the debug properties (" + std::string(ZrVeloSched::kPropertyDebug) +
                         "=1, " + ZrVeloSched::kPropertyTemperature + "=T); without it the library maps temperature 0")
        ->type_name("T");
    query->add_option("--level", level, "ask at thermal level N, bypassing the temperature")->type_name("N");
    query->add_flag("--sweep", q.request.sweep,
                    "one row for every level 0-" + std::to_string(ZrVeloSched::kMaxThermalLevel) +
                        " and every temperature of the table");
    query->add_option("--prop", props, "set a system property first (repeatable; applied after --temperature)")
        ->type_name("NAME=VALUE");
    query->add_flag("--json", q.json, "print the rows as one JSON document");
    query->add_flag("--ids", q.ids, "rows: settings by tag id and value as sent (98=0 0=300000 ...)");
    query->add_option("--tag", q.tags, "show only this setting: a name, a short name or an id (repeatable)")
        ->type_name("TAG");

    TableOptions t;
    CLI::App* table = AddTableCommand(app, t);
    std::string pictureOut;
    CLI::App* picture = AddPictureCommand(app, t, pictureOut);

    std::string what;
    bool listJson = false;
    CLI::App* list = app.add_subcommand("list", "the library's vocabulary: scenes (enumerator, number, name) or tags");
    list->add_option("WHAT", what, "scenes or tags")->required()->check(CLI::IsMember({"scenes", "tags"}));
    list->add_flag("--json", listJson, "print the list as one JSON document");

    CLI::App* schema = app.add_subcommand("schema",
                                          "print the XML Schema of a configuration, for editors "
                                          "(docs/camerapowerconfig.xsd)");

    for (CLI::App* sub :
         {encrypt, decrypt, check, diff, query, list, schema, table, picture, fmtCommand, platformCommand}) {
        // Lets a subcommand hand what it does not know to the program, so --key and -v also work
        // after the command's name, as in "check FILE -v". Leftover words reach the program's list
        // the same way.
        sub->fallthrough();
        sub->footer(kExitStatus);
    }

    // Words left over are named below, in the tool's own terms.
    app.allow_extras();
    // Help and version requests arrive as exceptions too. Their types derive from ParseError, so
    // they have to be caught before it or they would be treated as mistakes.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::fputs(app.help().c_str(), stdout);
        return 0;
    } catch (const CLI::CallForAllHelp&) {
        std::fputs(app.help("", CLI::AppFormatMode::All).c_str(), stdout);
        return 0;
    } catch (const CLI::CallForVersion&) {
        std::printf("%s\n", VersionText().c_str());
        return 0;
    } catch (const CLI::ParseError& e) {
        // A subcommand's --help arrives as its own CallForHelp from that subcommand.
        if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
            // Returns in its first round: the list holds the subcommands that were parsed, of
            // which there is at most one.
            for (CLI::App* sub : app.get_subcommands()) {
                std::fputs(sub->help().c_str(), stdout);
                return 0;
            }
            std::fputs(app.help().c_str(), stdout);
            return 0;
        }
        return Usage(e.what());
    }

    // Only the first leftover is reported. With no command recognised it is taken for a mistyped
    // one, so "chekc" gives an unknown command, while "list tags more" gives an unexpected
    // argument.
    const std::vector<std::string> extra = app.remaining();
    if (!extra.empty()) {
        // A lone "-" stands for a standard stream and is not an option, hence the test of the
        // length.
        if (extra[0].size() > 1 && extra[0][0] == '-') return Usage("unknown option " + extra[0]);
        if (app.get_subcommands().empty()) return Usage("unknown command '" + extra[0] + "'");
        return Usage("unexpected argument '" + extra[0] + "'");
    }
    if (app.get_subcommands().empty()) return Usage("no command given");

    // The final 1 overwrites, so --key wins over a value already in the environment. This has to
    // happen before a command looks for the key.
    if (!key.empty()) setenv("CAMSCHED_KEY_FILE", key.c_str(), 1);
    // Read back after the line above, so the key file is noted whether it came from the option or
    // from the environment.
    if (const char* k = std::getenv("CAMSCHED_KEY_FILE")) NoteInput(k);

    if (encrypt->parsed() || decrypt->parsed()) {
        // The input is noted before the output is claimed; check and fmt keep the same order, as
        // their outputs are claimed inside RunCheck and RunFmt.
        NoteInput(in);
        std::string why;
        if (!ClaimOutput(out, &why)) {
            std::fprintf(stderr, "camsched-config: %s\n", why.c_str());
            return 2;
        }
        return encrypt->parsed() ? RunEncrypt(in, out) : RunDecrypt(in, out);
    }
    if (check->parsed()) {
        // Comes before the test for files, because describing a rule needs none.
        if (!explain.empty()) return ExplainCheckRule(explain);
        if (c.files.empty()) return Usage("check: FILE is required");
        // The short flag wins over --format, so "--format sarif --json" prints JSON.
        if (checkJson) c.format = "json";
        // The rule switches act in the order given, as a compiler's do.
        size_t next[4] = {0, 0, 0, 0};
        // Each switch collects its values in a list of its own, which loses the order between
        // switches. parse_order has one entry for each occurrence, and next[i] steps through the
        // values of switch i: "--disable a --error b --disable c" becomes disable a, error b,
        // disable c again.
        for (const CLI::Option* opt : check->parse_order())
            for (size_t i = 0; i < 4; ++i)
                if (opt == switches[i].first && next[i] < ruleArgs[i].size())
                    c.switches.emplace_back(switches[i].second, ruleArgs[i][next[i]++]);
        for (const std::string& f : c.files) NoteInput(f);
        c.verbose = verbose;
        return RunCheck(c);
    }
    if (fmtCommand->parsed()) {
        for (const std::string& f : fmt.files) NoteInput(f);
        return RunFmt(fmt);
    }
    if (platformCommand->parsed()) return RunPlatform(platform);
    if (diff->parsed()) {
        // The count is asked, not the value, because --json-version 2 equals the default and
        // should still select JSON.
        if (diffJson || diff->count("--json-version")) {
            // The default "text" cannot be told from a text that was asked for, so both give way
            // to JSON; markdown is a real conflict.
            if (d.format != "text" && d.format != "json")
                return Usage("--json and --json-version print JSON, not " + d.format);
            d.format = "json";
        }
        return RunDiff(d);
    }
    if (table->parsed()) return RunTable(t);
    if (picture->parsed()) return RunPicture(t, pictureOut);
    if (list->parsed()) return RunList(what, listJson);
    if (schema->parsed()) {
        std::fputs(ConfigSchema().c_str(), stdout);
        return 0;
    }

    // Only query is left at this point: every other command has returned above, and a missing
    // command was refused earlier.
    q.verbose = verbose;
    QueryRequest& r = q.request;
    // Negative durations pass here, unlike negative temperatures and levels below.
    if (!duration.empty() && !ParseInt(duration, &r.durationMs)) return Usage("--duration needs a 32-bit number");
    if (!temperature.empty()) {
        if (!ParseInt(temperature, &r.temperature) || r.temperature < 0)
            return Usage("--temperature needs a number of 0 or more");
        // Zero is a valid temperature, so a flag of its own records that one was given; haveLevel
        // does the same for level 0.
        r.haveTemperature = true;
    }
    if (!level.empty()) {
        if (!ParseInt(level, &r.level) || r.level < 0) return Usage("--level needs a level of 0 or more");
        r.haveLevel = true;
    }
    // Tested before the exclusion below, so giving --level, --sweep and --temperature together is
    // answered with this message.
    if (AsksAtLevels(r) && r.haveTemperature)
        return Usage("--level and --sweep do not take --temperature: they choose the level themselves");
    if (r.haveLevel && r.sweep) return Usage("--level and --sweep exclude each other");
    for (const std::string& p : props) {
        // Splits at the first equals sign: "a=b=c" sets a to "b=c", and "a=" sets it to an empty
        // value. A text without the sign, or with nothing before it, is refused.
        const size_t eq = p.find('=');
        if (eq == std::string::npos || eq == 0) return Usage("--prop needs NAME=VALUE, not '" + p + "'");
        // Appended in the order given, so RunQueryCommand receives repeated names in the order of
        // the command line.
        r.props.emplace_back(p.substr(0, eq), p.substr(eq + 1));
    }
    return RunQueryCommand(q);
}

}  // namespace

// Only the option parser throws, and only for a fault of this program's own
// option table; report it as trouble instead of aborting.
int main(int argc, char** argv) {
    // Stands ahead of all other work, and so before the options are parsed or a command opens a
    // file.
    PrepareProcessFiles();
    // Starts as trouble, so an exception that leaves Run without a result still ends in 2.
    int status = 2;
    try {
        status = Run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "camsched-config: %s\n", e.what());
    }
    // A report that did not reach its reader is trouble, whatever it said.
    std::string why;
    // Runs on every path, also after an exception, and a failure here replaces whatever status the
    // command returned, even a 0.
    if (!FinishStandardOutput(&why)) {
        std::fprintf(stderr, "camsched-config: %s\n", why.c_str());
        status = 2;
    }
    return status;
}
