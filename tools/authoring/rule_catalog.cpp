/*
 * Holds the table of checks, each with an id, a severity, its default state and the texts that
 * explain it, and gives access to it by list, by id or as ids alone. Rules builds the table on its
 * first call and hands out the same one afterwards; FindRule and RuleIds both read it through
 * Rules, so a new row shows up in all three without further work here. No check is carried out in
 * this code: a row only describes one, and its id is the link to whatever reports it.
 */
#include "rule_catalog.h"

namespace camsched_tools {
namespace {

// For rows where what is written gets refused, dropped, misread or cannot take effect. A duplicate
// tag belongs here because its later value is not used, and a floor of 900 on a GPU that ends at
// 680 because it cannot be met.
constexpr Severity E = Severity::Error;
// For rows where the value is taken as written but is probably not what was meant, and for remarks
// on suppressions and layout. The two platform rules show the border: a value between two hardware
// steps is rounded and gets a warning, while one outside the whole range is an error.
constexpr Severity W = Severity::Warning;
// For the three temperature rows that describe a valid state of the file: they tell the reader
// when the built-in table supplies levels, be it for a single temperature or for all of them.
constexpr Severity N = Severity::Note;

}  // namespace

// The default branch serves Note and also any value outside the enumeration, so the result is not
// null. The strings are literals and need no freeing.
const char* SeverityName(Severity s) {
    switch (s) {
        case Severity::Error:
            return "error";
        case Severity::Warning:
            return "warning";
        default:
            return "note";
    }
}

// The table is a local static: C++ builds it once, on the first call, even if several threads
// arrive together, and it then stays in place until the program ends. That is what lets FindRule
// return a pointer to a row. It also avoids any dependence on the order in which globals of
// different source files are initialised, so the function can be called from another static's
// initialiser.
const std::vector<RuleInfo>& Rules() {
    // A row reads: id, severity, whether the rule is on by default (false only for layout),
    // summary, explanation, example. Ids must be unique, since FindRule stops at the first match,
    // and renaming one turns ignore comments that use it into unknown suppressions. Spellings in
    // the texts are literal: scence is the element the loader looks for, which is why a scene
    // element illustrates not-read, and the misspelt tag and preview name are what their rules
    // catch. The level-name example works out because "temperature_level_" has 18 characters,
    // putting the digit 19th, while temperature_lvl_3 has only 17 and gives 0.
    static const std::vector<RuleInfo> rules = {
        // The file as a whole.
        {"load-refused", E, true, "the loader refuses the file",
         "The file cannot be decrypted, is not well-formed XML, or lacks the root, a scence child of the root or the "
         "usecamerapowerconfig child. The library's initialisation fails and every request is refused.",
         "</usecamerapowerconfg>"},
        {"attribute-count", E, true, "an element has more than 100 attributes",
         "The parser's time grows with the square of one element's attribute count, so such a file could hold the "
         "service for hours; check does not load it.",
         "<scence name=\"x\" a1=\"\" a2=\"\" ... a100=\"\">"},
        {"walk-stopped", E, true, "the scene walk stops early and later scenes are lost",
         "The loader walks the scene elements in order and stops at one without thermal or VELO_TAG_DURATION child, "
         "at a thermal element without settings or attribute, or at a VELO_TAG_DURATION after the thermal elements. "
         "Every scene after it is not loaded.",
         "<scence name=\"backNormalPreview\" enable=\"true\"> (no VELO_TAG_DURATION)"},
        // Numbers the loader reads otherwise than they are written.
        {"number-text", E, true, "a number the loader reads differently from what is written",
         "Integers are read as C's atoi reads them: a sign and digits up to the first other character. Separators, "
         "units, decimals and letters are dropped with everything after them.",
         "<VELO_TAG_DDR_MIN>2,092</VELO_TAG_DDR_MIN> (read as 2)"},
        {"number-range", E, true, "a number outside the 32-bit range",
         "The loader saturates a value beyond 32 bits at the nearest limit.",
         "<VELO_TAG_GPU_MIN>10000000000</VELO_TAG_GPU_MIN>"},
        {"number-negative", E, true, "a sign where none is allowed",
         "Amounts of a resource (tags ending in _MIN, _MAX or _CUR, or holding _FREQ) cannot be negative; a negative "
         "duration means 1000 ms.",
         "<VELO_TAG_B_CPU_MAX>-5</VELO_TAG_B_CPU_MAX>"},
        // Switches.
        {"enable-flag", E, true, "an enable flag that reads as on to a person and as off to the loader",
         "Only the four letters true switch a scene or the temperature table on. True, TRUE, 1, yes and the like "
         "leave it off.",
         "<scence name=\"backPortraitPreview\" enable=\"True\">"},
        {"no-enable", E, true, "an element without its enable attribute, which the loader reads as off",
         "The second attribute of a scene or of the temperature table is its enable flag; without it the scene or "
         "table is off.",
         "<scence name=\"backPortraitPreview\">"},
        {"attribute-order", E, true, "attributes in an order the loader reads otherwise",
         "The loader reads attributes by position: a scene's first is its name, the second its enable flag.",
         "<scence enable=\"true\" name=\"backPortraitPreview\">"},
        {"use-switch", E, true, "a use switch that reads as off",
         "Only the integer 1 switches the configured settings on; true, 2 or yes leave them off.",
         "<usecamerapowerconfig>true</usecamerapowerconfig>"},
        // Limits.
        {"duration-limit", E, true, "a duration above the limit: every request of the scene is refused",
         "A request whose duration is above 10000 ms is refused; the scene's requests are refused unless the host "
         "gives a duration of its own.",
         "<VELO_TAG_DURATION>20000</VELO_TAG_DURATION>"},
        {"level-range", E, true, "a thermal level outside 0-7",
         "Requests are made at levels 0 to 7 only; an entry of another level is never looked up.",
         "<thermal level=\"8\">"},
        {"temperature-level-range", E, true, "a temperature mapped to a level outside 0-7",
         "A level above 7 refuses every request at that temperature; no entry has a level below 0.",
         "<temperature_level_8>50</temperature_level_8>"},
        {"level-name", E, true, "a level element whose name gives another level than it seems to",
         "A level element's level is read from its name's 19th character on; a shorter name, or one whose rest is "
         "not a number, gives another level.",
         "<temperature_lvl_3>42</temperature_lvl_3> (read as level 0)"},
        {"no-text", E, true, "an element without text, which the loader reads as 0",
         "A setting, duration, level or use switch without text is read as 0 and sent as 0.", "<VELO_TAG_GPU_MIN/>"},
        // Entries a repeated key makes unreachable.
        {"duplicate-entry", E, true, "a scene and level given again: the later entry is never used",
         "The first entry of a scene name and level in the file is kept; a later one is dropped silently.",
         "a second <thermal level=\"0\"> for backNormalPreview"},
        {"duplicate-tag", E, true, "a tag given twice in one thermal element: the later value is never used",
         "The first value of a tag in a thermal element is kept; a later one is dropped silently.",
         "<VELO_TAG_GPU_MIN>285</VELO_TAG_GPU_MIN><VELO_TAG_GPU_MIN>999</VELO_TAG_GPU_MIN>"},
        {"duplicate-level", E, true, "a level given twice in the temperature table: the later one is never used",
         "The first temperature of a level is kept; a later one is dropped.",
         "<temperature_level_3>42</temperature_level_3><temperature_level_3>43</temperature_level_3>"},
        {"temperature-shared", E, true, "a temperature given for several levels maps to the lowest only",
         "The table maps each temperature to one level, the lowest that gives it.",
         "<temperature_level_4>44</temperature_level_4><temperature_level_5>44</temperature_level_5>"},
        {"hidden-by-family", E, true, "a vantoa or pelmira entry that another name of its family hides",
         "Names containing vantoa (or pelmira) stand for one another; at a level, the first in byte order answers "
         "for all of them.",
         "thirdPartyApp::com.vantoa.aaa before thirdPartyApp::com.vantoa.camera"},
        // Names the library does not have.
        {"unreachable", E, true, "a scene name no camera scene requests",
         "An entry is used only if a request looks its name up: a configured scene's name, a thirdPartyApp:: name, "
         "a vantoa or pelmira name, or the default scene's fall-back entry.",
         "<scence name=\"backNormalPreveiw\" enable=\"true\">"},
        {"unknown-tag", E, true, "a tag the vocabulary does not have: the setting is skipped",
         "Setting names are looked up case-sensitively in the library's tag table; an unknown one is skipped.",
         "<VELO_TAG_GPU_MNI>285</VELO_TAG_GPU_MNI>"},
        {"not-read", E, true, "an element the loader never reads",
         "Elements before the scenes other than the use switch, elements between scenes and the temperature table, "
         "and elements before a scene's first thermal other than its first VELO_TAG_DURATION are not read.",
         "<scene name=\"x\" enable=\"true\">"},
        {"read-as-thermal", E, true, "an element the loader reads as a thermal element",
         "Every element after a scene's first thermal is read as a thermal element, whatever its name.",
         "<thermall level=\"3\">"},
        {"after-temperature", E, true, "an element after the temperature table, of which nothing is read",
         "Each element after the temperature table adds an empty temperature entry; nothing of it is read.",
         "<scence name=\"x\" enable=\"true\"> after </temperature>"},
        {"temperature-rejected", E, true, "a temperature element the loader rejects",
         "A temperature element without attribute or without level elements gives no table.", "<temperature>"},
        // Very likely not what was meant.
        {"min-above-max", W, true, "a floor above its ceiling",
         "In one entry, an X_MIN above the X_MAX of the same resource.",
         "<VELO_TAG_GPU_MIN>680</VELO_TAG_GPU_MIN><VELO_TAG_GPU_MAX>585</VELO_TAG_GPU_MAX>"},
        {"throttling-order", W, true, "a hotter level asking for more than a cooler one",
         "A hotter level of a scene asks for more of a resource than the nearest cooler level that sets it.",
         "level 3 <VELO_TAG_B_CPU_MAX>2841600</VELO_TAG_B_CPU_MAX> above level 0's 2553600"},
        {"temperature-order", W, true, "a hotter temperature mapped to a cooler level",
         "Listed by temperature, the table's levels should never go down.",
         "<temperature_level_3>39</temperature_level_3> before <temperature_level_2>40</temperature_level_2>"},
        {"temperature-zero", W, true, "no temperature-0 row",
         "Without a debug temperature every request is mapped as temperature 0; without a row for it every request "
         "logs an error and uses the built-in table.",
         "<temperature_level_0>1</temperature_level_0>"},
        {"default-coverage", W, true, "levels without a usable fall-back entry of the default scene",
         "A scene without its own entry at such a level is refused.", "the default scene configured from level 1 only"},
        // The device's own steps (--platform).
        {"platform-step", W, true, "a floor or ceiling that is not a step the hardware offers",
         "The hardware runs at its offered steps only; a value between two of them is rounded by the driver.",
         "<VELO_TAG_B_CPU_MAX>2500000</VELO_TAG_B_CPU_MAX>"},
        {"platform-range", E, true, "a value outside the hardware's range",
         "A floor above the highest step can never be met, a ceiling below the lowest never held.",
         "<VELO_TAG_GPU_MIN>900</VELO_TAG_GPU_MIN> on a GPU of at most 680 MHz"},
        // Suppressions.
        {"unused-suppression", W, true, "a suppression that suppresses nothing",
         "An ignore comment whose rule does not fire on its line.",
         "<!-- camsched-config: ignore duplicate-tag --> over a line without one"},
        {"unknown-suppression", W, true, "a suppression of a rule that does not exist",
         "An ignore comment naming no rule of check.", "<!-- camsched-config: ignore duplicate-tags -->"},
        {"layout", W, false, "a file not in the canonical layout (off by default)",
         "The file differs from what camsched-config fmt writes; turn on with --enable layout.",
         "<thermal  level=\"0\" >"},
        // Information.
        {"temperature-exact", N, true, "the table is looked up by exact value",
         "A temperature the table does not list has no level of its own and takes one from the built-in table.",
         "<temperature name=\"thermal\" enable=\"true\">"},
        {"temperature-missing", N, true, "no temperature table: every level comes from the built-in table",
         "Without a temperature element the built-in table maps temperatures to levels.", "(no <temperature>)"},
        {"temperature-disabled", N, true, "the temperature table is switched off",
         "A table whose enable flag is not true is not used; the built-in table applies.",
         "<temperature name=\"thermal\" enable=\"false\">"},
    };
    // The limits quoted in the rows, such as 10000 ms, level 7 and 100 attributes, are plain text
    // and do not follow the constants used elsewhere; a change there has to be repeated here. The
    // const reference spares callers a copy and keeps them from altering rows that others point
    // to.
    return rules;
}

// Compares the whole id and minds case: "duplicate-tag" is found, "duplicate-tags" is not. The row
// belongs to the static table, so the pointer stays valid for the rest of the program and must not
// be deleted.
const RuleInfo* FindRule(const std::string& id) {
    for (const RuleInfo& r : Rules())
        if (id == r.id) return &r;
    // Reached for an unknown id and for an empty one, as no row has an empty id; callers have to
    // test for it before using the result.
    return nullptr;
}

// Returns copies in table order, which the caller may sort or change freely. Rules that are off by
// default are included, so this is the list of ids that exist and not of those in force.
std::vector<std::string> RuleIds() {
    std::vector<std::string> ids;
    for (const RuleInfo& r : Rules()) ids.push_back(r.id);
    return ids;
}

}  // namespace camsched_tools
