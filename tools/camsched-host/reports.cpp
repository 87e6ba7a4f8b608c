/*
 * Turns scenario reports into JUnit XML and TAP text, and carries one report between processes as
 * JSON. Both test formats count one case per expectation plus one for the run itself, so a
 * scenario without expectations still shows up. ReportJson and ReportFromJson are a pair: the
 * second accepts only the fields and types the first writes.
 */
#include "reports.h"

#include <nlohmann/json.hpp>

#include "json_text.h"
#include "xml_text.h"

namespace camsched_tools {
namespace {

using nlohmann::json;

std::string CaseName(const CheckedExpectation& e) { return "line " + std::to_string(e.line) + ": " + e.text; }
std::string Message(const CheckedExpectation& e) { return "expected " + e.expected + ", came " + e.came; }
std::string RunName(const ScenarioReport& r) { return r.label + " runs"; }

// Counts failed expectations only; a run that stopped is counted as an error by JunitXml, so the
// two totals don't overlap.
size_t Failures(const ScenarioReport& r) {
    size_t n = 0;
    for (const CheckedExpectation& e : r.expectations) n += e.Passed() ? 0 : 1;
    return n;
}

// One YAML scalar of a TAP diagnostic block, quoted as JSON quotes it.
std::string Quoted(const std::string& s) { return JsonText(json(s), -1); }

}  // namespace

std::string JunitXml(const std::vector<ScenarioReport>& reports) {
    // Totals are summed in a pass of their own because the opening tag states them before any
    // suite. A report with three expectations, one failed, that ran through adds 4 tests, 1
    // failure and 0 errors.
    size_t tests = 0, failures = 0, errors = 0;
    for (const ScenarioReport& r : reports) {
        tests += r.expectations.size() + 1;
        failures += Failures(r);
        errors += r.ran ? 0 : 1;
    }
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    x += "<testsuites name=\"camsched-host\" tests=\"" + std::to_string(tests) + "\" failures=\"" +
         std::to_string(failures) + "\" errors=\"" + std::to_string(errors) + "\">\n";
    for (const ScenarioReport& r : reports) {
        // Labels and messages come from file names and scenario lines, so they are escaped before
        // they go into the markup; a bare & or < would make the whole document unreadable.
        const std::string suite = XmlText(r.label);
        x += "  <testsuite name=\"" + suite + "\" tests=\"" + std::to_string(r.expectations.size() + 1) +
             "\" failures=\"" + std::to_string(Failures(r)) + "\" errors=\"" + (r.ran ? "0" : "1") + "\">\n";
        x += "    <testcase classname=\"" + suite + "\" name=\"" + XmlText(RunName(r)) + "\"";
        if (r.ran) {
            x += "/>\n";
        } else {
            // The message stands both in the attribute and in the body, since readers of JUnit
            // files differ in which one they show.
            x += ">\n      <error message=\"" + XmlText(r.trouble) + "\">" + XmlText(r.trouble) +
                 "</error>\n    </testcase>\n";
        }
        for (const CheckedExpectation& e : r.expectations) {
            x += "    <testcase classname=\"" + suite + "\" name=\"" + XmlText(CaseName(e)) + "\"";
            if (e.Passed()) {
                x += "/>\n";
                continue;
            }
            // The body repeats the message and adds the detail, which can run over several lines
            // and so is left out of the attribute.
            x += ">\n      <failure message=\"" + XmlText(Message(e)) + "\">" + XmlText(Message(e) + "\n" + e.detail) +
                 "</failure>\n    </testcase>\n";
        }
        x += "  </testsuite>\n";
    }
    x += "</testsuites>\n";
    return x;
}

std::string TapText(const std::vector<ScenarioReport>& reports) {
    size_t total = 0;
    // The plan line \"1..N\" comes first, so N is counted ahead. It must equal the number of
    // testLine calls below: two reports with 2 and 0 expectations give 1..4.
    for (const ScenarioReport& r : reports) total += r.expectations.size() + 1;
    std::string t = "TAP version 13\n1.." + std::to_string(total) + "\n";
    size_t n = 0;
    // Captures n by reference, so the numbers run on from one scenario to the next, as the single
    // plan requires.
    auto testLine = [&t, &n](bool ok, const std::string& name) {
        // A description may not hold a "#", which starts a directive.
        std::string d = name;
        // A line break is replaced too: the rest of the name would otherwise start a TAP line of
        // its own.
        for (char& c : d)
            if (c == '#' || c == '\n') c = ' ';
        t += std::string(ok ? "ok " : "not ok ") + std::to_string(++n) + " - " + d + "\n";
    };
    for (const ScenarioReport& r : reports) {
        for (const CheckedExpectation& e : r.expectations) {
            testLine(e.Passed(), r.label + " " + CaseName(e));
            if (e.Passed()) continue;
            // The indented block between --- and ... belongs to the test line just above it, so it
            // must follow that line directly. Quoting keeps a colon or a line break in the text
            // from changing its YAML structure.
            t += "  ---\n  message: " + Quoted(Message(e)) + "\n";
            if (!e.detail.empty()) t += "  detail: " + Quoted(e.detail) + "\n";
            t += "  ...\n";
        }
        // The run's own case comes after its expectations, the reverse of the JUnit order, and
        // gives the reason if the run did not finish.
        testLine(r.ran, RunName(r));
        if (!r.ran) t += "  ---\n  message: " + Quoted(r.trouble) + "\n  ...\n";
    }
    return t;
}

// A field added to the report has to be written here and read in ReportFromJson as well, or it
// will be lost for scenarios run in a child process.
std::string ReportJson(const ScenarioReport& r) {
    json doc = {{"label", r.label},     {"status", r.status},     {"ran", r.ran},
                {"trouble", r.trouble}, {"warnings", r.warnings}, {"expectations", json::array()}};
    for (const CheckedExpectation& e : r.expectations)
        doc["expectations"].push_back(
            {{"line", e.line}, {"text", e.text}, {"expected", e.expected}, {"came", e.came}, {"detail", e.detail}});
    return JsonText(doc, -1);
}

// Returns false on bad text or a missing or mistyped field. It appends to the expectations and may
// have filled part of the report when it fails, so pass a fresh one and drop it on false.
bool ReportFromJson(const std::string& text, ScenarioReport* r) {
    // With exceptions turned off, bad text gives a discarded value. That is not an object, so the
    // first check below refuses it, as it does an empty answer.
    const json doc = json::parse(text, nullptr, false);
    // Numbers read back unsigned: every one written is 0 or more.
    auto has = [](const json& o, const char* key, json::value_t type) {
        return o.is_object() && o.contains(key) && o[key].type() == type;
    };
    using T = json::value_t;
    // Types are checked before any get(), which would throw on a mismatch. The && inside has()
    // also keeps the const operator[] from being used on a key that isn't there.
    if (!has(doc, "label", T::string) || !has(doc, "status", T::number_unsigned) || !has(doc, "ran", T::boolean) ||
        !has(doc, "trouble", T::string) || !has(doc, "warnings", T::number_unsigned) ||
        !has(doc, "expectations", T::array))
        return false;
    r->label = doc["label"].get<std::string>();
    r->status = doc["status"].get<int>();
    r->ran = doc["ran"].get<bool>();
    r->trouble = doc["trouble"].get<std::string>();
    r->warnings = doc["warnings"].get<size_t>();
    for (const json& e : doc["expectations"]) {
        if (!has(e, "line", T::number_unsigned) || !has(e, "text", T::string) || !has(e, "expected", T::string) ||
            !has(e, "came", T::string) || !has(e, "detail", T::string))
            return false;
        CheckedExpectation c;
        c.line = e["line"].get<int>();
        c.text = e["text"].get<std::string>();
        c.expected = e["expected"].get<std::string>();
        c.came = e["came"].get<std::string>();
        c.detail = e["detail"].get<std::string>();
        r->expectations.push_back(c);
    }
    return true;
}

}  // namespace camsched_tools
