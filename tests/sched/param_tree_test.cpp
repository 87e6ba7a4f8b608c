// The parameter tree: how a load builds it and how a lookup answers, with the
// fallback to a lower level and the loose match of application scenes.
#include "param_test_support.h"

namespace camsched_test {
namespace {

using ZrVeloSched::OutputInfo;
using ZrVeloSched::xmlInputInfo;
using ZrVeloSched::xmlOutputInfo;

// Loads scene texts and checks the resulting tree, keyed by scene name and thermal level, and the
// two-step lookup in it. A lookup first walks the tree for a matching name at the requested level,
// noting the levels of other matching entries on the way. If that fails, it picks the highest
// noted level below the request and searches again with it. Lookup and ExpectMiss wrap this call:
// the level goes in and comes back changed after a fallback, and the answer is compared with a
// sentinel to tell a hit from a miss. The tests depend on log texts too.
constexpr int kError = ANDROID_LOG_ERROR;
constexpr int kInfo = ANDROID_LOG_INFO;

// What an untouched answer looks like.
xmlOutputInfo Sentinel() { return xmlOutputInfo{true, 777, true, {{1, 2}, {3, 4}}}; }

// Settings are compared position by position, so the same settings in another order count as
// different.
bool Same(const xmlOutputInfo& a, const xmlOutputInfo& b) {
    if (a.enable != b.enable || a.durationMs != b.durationMs || a.isPowerHint != b.isPowerHint) return false;
    // Keeps the index into b.params in range in the loop below.
    if (a.params.size() != b.params.size()) return false;
    for (size_t i = 0; i < a.params.size(); ++i)
        if (a.params[i].id != b.params[i].id || a.params[i].value != b.params[i].value) return false;
    return true;
}

// The entry's tag and level, as the Scene builder wrote them.
struct Answer {
    int tag;
    int level;
};

// In the tree, ids 9 and 10 are the GPU minimum and maximum. -100 marks a setting that was not
// found; -1 would not do, as one test configures it as a level.
Answer AnswerOf(const xmlOutputInfo& out) {
    Answer a{-100, -100};
    for (const OutputInfo& p : out.params) {
        if (p.id == 9) a.level = p.value;
        if (p.id == 10) a.tag = p.value;
    }
    return a;
}

// Also the base of the name-match tests, which reuse both helpers.
class TreeTest : public ParamTest {
protected:
    // Looks a name up; the key's level afterwards is returned through level.
    bool Lookup(const std::string& name, int& level, xmlOutputInfo& out) {
        // Success is judged by whether the answer changed. That works because loaded entries have
        // isPowerHint false while the sentinel has it true, so a real answer cannot equal the
        // sentinel.
        xmlInputInfo key{name, level};
        out = Sentinel();
        param->GetParamFromParameterTree(key, &out);
        // The lookup writes the level it settled on into the key; after a miss this is still the
        // requested one.
        level = key.thermalLevel;
        return !Same(out, Sentinel());
    }

    // Expects the three failure lines and an untouched key and answer.
    void ExpectMiss(const std::string& name, int level) {
        // Needed because the error lines are compared as a complete list, which lines from an
        // earlier lookup would upset. Callers can still inspect the log of this lookup afterwards.
        log.Clear();
        int asked = level;
        xmlOutputInfo out;
        EXPECT_FALSE(Lookup(name, asked, out)) << name << "@" << level;
        EXPECT_EQ(level, asked);
        const std::string l = std::to_string(level);
        EXPECT_TRUE(log.Has(kFn, "new levle is -1, old levle is " + l, kInfo));
        EXPECT_EQ((std::vector<std::string>{
                      name + " new levle is -1, old levle is " + l + " tempLevel: -1 not find, pls check it!!!",
                      name + " new levle is -1, old levle is " + l + " not find, pls check it!!!"}),
                  Texts(kFn, kError));
    }

