// docs/integration.md carries the scene table generated from the vocabulary;
// a scene added, renumbered or renamed without regenerating it fails here.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "scene_table.h"

namespace camsched_test {
namespace {

// A file that cannot be opened yields an empty string instead of an error, so a wrong document
// path shows up as the missing begin marker in the test below.
std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(SceneTableTest, HeaderNamesEveryValueOfTheSceneTableOnce) {
    std::string error;
    const auto enumerators = EnumeratorsOf(CAMSCHED_HOST_HEADER, &error);
    EXPECT_EQ(error, "");
    // The loop only goes from header to map, so the equal sizes are what expose a scene that is in
    // the map alone.
    ASSERT_EQ(enumerators.size(), ZrVeloSched::sceneNameMap.size());
    for (const auto& e : enumerators) {
        EXPECT_EQ(ZrVeloSched::sceneNameMap.count(static_cast<sceneMode>(e.first)), 1u) << e.second;
    }
}

TEST(SceneTableTest, IntegrationDocumentHasTheGeneratedTable) {
    std::string error;
    const std::string expected = SceneTable(EnumeratorsOf(CAMSCHED_HOST_HEADER, &error));
    ASSERT_EQ(error, "");
    const std::string doc = Read(CAMSCHED_INTEGRATION_DOC);
    const size_t begin = doc.find(kSceneTableBegin);
    ASSERT_NE(begin, std::string::npos) << "no scene table marker in " << CAMSCHED_INTEGRATION_DOC;
    const size_t end = doc.find(kSceneTableEnd, begin);
    ASSERT_NE(end, std::string::npos) << "scene table is not closed in " << CAMSCHED_INTEGRATION_DOC;
    // The end marker's length is added because find gives its start: with begin 100, end 400 and a
    // 20-character marker, 320 characters are taken. The slice stops at the marker, hence the
    // added newline.
    const std::string actual = doc.substr(begin, end - begin + std::string(kSceneTableEnd).size()) + "\n";
    EXPECT_EQ(actual, expected) << "regenerate it with scene_table_doc and paste the output over the old table";
}

}  // namespace
}  // namespace camsched_test
