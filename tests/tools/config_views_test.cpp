// camsched-config's tuning views run as processes: the table and the picture
// against what query sends, the rendered picture, what diff says a change
// does, and how the views meet bad input.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "config_run.h"
#include "process.h"
#include "rendered_picture.h"
#include "tuning_config.h"

namespace camsched_tools_test {
namespace {

using nlohmann::json;

// Parsing is asked not to throw: malformed text comes back as a discarded value, and the failure
// then shows the first 400 bytes of output plus what went to standard error. The checks are EXPECT
// because gtest's ASSERT can only be used in functions returning void. A caller therefore still
// gets the discarded value after a failure. The version is only looked up in a document that
// parsed, and a missing one counts as 0, so it fails against 1 or 2.
json Parse(const Result& r, int version) {
    json j = json::parse(r.out, nullptr, false);
    EXPECT_FALSE(j.is_discarded()) << r.out.substr(0, 400) << r.err;
    if (!j.is_discarded()) {
        EXPECT_EQ(j.value("version", 0), version) << r.out.substr(0, 400);
    }
    return j;
}

// Both the query test and the picture test take this JSON as their reference, so an error in the
// table shows up as a disagreement with the other view.
json Table(const std::string& file) {
    const Result r = Config({"table", "--format", "json", file});
    EXPECT_EQ(r.status, 0) << r.err;
    return Parse(r, 1);
}

// The settings of a request line, "config 98=0 0=1017600 ... -> accepted", but the duration entry.
std::map<int, long> Settings(const std::string& request) {
    // For "config 98=0 0=1017600 1=1804800" the result is {0: 1017600, 1: 1804800}. Entry 98 is
    // dropped so that the map can equal one built from the table's values. The words around the
    // pairs match nothing, and an id given twice would keep its last value.
    std::map<int, long> settings;
    const std::regex pair(R"((\d+)=(-?\d+))");
    // The iterator points into both the request and the regex, so both must outlive the loop. That
    // is why the regex is a named local and not a temporary.
    for (auto it = std::sregex_iterator(request.begin(), request.end(), pair); it != std::sregex_iterator(); ++it)
        if ((*it)[1] != "98") settings[std::stoi((*it)[1])] = std::stol((*it)[2]);
    return settings;
}

// Every scene of the table asked through query --sweep: each level's cell is its row.
TEST(ConfigTable, AgreesWithQuerySweepForEveryScene) {
    // The table names its settings by tag while query prints numeric ids, so the table's own tag
    // list is turned into a name-to-id map first. Looking a name up with at() later makes a tag
    // missing from that list throw instead of being added as id 0.
    const json table = Table(kPlain);
    std::map<std::string, int> ids;
    for (const json& t : table["tags"]) ids[t["tag"]] = t["id"];
    size_t compared = 0;
    for (const json& scene : table["scenes"]) {
        // The query below is built from the scene's request, so a scene that nothing requests has
        // to stop the test here.
        ASSERT_TRUE(scene["requested"].get<bool>()) << scene["name"];
        std::vector<std::string> args = {"query", kPlain, scene["request"]["scene"], "--sweep", "--json"};
        // The scene to ask for comes from the request, not from the entry's name. A null app means
        // that the request is made without --app.
        if (!scene["request"]["app"].is_null()) args.insert(args.end(), {"--app", scene["request"]["app"]});
        const Result q = Config(args);
        const json rows = Parse(q, 1)["rows"];
        // Levels 0 to 7 are used as indexes into a const array, where nlohmann's operator[] does
        // no bounds check. Fewer than eight rows must therefore end the test before the loop.
        ASSERT_GE(rows.size(), 8u) << q.out;
        for (const json& cell : scene["levels"]) {
            // The row is picked by position, and the level comparison below confirms that position
            // and level agree.
            const json& row = rows[cell["level"].get<size_t>()];
            const std::string where = scene["name"].get<std::string>() + " level " + cell["level"].dump();
            EXPECT_EQ(row["level"], cell["level"]);
            // Sent means two things in query's terms: the result is 0 and at least one request was
            // made. Either one alone does not count.
            EXPECT_EQ(cell["sent"].get<bool>(), row["result"] == 0 && !row["requests"].empty()) << where;
            EXPECT_EQ(row["entry"], cell["entry"]) << where;
            EXPECT_EQ(row["fallback"], cell["fallback"]) << where;
            std::map<int, long> fromTable;
            for (const auto& v : cell["values"].items()) fromTable[ids.at(v.key())] = v.value();
            // This guards the access to requests[0] on the next line and also holds query to a
            // single request for a level.
            ASSERT_EQ(row["requests"].size(), 1u) << where;
            EXPECT_EQ(Settings(row["requests"][0]), fromTable) << where;
            ++compared;
        }
    }
    // 13 scenes of 8 levels make 104 cells. Without the count, a table with no scenes would pass
    // with nothing compared. A scene added to or removed from the example changes the first
    // factor.
    EXPECT_EQ(compared, 13u * 8u);
}

// The attribute texts are kept as they stand in the SVG, without undoing entities. The state is
// "sent", "not-in-request" or "no-request", the value is empty when the tag has none, and the
// fallback is "own" when the scene's own entry answered.
struct PictureCell {
    std::string state, value, fallback;
};

// The cells of a picture by scene, level and tag, from their data attributes.
std::map<std::string, PictureCell> PictureCells(const std::string& svg) {
    std::map<std::string, PictureCell> cells;
    const std::string open = "<g class=\"cell\"";
    for (size_t at = svg.find(open); at != std::string::npos; at = svg.find(open, at + 1)) {
        // The opening tag is taken up to the first '>', which relies on a '>' inside an attribute
        // being written as an entity.
        const std::string tag = svg.substr(at, svg.find('>', at) - at);
        auto attribute = [&tag](const std::string& name) {
            // The leading space keeps a name from matching the tail of a longer one. The value
            // starts after the space, the name, the equals sign and the quote, hence size plus 3:
            // for data-tag that is 8 + 3 = 11 characters on. An absent attribute reads as empty,
            // the same as one with no text.
            const size_t from = tag.find(" " + name + "=\"");
            if (from == std::string::npos) return std::string();
            const size_t value = from + name.size() + 3;
            return tag.substr(value, tag.find('"', value) - value);
        };
        // The key has the form scene/level/tag, the same form the picture test builds from the
        // table. Cells sharing a key would collapse into one, the last winning.
        cells[attribute("data-scene") + "/" + attribute("data-level") + "/" + attribute("data-tag")] = {
            attribute("data-state"), attribute("data-value"), attribute("data-fallback")};
    }
    return cells;
}

// The parameter is a label, not a path: "example" selects the example file and any other value the
// generated sixty-scene one. It also decides how many scenes the table must have.
class ConfigPicture : public ::testing::TestWithParam<const char*> {};

// Readable, not blank, and cell for cell the table.
TEST_P(ConfigPicture, RendersAndItsCellsAreTheTables) {
    Scratch dir;
    // The parameter is a const char*, so it is made a std::string to compare the text and not the
    // pointers.
    const std::string file = std::string(GetParam()) == "example" ? kPlain : dir.Write("sixty.xml", SixtySceneConfig());
    const std::string svgPath = dir.path() + "/p.svg", pngPath = dir.path() + "/p.png";
    const Result r = Config({"picture", file, svgPath});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string svg = ReadText(svgPath);
    // The labels are searched for in the raw SVG, so the apostrophe has to be given as the entity
    // it is written with.
    for (const char* label : {"temperature table", "L_CPU_MIN (GHz)", "GPU_MIN (MHz)", "the scene&apos;s own entry"})
        EXPECT_NE(svg.find(label), std::string::npos) << label;

    const json table = Table(file);
    const std::map<std::string, PictureCell> cells = PictureCells(svg);
    size_t compared = 0;
    for (const json& scene : table["scenes"]) {
        for (const json& cell : scene["levels"]) {
            // The loop runs over the table's full tag list, not just the values of the cell, so a
            // tag that is left out must still have a cell in the picture saying so.
            for (const json& tag : table["tags"]) {
                const std::string key =
                    scene["name"].get<std::string>() + "/" + cell["level"].dump() + "/" + tag["tag"].get<std::string>();
                const auto found = cells.find(key);
                ASSERT_NE(found, cells.end()) << key;
                const PictureCell& p = found->second;
                const bool sent = cell["sent"];
                const bool has = cell["values"].contains(tag["tag"]);
                // Not being sent takes precedence over the tag: a level without a request is
                // "no-request" whether or not the cell holds a value.
                EXPECT_EQ(p.state, !sent ? "no-request" : has ? "sent" : "not-in-request") << key;
                // Numbers are compared as text, so 350 in the table must be "350" in the
                // attribute, with no unit or rounding.
                EXPECT_EQ(p.value, has ? cell["values"][tag["tag"]].dump() : "") << key;
                // For a level that sends nothing the fallback attribute is left unchecked.
                if (sent) {
                    EXPECT_EQ(p.fallback, cell["fallback"].is_null() ? "own" : cell["fallback"].get<std::string>())
                        << key;
                }
                ++compared;
            }
        }
    }
    // The loop has shown that the table's cells are in the picture. Equal counts show the other
    // direction, that the picture draws no cell the table lacks.
    EXPECT_EQ(compared, cells.size());
    EXPECT_GE(table["scenes"].size(), std::string(GetParam()) == "example" ? 13u : 60u);

    unsigned height = 0;
    // A failed render ends the test here, before the PNG is examined for its colours.
    ASSERT_TRUE(RendersAtItsSize(svgPath, pngPath, &height));
    // Much of it is drawn, in many colours (the heat maps' range).
    EXPECT_TRUE(IsDrawn(pngPath, 4, 50));
}

INSTANTIATE_TEST_SUITE_P(Configurations, ConfigPicture, ::testing::Values("example", "sixty"));

// Whatever bytes and markup a scene name holds, the picture is a document the renderer reads.
TEST(ConfigPictureText, AnyNameGivesAWellFormedDocument) {
    Scratch dir;
    // The name mixes a byte that cannot occur in UTF-8, three entities and a control character XML
    // 1.0 does not allow. The literal relies on 'P' not being a hex digit: after \x01, a letter
    // from a to f would be read as part of the escape.
    std::string text =
        ReplaceOnce(ReadText(kPlain), "name=\"professionalPreview\"", "name=\"pro\xff&lt;&amp;&gt;\x01Preview\"");
    // The bytes ed a0 80 would encode the surrogate U+D800, and c3 a9 is a valid e with an acute
    // accent.
    text = ReplaceOnce(text, "name=\"slowMoPreview\"", "name=\"slow\xed\xa0\x80\xc3\xa9\"");
    const Result r = Config({"picture", dir.Write("odd.xml", text), dir.path() + "/o.svg"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string svg = ReadText(dir.path() + "/o.svg");
    // The bytes ef bf bd are U+FFFD, the replacement character. It stands in for both the bad byte
    // and the control character, while the markup characters come out as entities again.
    EXPECT_NE(svg.find("data-scene=\"pro\xef\xbf\xbd&lt;&amp;&gt;\xef\xbf\xbdPreview\""), std::string::npos);
    // A surrogate is no character: each of its bytes is replaced, the letter after it kept.
    EXPECT_NE(svg.find("data-scene=\"slow\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xc3\xa9\""), std::string::npos);
    EXPECT_EQ(Render(dir.path() + "/o.svg", dir.path() + "/o.png"), 0);
}

// The edits are applied in order, each to the result of the one before, so a later search text can
// also match what an earlier edit inserted.
std::string Edited(const std::vector<std::pair<std::string, std::string>>& edits) {
    std::string text = ReadText(kPlain);
    for (const auto& e : edits) text = ReplaceOnce(text, e.first, e.second);
    return text;
}

// The change lines of a diff: those before the effect on the requests.
std::vector<std::string> ChangeLines(const std::string& out) {
    std::vector<std::string> lines = Lines(out);
    // The first empty line ends the changes. If there is none, find returns end(), nothing is
    // erased and the whole output counts as change lines.
    lines.erase(std::find(lines.begin(), lines.end(), std::string()), lines.end());
    return lines;
}

// The text stops after the name's closing quote, so it serves both as an insertion point and as
// the start of a longer search. Indentation and spelling must match the example exactly.
const char kVideoScene[] = "    <scence name=\"backVideo30FPS\"";

// The example with a scene of one entry, its GPU floor at 300, before backVideo30FPS.
std::string WithScene(const std::string& name, int level) {
    // The replacement ends with the searched text itself, which keeps the original scene in place
    // after the new one. The name goes into the attribute unescaped, so a quote, '<' or '&' in it
    // would break the XML.
    return Edited(
        {{kVideoScene, "    <scence name=\"" + name +
                           "\" enable=\"true\"><VELO_TAG_DURATION>0</VELO_TAG_DURATION><thermal level=\"" +
                           std::to_string(level) + "\"><VELO_TAG_GPU_MIN>300</VELO_TAG_GPU_MIN></thermal></scence>\n" +
                           std::string(kVideoScene)}});
}

// Where the scene has no entry, the default one answered: "none" was wrong.
TEST(ConfigDiffEffect, TheDefaultEntryIsNamedWhereItAnswers) {
    Scratch dir;
    const std::string b = dir.Write("b.xml", WithScene("videoLink", 2));
    const Result r = Config({"diff", kPlain, b});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out.find("none"), std::string::npos) << "the default entry answered: " << r.out;
    const std::string example = ReadText(kPlain);
    const int level3 = LineOf(example.substr(example.find("name=\"defaultSceneModeHint\"")), "<thermal level=\"3\">") +
                       LineOf(example, "name=\"defaultSceneModeHint\"") - 1;
    // The added scene has a single entry, at level 2, which answers levels 3 to 5 in the second
    // file. In the first file the default scene's level 3 entry answers those same levels, so they
    // are reported as one range.
    EXPECT_NE(r.out.find("  videoLink levels 3-5: answered by defaultSceneModeHint level 3 (" + kPlain + ":" +
                         std::to_string(level3) + "), the fall-back -> videoLink level 2 ("),
              std::string::npos)
        << r.out;
}

// A scene only the first file has: its requests fall to the default entry in the second.
TEST(ConfigDiffEffect, ARemovedSceneFallsToTheDefaultEntry) {
    const std::string example = ReadText(kPlain);
    const size_t from = example.find("    <scence name=\"video8K30\"");
    // The end lies past the closing tag and its newline, so the cut removes whole lines and leaves
    // the neighbouring scenes intact.
    const size_t to = example.find("</scence>", from) + std::string("</scence>\n").size();
    Scratch dir;
    const std::string b = dir.Write("b.xml", example.substr(0, from) + example.substr(to));
    const Result r = Config({"diff", kPlain, b});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.out.find("- video8K30 level 3: only in " + kPlain), std::string::npos) << r.out;
    // The 313 is the line of video8K30's level 0 entry in the example, written out by hand. Adding
    // or removing lines above that entry in the example means updating it here.
    EXPECT_NE(r.out.find("  video8K30 levels 0-2: answered by video8K30 level 0 (" + kPlain +
                         ":313) -> defaultSceneModeHint level 0 (" + b + ":"),
              std::string::npos)
        << r.out;
}

// A duration is the scene's: one change, at the line of its element.
TEST(ConfigDiffEffect, ADurationChangeIsToldOnceAtItsOwnLine) {
    Scratch dir;
    // The search text runs across the line break from the scene's opening tag to its duration,
    // which ties the edit to backVideo30FPS when other scenes also have a duration of 0.
    const std::string b =
        dir.Write("b.xml", Edited({{std::string(kVideoScene) + " enable=\"true\">\n        <VELO_TAG_DURATION>0<",
                                    std::string(kVideoScene) + " enable=\"true\">\n        <VELO_TAG_DURATION>500<"}}));
    const Result r = Config({"diff", kPlain, b});
    EXPECT_EQ(r.status, 1) << r.err;
    // One line number serves for both files, because changing 0 to 500 adds no line.
    const int line = LineOf(ReadText(b), "<VELO_TAG_DURATION>500<");
    std::vector<std::string> durations;
    for (const std::string& l : ChangeLines(r.out))
        if (l.find("duration") != std::string::npos) durations.push_back(l);
    ASSERT_EQ(durations.size(), 1u) << r.out;
    EXPECT_EQ(durations[0], "~ backVideo30FPS duration: 0 ms -> 500 ms (" + kPlain + ":" + std::to_string(line) + ", " +
                                b + ":" + std::to_string(line) + ")");
    // The library sends 0 as the duration of a camera scene: nothing it sends changes.
    EXPECT_EQ(r.out.find("what the library sends differently"), std::string::npos) << r.out;
}

// A repeated entry whose first copy changes value: the order decided nothing.
TEST(ConfigDiffEffect, APlainValueChangeOfARepeatedEntryGetsNoOrderNote) {
    // The extra copy goes into both files, so the repetition itself is no difference between them.
    // Its GPU floor of 1 is far from 220, so the effect expected below also shows that this copy
    // is not the one answering.
    const std::string repeated =
        "    <scence name=\"backVideo30FPS\" enable=\"true\"><VELO_TAG_DURATION>0</VELO_TAG_DURATION>"
        "<thermal level=\"3\"><VELO_TAG_GPU_MIN>1</VELO_TAG_GPU_MIN></thermal></scence>\n";
    const std::string comment = "    <!-- Exact temperature values";
    std::string a = Edited({{comment, repeated + comment}});
    std::string b = a;
    const size_t video = b.find("name=\"backVideo30FPS\"");
    // The searches are chained: first the scene, then its level 3, then the value, so an equal
    // value at an earlier level is passed over. If the text is missing, replace throws on the npos
    // position and the test cannot go on with two equal files.
    const size_t gpu = b.find("<VELO_TAG_GPU_MIN>220<", b.find("<thermal level=\"3\">", video));
    b.replace(gpu, std::string("<VELO_TAG_GPU_MIN>220<").size(), "<VELO_TAG_GPU_MIN>230<");
    Scratch dir;
    const Result r = Config({"diff", dir.Write("a.xml", a), dir.Write("b.xml", b)});
    EXPECT_EQ(r.status, 1) << r.err;
    const std::vector<std::string> changes = ChangeLines(r.out);
    ASSERT_EQ(changes.size(), 1u) << r.out;
    EXPECT_NE(changes[0].find("~ backVideo30FPS level 3 GPU_MIN: 220 MHz -> 230 MHz"), std::string::npos);
    EXPECT_EQ(r.out.find("order"), std::string::npos) << r.out;
    // One edited entry shows up at two levels, since the level 3 entry answers level 4 as well.
    EXPECT_NE(r.out.find("  backVideo30FPS levels 3, 4: GPU_MIN 220 MHz -> 230 MHz; 9 others unchanged"),
              std::string::npos)
        << r.out;
}

// The second version: numbers as numbers, levels as integers, the effect; the
// first still there for its readers, and Markdown for a review.
TEST(ConfigDiffEffect, JsonAndMarkdownCarryTheSameDiff) {
    Scratch dir;
    const std::string b = dir.Write(
        "b.xml", Edited({{"<VELO_TAG_GPU_MIN>350</VELO_TAG_GPU_MIN>", "<VELO_TAG_GPU_MIN>360</VELO_TAG_GPU_MIN>"},
                         {"<usecamerapowerconfig>1<", "<usecamerapowerconfig>0<"}}));
    const json j = Parse(Config({"diff", "--format", "json", kPlain, b}), 2);
    // The switch is expected first although it is the second edit: the order of the changes does
    // not follow the order of the edits.
    ASSERT_EQ(j["changes"].size(), 2u) << j.dump(1);
    const json& use = j["changes"][0];
    EXPECT_EQ(use["what"], "use-switch");
    EXPECT_EQ(use["before"], true);
    EXPECT_EQ(use["after"], false);
    // The switch belongs to the whole file, so it has neither a level nor a scene, and both are
    // null rather than 0 or an empty string.
    EXPECT_TRUE(use["level"].is_null() && use["scene"].is_null()) << use.dump();
    const json& gpu = j["changes"][1];
    EXPECT_EQ(gpu["before"], 350);
    EXPECT_EQ(gpu["after"], 360);
    EXPECT_EQ(gpu["level"], 0);
    EXPECT_EQ(gpu["tag"], "VELO_TAG_GPU_MIN");
    EXPECT_EQ(gpu["unit"], "MHz");
    // Two changes give one effect: the switch appears among the changes only, and the sole effect
    // is the GPU floor at level 0.
    ASSERT_EQ(j["effects"].size(), 1u);
    EXPECT_EQ(j["effects"][0]["level"], 0);
    EXPECT_EQ(j["effects"][0]["settings"][0]["after"], 360);
    EXPECT_EQ(j["effects"][0]["unchanged"], 7);

    // The older layout has to be asked for, as --format json alone gives version 2. There the same
    // changes carry the texts "350" and "on" in place of 350 and true.
    const json first = Parse(Config({"diff", "--json-version=1", kPlain, b}), 1);
    EXPECT_EQ(first["changes"][1]["before"], "350") << "the first version's values are strings";
    EXPECT_EQ(first["changes"][0]["before"], "on");

    const Result md = Config({"diff", "--format", "markdown", kPlain, b});
    EXPECT_EQ(md.status, 1);
    // In the C++ literal the doubled backslashes stand for single ones: the tilde and the
    // underscore are escaped in the Markdown so that they are not taken as formatting.
    EXPECT_NE(md.out.find("| \\~ | backNormalPreview level 0 GPU\\_MIN | 350 MHz | 360 MHz | "), std::string::npos)
        << md.out;
    EXPECT_NE(md.out.find("| backNormalPreview | 0 | GPU\\_MIN 350 MHz -> 360 MHz; 7 others unchanged |"),
              std::string::npos)
        << md.out;
    // A JSON version makes no sense with Markdown output, and the combination is refused with
    // status 2 instead of being ignored.
    EXPECT_EQ(Config({"diff", "--format", "markdown", "--json-version", "1", kPlain, b}).status, 2);
}

// Rows by tag name in their units; --ids as the library sends them; --tag for a few.
TEST(ConfigQueryRows, ShowTagNamesAndUnits) {
    const Result named = Config({"query", kPlain, "backVideo30FPS", "--level", "0"});
    ASSERT_EQ(named.status, 0) << named.err;
    // The raw 1017600 of the --ids output appears here as 1.02 GHz and 1804800 as 1.8 GHz, so the
    // named form is rounded. The text is compared letter for letter, including the spelling of the
    // duration's name.
    EXPECT_NE(named.out.find("  request: config SETCONIFG_DURATION 0 ms, L_CPU_MIN 1.02 GHz, L_CPU_MAX 1.8 GHz, "),
              std::string::npos)
        << named.out;
    const Result ids = Config({"query", kPlain, "backVideo30FPS", "--level", "0", "--ids"});
    EXPECT_NE(ids.out.find("  request: config 98=0 0=1017600 1=1804800 "), std::string::npos) << ids.out;
    // A tag can be given by its short name or by its id: 12 selects DDR_MIN. The duration is
    // dropped too when tags are chosen, and the text up to the line end shows that nothing else is
    // printed.
    const Result few = Config({"query", kPlain, "backVideo30FPS", "--level", "0", "--tag", "GPU_MIN", "--tag", "12"});
    EXPECT_NE(few.out.find("  request: config GPU_MIN 350 MHz, DDR_MIN 2092 MHz -> accepted\n"), std::string::npos)
        << few.out;
}

TEST(ConfigTableFormats, CsvAndMarkdownHoldTheSameCells) {
    Scratch dir;
    // The name has one character special to each format: the comma needs quoting in CSV, and the
    // pipe would split a Markdown cell.
    const std::string file = dir.Write("odd.xml", WithScene("odd|name,x", 0));
    const Result csv = Config({"table", "--format=csv", file});
    ASSERT_EQ(csv.status, 0) << csv.err;
    const std::vector<std::string> lines = Lines(csv.out);
    // One header line and 8 lines for each of 14 scenes, the example's 13 and the added one, make
    // 113.
    EXPECT_EQ(lines.size(), 1u + 14u * 8u);
    EXPECT_NE(csv.out.find("\n\"odd|name,x\",0,1,\"odd|name,x\",0,"), std::string::npos) << csv.out;
    EXPECT_NE(lines[0].find(",VELO_TAG_GPU_MIN (MHz),"), std::string::npos) << lines[0];
    // CSV cells hold the raw numbers, with the unit only in the column heading, and fields without
    // a value stay empty.
    EXPECT_NE(csv.out.find("\nbackNormalPreview,0,1,backNormalPreview,0,44,,,1017600,1804800,"), std::string::npos);
    const Result md = Config({"table", "--format", "markdown", "--tag", "GPU_MIN", file});
    // The scene's only entry is at level 0, so 300 is its own value there. At level 1 the same
    // entry answers as a fall-back, which the tilde marks.
    EXPECT_NE(md.out.find("| odd\\|name,x | 300 | 300\\~ |"), std::string::npos) << md.out;
    EXPECT_NE(md.out.find("no camera scene asks for odd\\|name,x"), std::string::npos) << md.out;
}

// The paths are known only once a test has its scratch directory, so the arguments hold
// placeholders that the test replaces. The message is a part of the expected error line, not the
// whole of it.
struct Trouble {
    std::vector<std::string> args;  // @F: a file the loader refuses, @G: the example's copy
    const char* message;
};

class ConfigViewsRefuse : public ::testing::TestWithParam<Trouble> {};

// A file the loader refuses, a misspelt name, an output that is an input:
// one line, status 2, nothing on standard output.
TEST_P(ConfigViewsRefuse, WithOneLineAndStatusTwo) {
    Scratch dir;
    const std::string refused = dir.Write("refused.xml", "<camerapowerconfig><scene/></camerapowerconfig>\n");
    // The views get a copy, because one case names its input as the output too. If that write were
    // not refused, the copy would be damaged and not the example the other tests read.
    const std::string good = dir.Write("good.xml", ReadText(kPlain));
    std::vector<std::string> args;
    // A placeholder is replaced only when it is the entire argument.
    for (const std::string& a : GetParam().args) args.push_back(a == "@F" ? refused : a == "@G" ? good : a);
    const Result r = Config(args);
    EXPECT_EQ(r.status, 2) << r.out << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    EXPECT_EQ(ReadText(good), ReadText(kPlain)) << "an input stays as it was";
}

// The text begins at the file name, without its directory, so it matches wherever the scratch
// directory lies.
const char kRefused[] =
    "refused.xml:1: the loader refuses the file: the root <camerapowerconfig> has no <scence> child: a file needs at "
    "least one scene element (did you mean <scence> for <scene>?)";

// The refused file is tried with four commands, once as the second input of diff, which shows that
// a good first file does not hide a bad second one. The remaining cases use a good file, so the
// error can only come from the other arguments.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigViewsRefuse,
    ::testing::Values(Trouble{{"table", "@F"}, kRefused}, Trouble{{"picture", "@F", "-"}, kRefused},
                      Trouble{{"query", "@F", "backVideo30FPS"}, kRefused}, Trouble{{"diff", "@G", "@F"}, kRefused},
                      Trouble{{"picture", "@G", "@G"}, "refusing to write"},
                      Trouble{{"table", "@G", "--scene", "backVidoe30FPS"}, "(did you mean backVideo30FPS?)"},
                      Trouble{{"picture", "@G", "-", "--tag", "GPU_MNI"}, "(did you mean GPU_MIN?)"},
                      Trouble{{"table", "@G", "--level", "9"}, "unknown level '9': levels are 0 to 7"},
                      Trouble{{"query", "@G", "backVidoe30FPS"}, "(did you mean backVideo30FPS?)"},
                      Trouble{{"query", "@G", "backVideo30FPS", "--tag", "DDR_MNI"}, "(did you mean DDR_MIN?)"}));

// check still reports what the loader refused, as a finding.
TEST(ConfigViewsRefuse, CheckStillNamesTheFindings) {
    Scratch dir;
    const std::string refused = dir.Write("refused.xml", "<camerapowerconfig><scene/></camerapowerconfig>\n");
    const Result r = Config({"check", refused});
    // The status is 1 and not the 2 the views give for the same file: for check, a refused file is
    // a result to report, not a reason to stop.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(refused + ":1: error: the loader refuses the file"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace camsched_tools_test
