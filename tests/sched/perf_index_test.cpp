// The lookup structures built at load time must give exactly the answers of a
// plain two-pass walk over the whole tree: the same entry, the same lowered
// level and the same log lines in the same order.
#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "config_gen.h"
#include "param_test_support.h"
#include "schedVeloParamIndex.h"
#include "schedVeloTagTable.h"

namespace camsched_test {
namespace {

using ZrVeloSched::OutputInfo;
using ZrVeloSched::schedVeloParamIndex;
using ZrVeloSched::xmlInputInfo;
using ZrVeloSched::xmlOutputInfo;
using Tree = std::map<xmlInputInfo, xmlOutputInfo>;

// The library's lines must carry this function name, since Line compares it along with the text.
constexpr char kFn[] = "GetParamFromParameterTree";

// A captured log line cut down to what the plain walk can predict. The source line number that
// LogLine also holds is left out, because the walk has no such number to offer.
struct Line {
    int priority;
    std::string function;
    std::string text;
    bool operator==(const Line& o) const { return priority == o.priority && function == o.function && text == o.text; }
};

// Lets PrintToString show a differing log as readable text, for example "I
// GetParamFromParameterTree: levelValue[0] 2". It has to sit in Line's own namespace to be found.
std::ostream& operator<<(std::ostream& os, const Line& l) {
    return os << (l.priority == ANDROID_LOG_ERROR ? "E " : "I ") << l.function << ": " << l.text;
}

// What one lookup leaves behind. level is the key's level after the call: the requested one,
// unless the lookup settled on a lower one.
struct Outcome {
    xmlOutputInfo out;
    int level;
    std::vector<Line> lines;
};

bool Has(const std::string& name, const char* word) { return name.find(word) != std::string::npos; }

// Equal names match, and so do two names that hold the same family word anywhere, in that exact
// case. An entry "vantoapelmira" answers requests of both families, while "vantoa" does not answer
// "pelmira" and "Vantoa" answers only itself.
bool Matches(const std::string& entry, const std::string& requested) {
    return entry == requested || (Has(entry, "vantoa") && Has(requested, "vantoa")) ||
           (Has(entry, "pelmira") && Has(requested, "pelmira"));
}

// The lookup as the rules state it: every entry of the tree visited in order,
// both passes.
Outcome ReferenceWalk(const Tree& tree, const std::string& name, int level, const xmlOutputInfo& untouched) {
    // Starting from the caller's values makes a miss return them unchanged.
    Outcome r{untouched, level, {}};
    auto info = [&](const std::string& text) { r.lines.push_back({ANDROID_LOG_INFO, kFn, text}); };
    auto error = [&](const std::string& text) { r.lines.push_back({ANDROID_LOG_ERROR, kFn, text}); };
    const std::string l = std::to_string(level);

    // The set drops repeated levels and keeps them sorted, so the reverse walk below meets the
    // highest level first.
    std::set<int> candidates;
    // Counts matching entries, not distinct levels, so a repeated level in a family still uses up
    // one of the seven places.
    int counter = 0;
    for (const auto& entry : tree) {
        if (!Matches(entry.first.sceneName, name)) continue;
        // An exact hit ends the lookup, but the lines of matching entries passed on the way stay.
        // With "a" at levels 0 and 2, a request for level 2 logs "levelValue[0] 0" first. In a
        // family the first entry in tree order wins, even if another one bears the requested name.
        if (entry.first.thermalLevel == level) {
            r.out = entry.second;
            return r;
        }
        // Just the first seven matching entries can supply a lower level; later ones are still
        // logged. With "alp" at levels 0 to 8, a request for level 10 logs nine levels yet settles
        // on 6, not 8.
        if (counter <= 6) candidates.insert(entry.first.thermalLevel);
        info("levelValue[" + std::to_string(counter) + "] " + std::to_string(entry.first.thermalLevel));
        ++counter;
    }

    bool found = false;
    int chosen = -1;
    // Each level is logged before it is tested, so the ones too high to use appear too. With
    // levels 5, 2 and 0 and a request for 3, the lines name 5 and 2, and 2 is chosen.
    for (auto c = candidates.rbegin(); c != candidates.rend(); ++c) {
        info("thermal Level " + l + ", xml Level " + std::to_string(*c));
        if (*c < level) {
            found = true;
            chosen = *c;
            break;
        }
    }
    // found is kept apart from chosen because a configured level of -1 can be picked. That case
    // logs "final levle is -1" here and is still treated as a miss by the next test.
    if (found) {
        info("final levle is " + std::to_string(chosen));
        info("new levle is " + std::to_string(chosen) + ", old levle is " + l);
    } else {
        info("new levle is -1, old levle is " + l);
    }
    // Reached when no matching entry is lower, when nothing matches at all, and when the level
    // picked is itself -1. The key keeps its requested level and the output stays untouched.
    if (chosen == -1) {
        error(name + " new levle is -1, old levle is " + l + " tempLevel: -1 not find, pls check it!!!");
        error(name + " new levle is -1, old levle is " + l + " not find, pls check it!!!");
        return r;
    }

    // The key is lowered before the second pass, which starts again at the front of the tree, so
    // among family entries sharing the chosen level the first in tree order gives the answer.
    r.level = chosen;
    for (const auto& entry : tree) {
        if (Matches(entry.first.sceneName, name) && entry.first.thermalLevel == chosen) {
            info("The Map of XML is " + std::to_string(entry.second.params.size()));
            r.out = entry.second;
            return r;
        }
    }
    const std::string c = std::to_string(chosen);
    error(name + " new levle is " + c + ", old levle is " + c + " not find, pls check it!!!");
    return r;
}

// The order of the settings counts: the same id and value pairs in another order are a difference.
// The size test comes first so that the loop cannot index past the end of b.
bool SameOutput(const xmlOutputInfo& a, const xmlOutputInfo& b) {
    if (a.enable != b.enable || a.durationMs != b.durationMs || a.isPowerHint != b.isPowerHint ||
        a.params.size() != b.params.size())
        return false;
    for (size_t i = 0; i < a.params.size(); ++i)
        if (a.params[i].id != b.params[i].id || a.params[i].value != b.params[i].value) return false;
    return true;
}

// Gives, for example, "{enable 1 duration 2000 hint 0 [ 1=285 ]}" for one setting with id 1 and
// value 285.
std::string Describe(const xmlOutputInfo& o) {
    std::string s = "{enable " + std::to_string(o.enable) + " duration " + std::to_string(o.durationMs) + " hint " +
                    std::to_string(o.isPowerHint) + " [";
    for (const OutputInfo& p : o.params) s += " " + std::to_string(p.id) + "=" + std::to_string(p.value);
    return s + " ]}";
}

// Not a value any generated entry holds, so an untouched answer shows.
xmlOutputInfo Untouched() { return xmlOutputInfo{true, -4242, true, {{-1, -1}}}; }

// Plain names, each family, both families, near misses of the words and the
// case of their first letter, names that are prefixes of one another, and
// the empty name.
const std::vector<std::string> kNamePool = {
    "alpha",
    "alphab",
    "alp",
    "nightVideoPreview",
    "",
    "thirdPartyApp::com.example.cam",
    "Vantoa",
    "vanto",
    "antoa",
    "vantopelmir",
    "Pelmira",
    "elmira",
    "vanpelmiratoa",
    "vantoa",
    "com.vantoa.camera",
    "thirdPartyApp::com.vantoa.cam",
    "xvantoa",
    "vantoavantoa",
    "pelmira",
    "thirdPartyApp::pelmira",
    "pelmiraPro",
    "apelmira",
    "vantoapelmira",
    "pelmira.vantoa",
    "thirdPartyApp::vantoa::pelmira",
};
// Asked for but never configured.
const std::vector<std::string> kRequestOnly = {"zzz", "my.vantoa.app", "pelmira-only-asked", "vantoa+pelmira"};

// How often each way of answering came up, so the random test shows it
// reached them all.
struct Tally {
    // The four counts exclude one another: ExpectSame raises exactly one per lookup, judged by the
    // plain walk's outcome and not the library's.
    int exact = 0;
    int lowered = 0;
    int loweredToMinusOne = 0;
    int missed = 0;
};

// Compares the whole text and ignores priority and function.
bool HasLine(const Outcome& o, const std::string& text) {
    for (const Line& l : o.lines)
        if (l.text == text) return true;
    return false;
}

// Runs the same request through the library and the plain walk over the tree that the library
// loaded. A fault in parsing therefore reaches both sides alike; only the lookup is compared.
class PerfIndexTest : public ParamTest {
protected:
    Outcome Library(const std::string& name, int level) {
        xmlInputInfo key{name, level};
        xmlOutputInfo out = Untouched();
        // Drops the lines of the load and of earlier lookups, so that what is captured next
        // belongs to this call alone.
        log.Clear();
        param->GetParamFromParameterTree(key, &out);
        Outcome r{out, key.thermalLevel, {}};
        // Takes every captured line, not just those of the lookup function, so an extra line from
        // elsewhere in the call also shows as a difference.
        for (const LogLine& l : log.Lines()) r.lines.push_back({l.priority, l.function, l.text});
        // The lookup may rewrite the key's level but must leave its name alone.
        EXPECT_EQ(name, key.sceneName);
        return r;
    }

