// What the loader met, as the snapshot copies it out of the library.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "authoring_support.h"
#include "cipher.h"
#include "schedVeloVocabulary.h"

namespace camsched_tools_test {
namespace {

using camsched_tools::Secret;
using camsched_tools::Snapshot;
using ZrVeloSched::xmlInputInfo;

// These tests compare a snapshot with the text it was loaded from: the stored entries, the answers
// worked out for each level, the line numbers and the events noted while loading. They then do the
// same for an encrypted copy, which has to give the same content as its plain text. The key's path
// is passed through an environment variable, so the steps of that last test depend on their order.
const char kFirstGpu[] = "<VELO_TAG_GPU_MIN>285</VELO_TAG_GPU_MIN>";

// Returns -1 both for a missing entry and for a missing tag, which cannot be mistaken for the 285
// expected. The level must match exactly; there is no fall-back here.
int SettingOf(const Snapshot& s, const std::string& scene, int level, const char* tag) {
    const auto entry = s.tree.find(xmlInputInfo{scene, level});
    if (entry == s.tree.end()) return -1;
    for (const auto& p : entry->second.params)
        if (p.id == ZrVeloSched::tagIdMap.at(tag)) return p.value;
    return -1;
}

class RepeatedTag : public ::testing::TestWithParam<int> {};

// A sort by value would keep the smaller one: the first is kept, whichever it is.
TEST_P(RepeatedTag, KeepsTheFirstValue) {
    const std::string second = "<VELO_TAG_GPU_MIN>" + std::to_string(GetParam()) + "</VELO_TAG_GPU_MIN>";
    // The line break puts the two values on different lines, so the event's line and earlierLine
    // can be told apart.
    const std::string copy = Edited({{kFirstGpu, std::string(kFirstGpu) + "\n" + second}});
    const Snapshot s = Snap(copy);
    ASSERT_TRUE(s.loaded) << s.refusal;
    EXPECT_EQ(SettingOf(s, "frontNormalPreview", 0, "VELO_TAG_GPU_MIN"), 285);
    // The stored entry and the answer are separate copies in the snapshot, so both are checked.
    int answered = -1;
    for (const auto& p : s.answers.at("frontNormalPreview")[0].value.params)
        if (p.id == ZrVeloSched::tagIdMap.at("VELO_TAG_GPU_MIN")) answered = p.value;
    EXPECT_EQ(answered, 285) << "what a request at level 0 gets";
    bool recorded = false;
    for (const auto& e : s.events)
        recorded = recorded || (e.kind == ZrVeloSched::LoadEvent::DuplicateTag && e.line == LineOf(copy, second) &&
                                e.earlierLine == LineOf(copy, kFirstGpu));
    EXPECT_TRUE(recorded);
}

INSTANTIATE_TEST_SUITE_P(SecondValue, RepeatedTag, ::testing::Values(100, 999));

TEST(Snapshot, AnswersAndLinesAreTheLookupsAndTheFiles) {
    const Snapshot s = Snap(Example());
    ASSERT_TRUE(s.loaded) << s.refusal;
    const int scene = LineOf(Example(), "name=\"backVideo30FPS\"");
    EXPECT_EQ(s.SceneLine("backVideo30FPS"), scene);
    EXPECT_EQ(s.EntryLine(xmlInputInfo{"backVideo30FPS", 3}),
              scene - 1 + LineOf(Example().substr(Example().find("name=\"backVideo30FPS\"")), "<thermal level=\"3\">"));
    EXPECT_EQ(s.EntryLine(xmlInputInfo{"backVideo30FPS", 4}), 0) << "no such entry";
    // The lookup falls back to the nearest lower level; none below the lowest.
    const int expected[] = {0, 0, 0, 3, 3, 5, 5, 5};
    for (int level = 0; level < camsched_tools::kLevels; ++level) {
        const auto& a = s.answers.at("backVideo30FPS")[static_cast<size_t>(level)];
        EXPECT_TRUE(a.found) << level;
        EXPECT_EQ(a.level, expected[level]) << level;
    }
    // The table gives the level, 4, and not the entry at 3 that answers it.
    EXPECT_EQ(s.temperatureLevels.at(44), 4);
    EXPECT_TRUE(s.temperatureEnabled);
}

// An encrypted file is opened in memory and loads as its plain text does; a
// wrong key is the file's refusal, no key the snapshot's trouble.
TEST(Snapshot, EncryptedFilesLoadAsTheirPlainText) {
    const std::string key = std::string(CAMSCHED_EXAMPLES_DIR) + "/demo.key";
    setenv("CAMSCHED_KEY_FILE", key.c_str(), 1);
    Secret sealed;
    std::string why;
    ASSERT_TRUE(camsched_tools::Seal("example", Bytes(Example()), &sealed, &why)) << why;
    Snapshot s;
    ASSERT_TRUE(camsched_tools::TakeSnapshot(sealed, "sealed.xml", &s, &why)) << why;
    const Snapshot plain = Snap(Example());
    EXPECT_TRUE(s.sealed);
    EXPECT_TRUE(s.loaded);
    EXPECT_EQ(s.tree.size(), plain.tree.size());
    EXPECT_EQ(s.temperatureLevels, plain.temperatureLevels);
    // Equal lines show that they refer to the decrypted text.
    EXPECT_EQ(s.EntryLine(xmlInputInfo{"backVideo30FPS", 3}), plain.EntryLine(xmlInputInfo{"backVideo30FPS", 3}));

    Scratch dir;
    setenv("CAMSCHED_KEY_FILE", dir.Write("other.key", std::string(64, 'a')).c_str(), 1);
    // A wrong key still gives a snapshot, so the call succeeds. The same object is used again, and
    // loaded has to go from true back to false.
    ASSERT_TRUE(camsched_tools::TakeSnapshot(sealed, "sealed.xml", &s, &why)) << why;
    EXPECT_FALSE(s.loaded);
    // A search limited to position 0 makes this a test of the prefix.
    EXPECT_EQ(s.refusal.rfind("it cannot be decrypted (sealed.xml: authentication failed", 0), 0u) << s.refusal;
    unsetenv("CAMSCHED_KEY_FILE");
    // Without a key the call itself fails, and the reason is in why instead of in the snapshot.
    EXPECT_FALSE(camsched_tools::TakeSnapshot(sealed, "sealed.xml", &s, &why));
    EXPECT_NE(why.find("sealed.xml is encrypted: give its key"), std::string::npos) << why;
}

}  // namespace
}  // namespace camsched_tools_test