    static constexpr const char* kFn = "GetParamFromParameterTree";
};

// ---------------------------------------------------------------------------
// Building the tree.

TEST_F(TreeTest, BuildsOneEntryPerKeyWithSettingsInTagOrder) {
    // The settings are written with ids 10000, 12, 0 and stored as 0, 12, 10000. Level 3 holds
    // only an unknown tag and still gets an entry, with no settings. The scene's duration of 500
    // goes to both of its levels.
    const std::string scene =
        "<scence name=\"s\" enable=\"true\"><VELO_TAG_DURATION>500</VELO_TAG_DURATION><thermal level=\"2\">"
        "<VELO_TAG_SUB_SWITCH>1</VELO_TAG_SUB_SWITCH><VELO_TAG_DDR_MIN>7</VELO_TAG_DDR_MIN>"
        "<VELO_TAG_L_CPU_MIN>3</VELO_TAG_L_CPU_MIN></thermal>"
        "<thermal level=\"3\"><VELO_TAG_UNKNOWN>1</VELO_TAG_UNKNOWN></thermal></scence>";
    ASSERT_EQ(0, Load(Config(scene + Scene("a", {0}, 4, "false", 9))));

    const auto& tree = param->ParamTree();
    ASSERT_EQ(3u, tree.size());
    // at() throws for a missing key, so a lost entry fails the test here.
    const xmlOutputInfo& s2 = tree.at(xmlInputInfo{"s", 2});
    EXPECT_TRUE(Same(xmlOutputInfo{true, 500, false, {{0, 3}, {12, 7}, {10000, 1}}}, s2));
    EXPECT_TRUE(Same(xmlOutputInfo{true, 500, false, {}}, tree.at(xmlInputInfo{"s", 3})));
    EXPECT_TRUE(Same(xmlOutputInfo{false, 9, false, {{9, 0}, {10, 4}}}, tree.at(xmlInputInfo{"a", 0})));

    // One line per setting, in tree order; the entry without settings writes none.
    EXPECT_EQ((std::vector<std::string>{"size is: 3 a - 0 enable 0 durationMs 9 size 2 (id 9 value 0)",
                                        "size is: 3 a - 0 enable 0 durationMs 9 size 2 (id 10 value 4)",
                                        "size is: 3 s - 2 enable 1 durationMs 500 size 3 (id 0 value 3)",
                                        "size is: 3 s - 2 enable 1 durationMs 500 size 3 (id 12 value 7)",
                                        "size is: 3 s - 2 enable 1 durationMs 500 size 3 (id 10000 value 1)"}),
              [&] {
                  std::vector<std::string> out;
                  for (const std::string& t : Texts("DataStructChange", kInfo))
                      if (t.compare(0, 8, "size is:") == 0) out.push_back(t);
                  return out;
              }());
    // Two lines for the two levels of "s", although one of them has no settings.
    EXPECT_EQ(2u, log.Count("DataStructChange", "durationMs: 500", kInfo));
}

// The name decides first and the level only breaks ties, so "ab" at 9 comes before "abc" at 0.
// Lookups walk entries in this order, which decides which of several matches answers.
TEST_F(TreeTest, KeysOrderByBytesThenLevel) {
    using ZrVeloSched::operator<;
    EXPECT_TRUE((xmlInputInfo{"ab", 9}) < (xmlInputInfo{"abc", 0}));
    EXPECT_TRUE((xmlInputInfo{"B", 9}) < (xmlInputInfo{"a", 0}));
    EXPECT_TRUE((xmlInputInfo{"a", -1}) < (xmlInputInfo{"a", 0}));
    // Equal keys must not be less than each other, as an ordered container requires.
    EXPECT_FALSE((xmlInputInfo{"a", 0}) < (xmlInputInfo{"a", 0}));
    EXPECT_TRUE((xmlInputInfo{"a", 0}) < (xmlInputInfo{"a\xc3", 0}));
    EXPECT_TRUE((xmlInputInfo{"a\x7f", 0}) < (xmlInputInfo{"a\xc3", 0}));  // bytes compare unsigned
}

// ---------------------------------------------------------------------------
// Lookups.

TEST_F(TreeTest, ExactMatchAnswersInFirstPass) {
    // The walk meets level 0 first and notes it, then finds level 1 and stops. Level 2 is never
    // noted, so the log holds a single levelValue line.
    ASSERT_EQ(0, Load(Config(Scene("s", {0, 1, 2}, 5))));
    log.Clear();
    int level = 1;
    xmlOutputInfo out;
    ASSERT_TRUE(Lookup("s", level, out));
    EXPECT_EQ(1, level);
    EXPECT_TRUE(Same(xmlOutputInfo{true, 100, false, {{9, 1}, {10, 5}}}, out));  // vector assigned, not appended
    EXPECT_EQ(std::vector<std::string>{"levelValue[0] 0"}, Texts(kFn, kInfo));
    EXPECT_TRUE(Texts(kFn, kError).empty());
}

// With 0, 1 and 5 configured and 3 requested, the whole tree is walked and all three are noted.
// Candidates are then tried from the highest down: 5 is above 3 and is skipped, 1 fits, and the
// second search answers with it.
TEST_F(TreeTest, FallsBackToHighestLowerLevel) {
    ASSERT_EQ(0, Load(Config(Scene("s", {0, 1, 5}, 5))));
    log.Clear();
    int level = 3;
    xmlOutputInfo out;
    ASSERT_TRUE(Lookup("s", level, out));
    EXPECT_EQ(1, level);
    EXPECT_EQ(1, AnswerOf(out).level);
    EXPECT_EQ((std::vector<std::string>{"levelValue[0] 0", "levelValue[1] 1", "levelValue[2] 5",
                                        "thermal Level 3, xml Level 5", "thermal Level 3, xml Level 1",
                                        "final levle is 1", "new levle is 1, old levle is 3", "The Map of XML is 2"}),
              Texts(kFn, kInfo));
    EXPECT_TRUE(Texts(kFn, kError).empty());
}

// Request 3 falls to 2, not up to 4. Requests 1 and 0 lie below both configured levels and miss.
TEST_F(TreeTest, NeverFallsBackToHigherLevel) {
    ASSERT_EQ(0, Load(Config(Scene("s", {2, 4}))));
    int level = 3;
    xmlOutputInfo out;
    ASSERT_TRUE(Lookup("s", level, out));
    EXPECT_EQ(2, level);
    ExpectMiss("s", 1);
    // Must stay before the next ExpectMiss, which clears the log.
    EXPECT_TRUE(log.Has(kFn, "thermal Level 1, xml Level 2", kInfo));
    ExpectMiss("s", 0);
}

// Eight levels match and are logged, but only the first seven are kept as candidates. Request 9
// therefore gets level 6, although 7 would be closer.
TEST_F(TreeTest, OnlySevenMatchesOfferCandidates) {
    ASSERT_EQ(0, Load(Config(Scene("s", {0, 1, 2, 3, 4, 5, 6, 7}))));
    log.Clear();
    int level = 9;
    xmlOutputInfo out;
    ASSERT_TRUE(Lookup("s", level, out));
    EXPECT_EQ(6, level);
    EXPECT_TRUE(log.Has(kFn, "levelValue[7] 7", kInfo));
    EXPECT_FALSE(log.Has(kFn, "thermal Level 9, xml Level 7", kInfo));
}

// The seven places go to levels 0 to 3 of vantoaA and 0 to 2 of vantoaB, so level 5 of vantoaC is
// left out. The result is 3 and not 2, the last level kept, so candidates are ranked by level and
// not by position.
TEST_F(TreeTest, RepeatedLevelsUseUpCandidatePlaces) {
    ASSERT_EQ(
        0, Load(Config(Scene("vantoaA", {0, 1, 2, 3}, 1) + Scene("vantoaB", {0, 1, 2}, 2) + Scene("vantoaC", {5}, 3))));
    int level = 7;
    xmlOutputInfo out;
    ASSERT_TRUE(Lookup("vantoaD", level, out));
    EXPECT_EQ(3, level);
    EXPECT_EQ(1, AnswerOf(out).tag);
}

// The first lookup notes levels 0 and 1. Were they still there for "b" at 2, level 1 would be
// picked and the log would not show the -1 that ExpectMiss wants.
TEST_F(TreeTest, CandidatesDoNotCarryOverBetweenLookups) {
    ASSERT_EQ(0, Load(Config(Scene("a", {0, 1}) + Scene("b", {3}))));
    int level = 5;
    xmlOutputInfo out;
    ASSERT_TRUE(Lookup("a", level, out));
    ExpectMiss("b", 2);
}

// A repeated key neither replaces nor merges with the first entry: tag 11 from the earlier scene
// answers, not 22.
TEST_F(TreeTest, SameNameAndLevelAnswersWithEarlierEntry) {
    ASSERT_EQ(0, Load(Config(Scene("s", {1}, 11) + Scene("s", {1}, 22))));
    int level = 1;
    xmlOutputInfo out;
    ASSERT_TRUE(Lookup("s", level, out));
    EXPECT_EQ(11, AnswerOf(out).tag);
}

// -1 also marks "nothing found", so a fallback that lands on a configured level -1 is reported as
// a miss.
TEST_F(TreeTest, FallbackToConfiguredLevelMinusOneFails) {
    ASSERT_EQ(0, Load(Config(Scene("s", {-1}))));
    log.Clear();
    int level = 0;
    xmlOutputInfo out;
    EXPECT_FALSE(Lookup("s", level, out));
    EXPECT_EQ(0, level);
    EXPECT_EQ((std::vector<std::string>{"levelValue[0] -1", "thermal Level 0, xml Level -1", "final levle is -1",
                                        "new levle is -1, old levle is 0"}),
              Texts(kFn, kInfo));
    EXPECT_EQ((std::vector<std::string>{"s new levle is -1, old levle is 0 tempLevel: -1 not find, pls check it!!!",
                                        "s new levle is -1, old levle is 0 not find, pls check it!!!"}),
              Texts(kFn, kError));
    // Asked for directly, level -1 matches in the first pass and never meets the marker.
    level = -1;
    EXPECT_TRUE(Lookup("s", level, out));
}

// A longer name that starts with a configured one does not match, nor does an empty name.
TEST_F(TreeTest, UnknownNameAndEmptyTreeFail) {
    ASSERT_EQ(0, Load(Config(Scene("frontNormalPreview", {0, 1}))));
    ExpectMiss("backNormalPreview", 1);
    ExpectMiss("frontNormalPreviewX", 1);
    ExpectMiss("", 0);

    // A first scene without thermal elements leaves the tree empty.
    ASSERT_EQ(0, Load(Config("<scence name=\"s\"><VELO_TAG_DURATION>1</VELO_TAG_DURATION></scence>")));
    // Such a load still returns 0; this makes sure the misses below run against an empty tree.
    ASSERT_TRUE(param->ParamTree().empty());
    ExpectMiss("s", 0);
    // This name was in the previous tree, so the miss shows that a load replaces the tree and does
    // not add to it.
    ExpectMiss("frontNormalPreview", 3);
}

// ---------------------------------------------------------------------------
// Loose name match: all names holding "vantoa" stand for one another, and so
// do all holding "pelmira"; any other name matches only itself.

struct MatchCase {
    const char* name;
    std::string configured;
    std::string requested;
    bool matches;
    friend void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.name; }
};

class NameMatchTest : public TreeTest, public ::testing::WithParamInterface<MatchCase> {};

// A match is tried twice: at level 2 for the first pass, then at 4, which must fall back to 2.
// This shows that both passes compare names in the same loose way.
TEST_P(NameMatchTest, AnswersAtItsLevel) {
    const MatchCase& c = GetParam();
    ASSERT_EQ(0, Load(Config(Scene(c.configured, {2}, 8))));
    if (c.matches) {
        int level = 2;
        xmlOutputInfo out;
        ASSERT_TRUE(Lookup(c.requested, level, out));
        EXPECT_EQ(8, AnswerOf(out).tag);
        level = 4;
        ASSERT_TRUE(Lookup(c.requested, level, out));
        EXPECT_EQ(2, level);
    } else {
        // The level is configured, so only the name can cause this miss.
        ExpectMiss(c.requested, 2);
    }
}

// The shared word may stand anywhere in either name, but it must be whole and in lower case. For
// other names, a shortened form of the configured name is refused.
INSTANTIATE_TEST_SUITE_P(
    Param, NameMatchTest,
    ::testing::Values(MatchCase{"VantoaAnywhere", "thirdPartyApp::com.vantoa.camera", "vantoaLive", true},
                      MatchCase{"VantoaWordAlone", "vantoa", "xxvantoayy", true},
                      MatchCase{"PelmiraAnywhere", "thirdPartyApp::pelmira", "com.pelmira.video", true},
                      MatchCase{"VantoaPartOfWord", "vantoaLive", "vanto", false},
                      MatchCase{"VantoaOtherPart", "vantoaLive", "antoaLive", false},
                      MatchCase{"VantoaCaseSensitive", "vantoaLive", "VantoaLive", false},
                      MatchCase{"PelmiraPartOfWord", "pelmiraApp", "pelmir", false},
                      MatchCase{"VantoaIsNotPelmira", "vantoaApp", "pelmiraApp", false},
                      MatchCase{"PelmiraIsNotVantoa", "pelmiraApp", "vantoaApp", false},
                      MatchCase{"OtherNamesExactOnly", "thirdPartyApp::com.other", "thirdPartyApp::com.othe", false},
                      MatchCase{"PrefixIsNotMatch", "backNormalPreview", "backNormal", false}),
    [](const ::testing::TestParamInfo<MatchCase>& info) { return std::string(info.param.name); });

// The scenes are written b, a, c, but the tree sorts a_vantoa first, so its tag 1 answers for a
// name that is not configured itself.
TEST_F(TreeTest, LooseMatchesTieBreakByTreeOrder) {
    ASSERT_EQ(0, Load(Config(Scene("b_vantoa", {2}, 2) + Scene("a_vantoa", {2}, 1) + Scene("c_vantoa", {2}, 3))));
    int level = 2;
    xmlOutputInfo out;
    ASSERT_TRUE(Lookup("z_vantoa", level, out));
    EXPECT_EQ(1, AnswerOf(out).tag);

    // An exact name that sorts later still loses to a loose match at the level.
    level = 2;
    ASSERT_TRUE(Lookup("c_vantoa", level, out));
    EXPECT_EQ(1, AnswerOf(out).tag);
}

// A name holding both words can be served by either family. At level 2 the walk passes pelmiraApp,
// which matches by name but has level 1, and goes on to vantoaApp.
TEST_F(TreeTest, BothWordsMatchEitherFamily) {
    ASSERT_EQ(0, Load(Config(Scene("pelmiraApp", {1}, 1) + Scene("vantoaApp", {2}, 2))));
    int level = 1;
    xmlOutputInfo out;
    ASSERT_TRUE(Lookup("vantoa+pelmira", level, out));
    EXPECT_EQ(1, AnswerOf(out).tag);
    level = 2;
    ASSERT_TRUE(Lookup("vantoa+pelmira", level, out));
    EXPECT_EQ(2, AnswerOf(out).tag);
}

}  // namespace
}  // namespace camsched_test
