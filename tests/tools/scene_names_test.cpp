/*
 * Compares the host tools' scene table with the library's sceneNameMap in both directions, by
 * value and by name. A second test pins what the two lookups return when nothing matches: false
 * for a name, null for a value.
 */
#include <gtest/gtest.h>

#include "scene_names.h"
#include "schedVeloVocabulary.h"

namespace {

TEST(HostSceneNames, AreTheLibrarysSceneNames) {
    size_t count = 0;
    const camsched_tools::SceneName* names = camsched_tools::SceneNames(&count);
    ASSERT_EQ(count, ZrVeloSched::sceneNameMap.size());
    for (size_t i = 0; i < count; ++i) {
        const auto found = ZrVeloSched::sceneNameMap.find(static_cast<sceneMode>(names[i].value));
        ASSERT_NE(found, ZrVeloSched::sceneNameMap.end()) << "scene " << names[i].value;
        EXPECT_EQ(found->second, names[i].name) << "scene " << names[i].value;
    }
    // Equal sizes and the loop above would still pass if the table held one scene twice and lacked
    // another; walking the map finds the missing one.
    for (const auto& kv : ZrVeloSched::sceneNameMap) {
        int32_t value = -1;
        ASSERT_TRUE(camsched_tools::SceneByName(kv.second, &value)) << kv.second;
        EXPECT_EQ(value, kv.first) << kv.second;
        ASSERT_NE(camsched_tools::SceneNameOf(kv.first), nullptr);
        EXPECT_EQ(kv.second, camsched_tools::SceneNameOf(kv.first));
    }
}

TEST(HostSceneNames, NamesAreCaseSensitiveAndValuesBounded) {
    int32_t value = -1;
    EXPECT_FALSE(camsched_tools::SceneByName("BackNormalPreview", &value));
    EXPECT_FALSE(camsched_tools::SceneByName("", &value));
    EXPECT_EQ(camsched_tools::SceneNameOf(60), nullptr);
    EXPECT_EQ(camsched_tools::SceneNameOf(-1), nullptr);
}

}  // namespace
