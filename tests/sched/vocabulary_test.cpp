// Spot checks of the constant tables: the entries a typo, a shifted row or a
// "corrected" name would break, and the keys that must stay absent.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "boost_cases.h"
#include "schedVeloVocabulary.h"

using namespace ZrVeloSched;

namespace {

// Turns a missing key into a visible marker, so a failed comparison shows that the scene is absent
// and the set of names below can be checked for gaps.
std::string SceneName(int value) {
    const auto it = sceneNameMap.find(static_cast<sceneMode>(value));
    return it == sceneNameMap.end() ? std::string("<absent>") : it->second;
}

}  // namespace

TEST(SceneNameMapTest, NamesThatDoNotFollowTheirModeNames) {
    const struct {
        int value;
        const char* name;
    } cases[] = {
        {0, "openCamera"},
        {8, "qrScanClose"},
        {9, "frontNormalPreview"},
        {11, "backAICapturePreview"},
        {24, "professionalVideoPreview60FPS"},
        {25, "scanPreview"},
        {26, "frontMarkPreview"},
        {28, "macroPreview"},
        {29, "resPreview"},
        {35, "frontVideo4K30FPS"},
        {44, "video8K30"},
        {46, "timelapseVideo"},
        {47, "frontDualVideo"},
        {56, "frontLivePhotoPreview"},
        {57, "thirdPartyApp"},
        {58, "defaultSceneModeHint"},
        {59, "None"},
    };
    for (const auto& c : cases) EXPECT_EQ(SceneName(c.value), c.name) << "scene " << c.value;
}

TEST(SceneNameMapTest, CoversExactlyZeroToFiftyNineWithUniqueNames) {
    EXPECT_EQ(sceneNameMap.size(), 60u);
    std::set<std::string> names;
    for (int v = 0; v <= 59; ++v) names.insert(SceneName(v));
    EXPECT_EQ(names.size(), 60u);
    // One missing scene would put the marker into the set in place of its name and still leave 60
    // distinct entries, so the marker has to be ruled out separately.
    EXPECT_EQ(names.count("<absent>"), 0u);
    for (int v : {60, 61, 1000, -1, INT32_MIN}) EXPECT_EQ(SceneName(v), "<absent>") << v;
}

TEST(SceneModeTest, EnumeratorsKeepTheirMisspelledNamesAndValues) {
    EXPECT_EQ(VELO_MODE_FRON_DUAL_VIDEO_ENCODE, 47);
    EXPECT_EQ(VELO_MODE_FRNOT_LIVEPHOTO_PREVIEW, 56);
    // The count is itself a key of sceneNameMap, named "None", which is why the map has 60 entries
    // and not 59. A loop that stops below VELO_MODE_COUNT leaves that entry out.
    EXPECT_EQ(VELO_MODE_COUNT, 59);
    EXPECT_EQ(sizeof(sceneMode), 4u);
}

TEST(BoostCmdMapTest, OnlyTheNineBasicScenesHaveCommands) {
    // The size catches a command whose key is neither in kBoosts nor in the range probed at the
    // end.
    EXPECT_EQ(boostCmdMap.size(), 9u);
    for (const auto& c : camsched_test::kBoosts) {
        const auto it = boostCmdMap.find(static_cast<sceneMode>(c.scene));
        // Must stop the test here, because the lines below dereference the iterator.
        ASSERT_NE(it, boostCmdMap.end()) << c.scene;
        EXPECT_EQ(it->second.first, c.cmd) << c.scene;
        EXPECT_EQ(it->second.second, c.name) << c.scene;
    }
    for (int v = 9; v <= 60; ++v) EXPECT_EQ(boostCmdMap.count(static_cast<sceneMode>(v)), 0u) << v;
}

TEST(TagIdMapTest, SpotEntriesAndCaseSensitivity) {
    const struct {
        const char* name;
        int id;
    } cases[] = {
        {"VELO_TAG_L_CPU_MIN", 0},
        {"VELO_TAG_L_CPU_MAX", 1},
        {"VELO_TAG_M_CPU_MAX", 4},
        {"VELO_TAG_B_CPU_MIN", 6},
        {"VELO_TAG_B_CPU_MAX", 7},
        {"VELO_TAG_GPU_MIN", 9},
        {"VELO_TAG_T_CPU_CUR", 17},
        {"VELO_TAG_ISOLATION_T_CPU_MAX", 59},
        {"VELO_TAG_GPU_MAX_PWRLEVEL", 68},
        {"VELO_TAG_CPU_LLCC_BW_MIN", 81},
        {"VELO_TAG_LLCC_DDR_BW_MAX", 84},
        {"VELO_TAG_SCHEDUTIL_HISPEED_FREQ_CLUSTER_B", 87},
        {"VELO_TAG_SCHED_BOOST", 97},
        {"VELO_TAG_SETCONIFG_DURATION", 98},
        {"VELO_TAG_ONLINE_CPU7", 124},
        {"VELO_TAG_SCHED_UPMIGRATE_TITANIUM", 134},
        {"VELO_TAG_SCHED_LOAD_BOOST_P", 144},
        {"VELO_TAG_MAX", 145},
        {"VELO_TAG_SUB_SWITCH", 10000},
    };
    // The cases are only samples; the size is what notices an entry added or dropped elsewhere in
    // the table.
    EXPECT_EQ(tagIdMap.size(), 83u);
    for (const auto& c : cases) {
        const auto it = tagIdMap.find(c.name);
        ASSERT_NE(it, tagIdMap.end()) << c.name;
        EXPECT_EQ(it->second, c.id) << c.name;
    }
    // Lookup is by exact spelling. The table holds SETCONIFG, so the regular spelling must not be
    // found, and VELO_TAG_DURATION is written in configuration files as a scene's own element, not
    // as a tag.
    for (const char* absent : {"velo_tag_gpu_min", "VELO_TAG_DURATION", "VELO_TAG_SETCONFIG_DURATION", ""})
        EXPECT_EQ(tagIdMap.count(absent), 0u) << absent;
}

