// Alone in its executable: the store must not have been touched before the
// seed file is named, so no other test may run first in this process.
#include <cutils/properties.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "temp_dir.h"

namespace {

TEST(PropertiesFirstUse, SeedFileIsReadOnFirstUse) {
    camsched_test::TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string path = dir / "props.txt";
    ASSERT_TRUE(camsched_test::WriteFile(path,
                                         "vendor.debug.camera.sched.debug.enable=1\n"
                                         "set.before.any.read=1\n"));
    setenv("CAMSCHED_PROPERTY_FILE", path.c_str(), 1);

    // The first touch is a write of a seeded name: the seeding must not
    // overwrite it afterwards.
    ASSERT_EQ(property_set("set.before.any.read", "5"), 0);
    EXPECT_EQ(property_get_int32("vendor.debug.camera.sched.debug.enable", -1), 1);
    EXPECT_EQ(property_get_int32("set.before.any.read", -1), 5);

    // Seeding happens once: a changed file is not read again.
    ASSERT_TRUE(camsched_test::WriteFile(path, "vendor.debug.camera.sched.debug.enable=0\n"));
    EXPECT_EQ(property_get_int32("vendor.debug.camera.sched.debug.enable", -1), 1);
}

}  // namespace