    // True when both agree; otherwise reports the first difference.
    bool ExpectSame(const std::string& name, int level) {
        const Outcome want = ReferenceWalk(param->ParamTree(), name, level, Untouched());
        const Outcome got = Library(name, level);
        // This has to be asked first: a pick of -1 leaves both level and output as they were, and
        // would otherwise be counted as a plain miss.
        if (HasLine(want, "final levle is -1")) {
            ++tally.loweredToMinusOne;
        } else if (want.level != level) {
            ++tally.lowered;
        } else if (SameOutput(want.out, Untouched())) {
            ++tally.missed;
        } else {
            ++tally.exact;
        }
        const std::string what = "request \"" + name + "\" level " + std::to_string(level);
        if (!SameOutput(want.out, got.out)) {
            ADD_FAILURE() << what << ": answer " << Describe(got.out) << ", expected " << Describe(want.out);
            return false;
        }
        if (want.level != got.level) {
            ADD_FAILURE() << what << ": key level " << got.level << ", expected " << want.level;
            return false;
        }
        if (want.lines != got.lines) {
            ADD_FAILURE() << what << ": log lines differ\n"
                          << ::testing::PrintToString(got.lines) << "\nexpected\n"
                          << ::testing::PrintToString(want.lines);
            return false;
        }
        return true;
    }