TEST(TagIdMapTest, IdsAreUniqueAndLeaveTheGapsOpen) {
    std::set<int> ids;
    for (const auto& entry : tagIdMap) ids.insert(entry.second);
    // The set merges equal ids, so equal sizes mean that no two tags share one.
    EXPECT_EQ(ids.size(), tagIdMap.size());
    for (int gap : {18, 30, 58, 69, 80, 85, 86, 125, 133, 146, 9999, 10001, -1}) EXPECT_EQ(ids.count(gap), 0u) << gap;
    // Every id below 146 outside the gaps is present.
    size_t dense = 0;
    for (int id = 0; id <= 145; ++id) dense += ids.count(id);
    // Each count is 0 or 1, so the sum is the number of ids in use from 0 to 145. These 82 and the
    // separate 10000 make up the 83 entries of tagIdMap.
    EXPECT_EQ(dense, 82u);
}

TEST(LevelValueMapTest, SevenStepsOf256) {
    // Keys are temperatures and values are levels, each key being its level times 256: level 3
    // starts at 768.
    const std::map<int32_t, int32_t> expected = {{0, 0}, {256, 1}, {512, 2}, {768, 3}, {1024, 4}, {1280, 5}, {1536, 6}};
    EXPECT_EQ(levelValueMap, expected);
    EXPECT_EQ(levelValueMap.count(255), 0u);
    EXPECT_EQ(levelValueMap.count(257), 0u);
}

// The lookups the library and its tools make, each against the table it reads.
TEST(VocabularyLookupTest, ScenesAndTagsByNameAndValue) {
    for (const auto& entry : sceneNameMap) {
        ASSERT_NE(FindSceneName(entry.first), nullptr) << entry.first;
        EXPECT_EQ(*FindSceneName(entry.first), entry.second);
        // Starts at 59, so for the "None" entry the comparison would hold even if nothing were
        // written; there the returned true carries the check.
        sceneMode back = VELO_MODE_COUNT;
        ASSERT_TRUE(FindSceneByName(entry.second, &back)) << entry.second;
        EXPECT_EQ(back, entry.first);
    }
    for (const int absent : {60, -1, 1000}) EXPECT_EQ(FindSceneName(absent), nullptr) << absent;
    sceneMode untouched = VELO_MODE_COUNT;
    // Near misses in case, in a trailing space and in an added suffix: names have to match as a
    // whole.
    for (const char* absent : {"BackNormalPreview", "backNormalPreview ", "", "thirdPartyApp::x"}) {
        EXPECT_FALSE(FindSceneByName(absent, &untouched)) << absent;
        // A failed lookup must leave the output as it was, so a caller's preset value survives.
        EXPECT_EQ(untouched, VELO_MODE_COUNT);
    }

    for (const auto& tag : tagIdMap) {
        ASSERT_NE(FindTagName(tag.second), nullptr) << tag.first;
        // Going back from id to name gives the same tag only because the ids are unique.
        EXPECT_EQ(*FindTagName(tag.second), tag.first);
    }
    for (const int absent : {18, 146, -1}) EXPECT_EQ(FindTagName(absent), nullptr) << absent;
}

TEST(VocabularyLookupTest, BasicScenesAndTheThirdPartyKey) {
    // Runs from 0 to 58 and ties IsBasicScene to the table: true for scenes 0 to 8, which have
    // commands, and false from 9 on.
    for (int scene = 0; scene < VELO_MODE_COUNT; ++scene)
        EXPECT_EQ(IsBasicScene(scene), boostCmdMap.count(static_cast<sceneMode>(scene)) == 1) << scene;
    // Compared as unsigned: a negative value is no basic scene.
    EXPECT_FALSE(IsBasicScene(-1));
    EXPECT_EQ(ThirdPartyKey("com.example.cam"), "thirdPartyApp::com.example.cam");
    // An empty package name leaves just the prefix, which TuningScenes relies on to build its
    // keys.
    EXPECT_EQ(ThirdPartyKey(""), "thirdPartyApp::");
    // The constants are written apart from the table, so renaming either side alone fails here.
    EXPECT_EQ(*FindSceneName(VELO_MODE_THIRD_PARTY_APP), kThirdPartyAppScene);
    EXPECT_EQ(*FindSceneName(VELO_MODE_DEFAULT_SCENE_MODE_HINT), kDefaultSceneModeHint);
}
