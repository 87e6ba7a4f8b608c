// The entry table as the host sees it, and the life cycle of initialisation.
#include <android/log.h>
#include <dlfcn.h>

#include <cstring>

#include "host_fixture.h"

namespace camsched_test {
namespace {

// The platform's ordinary layout, whatever the standard library's string size.
// Backs docs/integration.md, "Loading": the layout of VeloSetParam.
TEST(HostRecordLayoutTest, FollowsTheOrdinaryAlignmentRules) {
    EXPECT_EQ(sizeof(sceneMode), 4u);
    EXPECT_EQ(offsetof(VeloSetParam, sceneMode), 0u);
    EXPECT_EQ(offsetof(VeloSetParam, appName), alignof(std::string));
    EXPECT_EQ(offsetof(VeloSetParam, durationMs), offsetof(VeloSetParam, appName) + sizeof(std::string));
    const size_t end = offsetof(VeloSetParam, durationMs) + sizeof(int32_t);
    EXPECT_EQ(sizeof(VeloSetParam), (end + alignof(VeloSetParam) - 1) / alignof(VeloSetParam) * alignof(VeloSetParam));

    EXPECT_EQ(sizeof(SchedVeloEntryTable), 64u);
    EXPECT_EQ(offsetof(SchedVeloEntryTable, InitializeFunc), 16u);
    EXPECT_EQ(offsetof(SchedVeloEntryTable, UnInitializeFunc), 56u);
}

using EntryTableTest = HostTest;

// Backs docs/integration.md, "Loading": SchedVeloEntry writes 64 and the six slots, leaves bytes 4 to 15.
TEST_F(EntryTableTest, WritesSizeAndSixSlotsAndLeavesTheHostsBytes) {
    unsigned char raw[64];
    for (size_t i = 0; i < sizeof(raw); ++i) raw[i] = static_cast<unsigned char>(0xC0 + i);
    entry(reinterpret_cast<SchedVeloEntryTable*>(raw));

    uint32_t size;
    std::memcpy(&size, raw, 4);
    EXPECT_EQ(size, 64u);
    for (size_t i = 4; i < 16; ++i) EXPECT_EQ(raw[i], static_cast<unsigned char>(0xC0 + i)) << "byte " << i;

    // The same six pointers the fixture's own call stored, in the same slots.
    EXPECT_EQ(std::memcmp(raw + 16, reinterpret_cast<const unsigned char*>(&table) + 16, 48), 0);
    void* slots[6];
    std::memcpy(slots, raw + 16, sizeof(slots));
    for (int i = 0; i < 6; ++i) {
        EXPECT_NE(slots[i], nullptr) << "slot " << i;
        for (int j = 0; j < i; ++j) EXPECT_NE(slots[i], slots[j]) << "slots " << j << " and " << i;
    }

    // A second call writes the same values again.
    unsigned char again[64];
    std::memcpy(again, raw, sizeof(again));
    entry(reinterpret_cast<SchedVeloEntryTable*>(raw));
    EXPECT_EQ(std::memcmp(again, raw, sizeof(raw)), 0);

    entry(nullptr);
}

TEST_F(EntryTableTest, SlotsAreInTheHostsOrder) {
    // Each slot's behaviour before initialisation tells it apart.
    EXPECT_FALSE(table.IsUseVeloEnabledFunc());
    EXPECT_FALSE(table.RealTimeDetectionEscapeFunc(0));
    table.UnInitializeFunc();
    EXPECT_TRUE(log.Lines("ZrVeloSched").empty());

    HostParam p(9, "", 0);
    EXPECT_EQ(table.veloEnableFunc(p.get()), -1);
    EXPECT_EQ(TextsOf("veloEnable"), std::vector<std::string>{"Schedveloservice init failed !!!"});
    EXPECT_EQ(table.veloDisableFunc(p.get()), -1);
    EXPECT_EQ(TextsOf("veloDisable"), std::vector<std::string>{"Schedveloservice init failed !!!"});
    p.ExpectUnchanged();

    EXPECT_EQ(table.InitializeFunc(), -1);  // no file yet
    EXPECT_EQ(TextsOf("Initialize"), std::vector<std::string>{"XML GetInstance failed"});
    EXPECT_TRUE(velo.Calls().empty());
}

// Backs docs/integration.md, "Loading": no scheduler symbol but SchedVeloEntry.
TEST_F(EntryTableTest, OnlyTheEntryIsReachableByName) {
    for (const char* name : {"InitializeFunc", "veloEnableFunc", "_ZN11ZrVeloSched14InitializeFuncEv",
                             "_ZN11ZrVeloSched14veloEnableFuncER12VeloSetParam"})
        EXPECT_EQ(dlsym(handle, name), nullptr) << name;
}

using InitializeTest = HostTest;

// Backs docs/integration.md, "The six functions": InitializeFunc returns 0 when already initialised and
// does not read the file again.
TEST_F(InitializeTest, SucceedsOnceAndDoesNotReadTheFileAgain) {
    WriteConfig(StandardConfig());
    EXPECT_EQ(Init(), 0);
    EXPECT_TRUE(log.Has("Initialize", "OK!!!", ANDROID_LOG_INFO));
    EXPECT_TRUE(IsUseVelo());

    // A changed file is not looked at while initialised.
    WriteConfig(ConfigText(0, "", {StandardScenes()}));
    log.Clear();
    EXPECT_EQ(Init(), 0);
    EXPECT_TRUE(TextsOf("Initialize").empty());
    EXPECT_TRUE(IsUseVelo());
    RemoveConfig();
    EXPECT_EQ(Init(), 0);

    EXPECT_EQ(Enable(9), 0);
    EXPECT_TRUE(velo.Calls().size() == 1u);
}

// Backs docs/integration.md, "Lifecycle": enable and disable return -1 after UnInitializeFunc; a reload
// reads the file again.
TEST_F(InitializeTest, AfterUnInitializeTheFileIsReadAgain) {
    WriteConfig(StandardConfig());
    ASSERT_EQ(Init(), 0);
    UnInit();
    UnInit();  // twice does no harm
    EXPECT_EQ(Enable(0), -1);
    EXPECT_EQ(Disable(9), -1);
    EXPECT_TRUE(IsUseVelo());  // the last load's switch stays

    WriteConfig(ConfigText(0, "", {Scene("frontNormalPreview", true, 0, {Thermal(0, {{"VELO_TAG_GPU_MAX", 42}})})}));
    EXPECT_EQ(Init(), 0);
    EXPECT_FALSE(IsUseVelo());
    velo.Clear();
    EXPECT_EQ(Enable(9), 0);
    EXPECT_EQ(velo.Calls(), (std::vector<VeloCall>{Config({98, 10}, {0, 42})}));
}

// Backs docs/integration.md, "The six functions": InitializeFunc -1 for a missing or invalid file; the
// use switch of the last successful load.
TEST_F(InitializeTest, FailedLoadKeepsTheServiceClosedAndTheLastSwitch) {
    EXPECT_EQ(Init(), -1);
    EXPECT_TRUE(log.Has("Initialize", "XML GetInstance failed", ANDROID_LOG_ERROR));
    EXPECT_FALSE(IsUseVelo());
    EXPECT_EQ(Enable(0), -1);
    EXPECT_EQ(Enable(9), -1);

    // A file that decrypts but is no valid configuration fails the same way.
    WriteConfig("<camerapowerconfig><scence name=\"a\" enable=\"true\"/></camerapowerconfig>");
    EXPECT_EQ(Init(), -1);

    WriteConfig(StandardConfig());
    ASSERT_EQ(Init(), 0);
    EXPECT_TRUE(IsUseVelo());
    UnInit();
    RemoveConfig();
    log.Clear();
    EXPECT_EQ(Init(), -1);
    EXPECT_TRUE(log.Has("Initialize", "XML GetInstance failed", ANDROID_LOG_ERROR));
    EXPECT_TRUE(IsUseVelo());
    EXPECT_EQ(Enable(9), -1);
    EXPECT_TRUE(velo.Calls().empty());
}

// Backs docs/integration.md, "The six functions": IsUseVeloEnabledFunc is advice only.
TEST_F(InitializeTest, UseSwitchZeroStillServesRequests) {
    WriteConfig(ConfigText(0, "", {StandardScenes()}));
    EXPECT_EQ(Init(), 0);
    EXPECT_FALSE(IsUseVelo());
    EXPECT_EQ(Enable(9), 0);
    EXPECT_EQ(Enable(0), 0);
    EXPECT_EQ(velo.Calls().size(), 2u);
}

TEST_F(InitializeTest, UnloadSendsNothing) {
    WriteConfig(StandardConfig());
    ASSERT_EQ(Init(), 0);
    ASSERT_EQ(Enable(9), 0);
    ASSERT_EQ(Enable(0), 0);
    velo.Clear();
    EXPECT_EQ(dlclose(handle), 0);
    handle = nullptr;
    EXPECT_TRUE(velo.Calls().empty());
}

}  // namespace
}  // namespace camsched_test