    Tally tally;
};

// serial runs on across scenes and files, so each tag is written with a value of its own and an
// answer taken from the wrong entry shows in its values.
camsched_gen::Scene RandomScene(std::mt19937& rng, int& serial) {
    camsched_gen::Scene scene;
    scene.name = kNamePool[rng() % kNamePool.size()];
    scene.enable = (rng() % 4 == 0) ? "false" : "true";
    scene.durationMs = static_cast<int32_t>(rng() % 3000);
    // Up to nine levels in one scene, enough to pass the seven-candidate limit even without a
    // family.
    const int thermals = 1 + static_cast<int>(rng() % 9);
    for (int t = 0; t < thermals; ++t) {
        camsched_gen::Thermal thermal;
        // -1 is also the walk's "nothing chosen"; repeats make exact duplicate keys.
        thermal.level = std::to_string(static_cast<int>(rng() % 12) - 2);
        const int tags = 1 + static_cast<int>(rng() % 3);
        for (int k = 0; k < tags; ++k) {
            static const std::vector<std::string> names = camsched_gen::TagNames();
            thermal.tags.emplace_back(names[rng() % names.size()], ++serial);
        }
        scene.thermals.push_back(std::move(thermal));
    }
    return scene;
}

TEST_F(PerfIndexTest, RandomFilesAnswerAsThePlainWalk) {
    // A fixed seed gives the same files and requests on every run, so a failing round can be
    // repeated.
    std::mt19937 rng(20240611u);
    int serial = 0;
    int lookups = 0;
    for (int round = 0; round < 150; ++round) {
        std::vector<camsched_gen::Scene> scenes;
        const int count = 1 + static_cast<int>(rng() % 12);
        for (int s = 0; s < count; ++s) scenes.push_back(RandomScene(rng, serial));
        const std::string xml = camsched_gen::ConfigXml(scenes, nullptr);
        ASSERT_EQ(0, Load(xml)) << xml;
        // With an empty tree every lookup would be a miss and the round would prove little.
        ASSERT_FALSE(param->ParamTree().empty()) << xml;

        std::vector<std::string> requests = kNamePool;
        requests.insert(requests.end(), kRequestOnly.begin(), kRequestOnly.end());
        bool same = true;
        for (int q = 0; q < 40 && same; ++q) {
            const std::string& name = requests[rng() % requests.size()];
            // Levels -3 to 10, one step beyond the configured -2 to 9 at both ends. The cast comes
            // before the subtraction because the generator's numbers are unsigned and would wrap
            // instead of going negative.
            same = ExpectSame(name, static_cast<int>(rng() % 14) - 3);
            ++lookups;
        }
        // Stops at the first differing lookup, so the report holds one difference and the file
        // that caused it.
        if (!same) {
            ADD_FAILURE() << "round " << round << ", file:\n" << xml;
            return;
        }
    }
    EXPECT_EQ(150 * 40, lookups);
    EXPECT_GT(tally.exact, 100);
    EXPECT_GT(tally.lowered, 100);
    EXPECT_GT(tally.loweredToMinusOne, 10);
    EXPECT_GT(tally.missed, 100);
}

// Names that every family rule reaches, each at levels 0..8, so candidate
// counting, the seven-candidate limit and ties in tree order all come up.
TEST_F(PerfIndexTest, CrowdedFamiliesAnswerAsThePlainWalk) {
    std::vector<camsched_gen::Scene> scenes;
    int serial = 0;
    for (const std::string& name : kNamePool) {
        camsched_gen::Scene scene;
        scene.name = name;
        // The step follows from the name's length: "alp" gets all nine levels, "Pelmira" gets 8,
        // 6, 4, 2 and 0, and "alpha" gets 8, 5 and 2. Families thus mix shared levels with gaps.
        for (int level = 8; level >= 0; level -= (name.size() % 3) + 1) {
            camsched_gen::Thermal thermal;
            thermal.level = std::to_string(level);
            thermal.tags.emplace_back("VELO_TAG_GPU_MIN", ++serial);
            scene.thermals.push_back(thermal);
        }
        scenes.push_back(scene);
    }
    ASSERT_EQ(0, Load(camsched_gen::ConfigXml(scenes, nullptr)));
    std::vector<std::string> requests = kNamePool;
    requests.insert(requests.end(), kRequestOnly.begin(), kRequestOnly.end());
    for (const std::string& name : requests) {
        // Goes past both ends of the configured levels: below 0 nothing lower exists, and above 8
        // each match has to be lowered.
        for (int level = -2; level <= 10; ++level) ASSERT_TRUE(ExpectSame(name, level));
    }
}

TEST_F(PerfIndexTest, ReloadAnswersFromTheNewFileOnly) {
    using camsched_gen::Scene;
    using camsched_gen::Thermal;
    const Thermal gpu{"0", {{"VELO_TAG_GPU_MIN", 1}}};
    ASSERT_EQ(0, Load(camsched_gen::ConfigXml(
                     {Scene{"alpha", "true", 0, {gpu}}, Scene{"com.vantoa.x", "true", 0, {gpu}}}, nullptr)));
    // These two lookups hit, one by equal name and one by family, so the same requests after the
    // reload show whether either kind of entry lingers.
    ASSERT_TRUE(ExpectSame("alpha", 0));
    ASSERT_TRUE(ExpectSame("my.vantoa.app", 0));

    // The plain walk reads the current tree at each call. Lookup structures still holding the
    // first file's entries would answer "alpha" where the walk finds nothing.
    ASSERT_EQ(0, Load(camsched_gen::ConfigXml({Scene{"beta", "true", 0, {gpu}}}, nullptr)));
    EXPECT_TRUE(ExpectSame("alpha", 0));
    EXPECT_TRUE(ExpectSame("my.vantoa.app", 0));
    EXPECT_TRUE(ExpectSame("beta", 0));
}

// The index on its own, over a tree built by hand.
TEST(ParamIndexTest, YieldsExactlyTheMatchingEntriesInTreeOrder) {
    Tree tree;
    for (const char* name : {"a", "ab", "b", "vantoa", "xvantoa", "pelmira", "zpelmira", "vantoapelmira",
                             "pelmiravantoa", "Vantoa", "vanto"}) {
        for (int level : {0, 2}) tree.emplace(xmlInputInfo{name, level}, xmlOutputInfo{});
    }
    schedVeloParamIndex index;
    index.Build(tree);

    struct Case {
        const char* requested;
        std::vector<std::string> names;  // each at levels 0 and 2
    };
    // "abc" finds nothing although "ab" is a prefix of it, and "my.vantoa" finds four names
    // although it is not in the tree itself. The names are listed in sorted order because the
    // comparison below is sensitive to order.
    const Case cases[] = {
        {"a", {"a"}},
        {"ab", {"ab"}},
        {"abc", {}},
        {"", {}},
        {"Vantoa", {"Vantoa"}},
        {"vanto", {"vanto"}},
        {"my.vantoa", {"pelmiravantoa", "vantoa", "vantoapelmira", "xvantoa"}},
        {"pelmira", {"pelmira", "pelmiravantoa", "vantoapelmira", "zpelmira"}},
        // Both words: each entry once, in tree order.
        {"pelmira+vantoa", {"pelmira", "pelmiravantoa", "vantoa", "vantoapelmira", "xvantoa", "zpelmira"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> want;
        for (const std::string& name : c.names) {
            want.push_back(name + "@0");
            want.push_back(name + "@2");
        }
        std::vector<std::string> got;
        for (const auto* entry : index.Matches(c.requested))
            got.push_back(entry->first.sceneName + "@" + std::to_string(entry->first.thermalLevel));
        EXPECT_EQ(want, got) << "requested \"" << c.requested << "\"";
    }

    // A second Build must replace the first one's entries, for equal names and for families alike.
    index.Build(Tree{});
    EXPECT_TRUE(index.Matches("a").empty());
    EXPECT_TRUE(index.Matches("vantoa").empty());
}

TEST(ParamIndexTest, FindsTagIdsAsTheTagTable) {
    for (const auto& tag : ZrVeloSched::tagIdMap) {
        const int32_t* id = ZrVeloSched::FindTagId(tag.first.c_str());
        ASSERT_NE(nullptr, id) << tag.first;
        EXPECT_EQ(tag.second, *id) << tag.first;
    }
    // Names sit in the parsed document with other bytes after their NUL; the
    // lookup must stop at it.
    for (const auto& tag : ZrVeloSched::tagIdMap) {
        // The NUL is added as a char; as a string literal it would add nothing. c_str() then
        // points at the tag name, its NUL and the trailing bytes.
        std::string inDocument = tag.first + '\0' + ">1800</" + tag.first + ">";
        const int32_t* id = ZrVeloSched::FindTagId(inDocument.c_str());
        ASSERT_NE(nullptr, id) << tag.first;
        EXPECT_EQ(tag.second, *id) << tag.first;
    }
    // Near misses: cut short, one letter too long, wrong case, a leading space and the empty name.
    // Each must give null, not the closest tag.
    for (const char* name : {"", "VELO_TAG_GPU_MI", "VELO_TAG_GPU_MINX", "velo_tag_gpu_min", "VELO_TAG_DURATION",
                             "thermal", " VELO_TAG_GPU_MIN"}) {
        EXPECT_EQ(nullptr, ZrVeloSched::FindTagId(name)) << "\"" << name << "\"";
    }
}

// The name match as a function, which the tools ask, answers as the index.
TEST(ParamIndexTest, NameMatchIsTheIndexs) {
    // Each name serves both as entry and as request, so all 169 ordered pairs are checked,
    // including each name against itself.
    const std::vector<std::string> names = {"a",      "ab",        "vantoa",        "xvantoa",       "pelmira",
                                            "Vantoa", "vanto",     "vantoapelmira", "pelmiravantoa", "zpelmira",
                                            "",       "my.vantoa", "pelmira+vantoa"};
    Tree tree;
    for (const std::string& name : names) tree.emplace(xmlInputInfo{name, 0}, xmlOutputInfo{});
    schedVeloParamIndex index;
    index.Build(tree);
    for (const std::string& requested : names) {
        // A set is enough here, as only membership is asked; order and repeats are checked by the
        // hand-built tree test above.
        std::set<std::string> matched;
        for (const auto* entry : index.Matches(requested)) matched.insert(entry->first.sceneName);
        for (const std::string& entry : names) {
            EXPECT_EQ(ZrVeloSched::SceneNamesMatch(entry, requested), matched.count(entry) == 1)
                << "entry \"" << entry << "\", requested \"" << requested << "\"";
        }
        EXPECT_EQ(ZrVeloSched::InSceneFamily(requested), Has(requested, "vantoa") || Has(requested, "pelmira"))
            << requested;
    }
}

}  // namespace
}  // namespace camsched_test
