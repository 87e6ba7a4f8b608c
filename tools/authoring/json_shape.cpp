/*
 * Builds the JSON documents of the check, diff and query commands from results worked out
 * elsewhere. Check sets its own version number, while diff and query start from Document.
 * Findings, changes and rows become objects one at a time and are collected in input order. Many
 * absent values are written as null, but a change leaves out the scene, level, tag, temperature or
 * note that does not apply.
 */
#include "json_shape.h"

namespace camsched_tools {

using nlohmann::json;

namespace {

json Document(const char* command) { return json{{"version", kJsonVersion}, {"command", command}}; }

// Lines count from 1; 0 or less means that no line is known.
json LineOrNull(int line) { return line > 0 ? json(line) : json(nullptr); }

}  // namespace

json FindingJson(const Finding& f) {
    const bool placed = f.line > 0 && f.column > 0;
    json j{{"file", f.file},
           {"line", LineOrNull(f.line)},
           {"column", placed ? json(f.column) : json(nullptr)},
           {"endLine", placed ? json(f.endLine) : json(nullptr)},
           {"endColumn", placed ? json(f.endColumn) : json(nullptr)},
           {"rule", f.rule},
           {"severity", SeverityName(f.severity)},
           {"message", f.text},
           {"suggestion", f.suggestion.empty() ? json(nullptr) : json(f.suggestion)}};
    if (f.fix.empty()) {
        j["fix"] = nullptr;
    } else {
        json edits = json::array();
        for (const Edit& e : f.fix) edits.push_back({{"offset", e.offset}, {"length", e.length}, {"text", e.text}});
        j["fix"] = json{{"edits", edits}};
    }
    return j;
}

json CheckJson(const std::vector<CheckedFile>& files, const std::vector<Finding>& findings, int status) {
    json j{{"version", kCheckJsonVersion}, {"command", "check"}};
    // Made an array at once: a default json is null, and a check without findings would otherwise
    // not give an empty list.
    json list = json::array();
    int counts[3] = {0, 0, 0};
    for (const Finding& f : findings) {
        list.push_back(FindingJson(f));
        // The severity's number is the index, so its values must stay 0 for errors, 1 for warnings
        // and 2 for notes.
        counts[static_cast<int>(f.severity)]++;
    }
    json checked = json::array();
    for (const CheckedFile& c : files) {
        // Findings are matched to files by name. One that names no checked file counts in the
        // totals but in no file's own numbers.
        int own[3] = {0, 0, 0};
        for (const Finding& f : findings)
            if (f.file == c.file) own[static_cast<int>(f.severity)]++;
        checked.push_back({{"file", c.file},
                           {"encrypted", c.sealed},
                           {"loaded", c.loaded},
                           {"errors", own[0]},
                           {"warnings", own[1]},
                           {"notes", own[2]}});
    }
    j["files"] = checked;
    j["findings"] = list;
    j["errors"] = counts[0];
    j["warnings"] = counts[1];
    j["notes"] = counts[2];
    j["status"] = status;
    return j;
}

json ChangeJson(const Change& c) {
    json j{{"change", ChangeKindName(c.kind)}, {"what", c.what}};
    if (!c.scene.empty()) j["scene"] = c.scene;
    // These three kinds of change carry no level key; a temperature is told by its own key below.
    if (c.what != "use-switch" && c.what != "temperature-table" && c.what != "temperature") j["level"] = c.level;
    if (!c.tag.empty()) j["tag"] = c.tag;
    if (c.what == "temperature") j["temperature"] = c.temperature;
    // An empty text means that this side has nothing to show, and it becomes null.
    const std::string before = FirstVersionText(c, false), after = FirstVersionText(c, true);
    j["before"] = before.empty() ? json(nullptr) : json(before);
    j["after"] = after.empty() ? json(nullptr) : json(after);
    j["lineA"] = LineOrNull(c.lineA);
    j["lineB"] = LineOrNull(c.lineB);
    if (!c.note.empty()) j["note"] = c.note;
    return j;
}

json DiffJson(const std::string& a, const std::string& b, const std::vector<Change>& changes) {
    json j = Document("diff");
    j["a"] = a;
    j["b"] = b;
    json list = json::array();
    for (const Change& c : changes) list.push_back(ChangeJson(c));
    j["changes"] = list;
    j["different"] = !changes.empty();
    return j;
}

json QueryJson(const std::string& file, const std::string& scene, int sceneValue, const std::vector<QueryRow>& rows) {
    json j = Document("query");
    j["file"] = file;
    j["scene"] = json{{"name", scene}, {"value", sceneValue}};
    json list = json::array();
    for (const QueryRow& r : rows) {
        json row{{"level", r.level}, {"result", r.result}};
        row["temperature"] = r.haveTemperature ? json(r.temperature) : json(nullptr);
        if (r.answered)
            row["entry"] = json{{"scene", r.entryScene}, {"level", r.entryLevel}, {"line", LineOrNull(r.entryLine)}};
        else
            row["entry"] = nullptr;
        row["fallback"] = r.fallback.empty() ? json(nullptr) : json(r.fallback);
        // A row gives either requests or a cause: without calls the list is empty and cause tells
        // why, otherwise cause is null. An unknown scene takes the place of the recorded cause.
        json requests = json::array();
        for (const VeloCall& c : r.calls) requests.push_back(FormatCall(c));
        row["requests"] = requests;
        if (r.calls.empty())
            row["cause"] = json{{"kind", r.unknownScene ? "unknown-scene" : CauseName(r.cause)},
                                {"line", LineOrNull(r.causeLine)},
                                {"text", r.why}};
        else
            row["cause"] = nullptr;
        list.push_back(row);
    }
    j["rows"] = list;
    return j;
}

}  // namespace camsched_tools
