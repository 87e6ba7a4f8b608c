// The toolkit's reading of tag names as units, and how values and axis
// ticks are written in them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tag_units.h"

namespace camsched_tools {
namespace {

// One tag name and the two answers expected for it, the unit of its values and the resource it
// belongs to.
struct KindCase {
    const char* tag;
    Quantity quantity;
    Resource resource;
};

// Unit and resource are separate answers: GPU_MIN_PWRLEVEL belongs to the GPU yet is a plain
// number, and HISPEED_FREQ is in kHz yet belongs to the scheduler. An unknown name gives a plain
// scheduler value.
TEST(TagUnits, KindFollowsTheTagName) {
    const KindCase cases[] = {
        {"VELO_TAG_L_CPU_MIN", Quantity::kKiloHertz, Resource::kCpu},
        {"VELO_TAG_T_CPU_CUR", Quantity::kKiloHertz, Resource::kCpu},
        {"VELO_TAG_ISOLATION_B_CPU_MAX", Quantity::kKiloHertz, Resource::kCpu},
        {"VELO_TAG_GPU_MAX", Quantity::kMegaHertz, Resource::kGpu},
        {"VELO_TAG_GPU_MIN_PWRLEVEL", Quantity::kPlain, Resource::kGpu},
        {"VELO_TAG_DDR_MIN", Quantity::kMegaHertz, Resource::kDdr},
        {"VELO_TAG_LLCC_DDR_BW_MAX", Quantity::kPlain, Resource::kDdr},
        // Not a DDR frequency although it starts like one.
        {"VELO_TAG_DDR_BW_HIST_MEMORY", Quantity::kPlain, Resource::kScheduler},
        {"VELO_TAG_CPU_LLCC_BW_MIN", Quantity::kPlain, Resource::kScheduler},
        {"VELO_TAG_SCHEDUTIL_HISPEED_FREQ_CLUSTER_B", Quantity::kKiloHertz, Resource::kScheduler},
        {"VELO_TAG_SCHEDUTIL_HISPEED_LOAD_CLUSTER_L", Quantity::kPercent, Resource::kScheduler},
        {"VELO_TAG_SCHED_UPMIGRATE", Quantity::kPercent, Resource::kScheduler},
        {"VELO_TAG_SCHED_UPDOWN_MIGRATE", Quantity::kPlain, Resource::kScheduler},
        {"VELO_TAG_DDR_BW_SAMPLE_MS", Quantity::kMilliseconds, Resource::kScheduler},
        {"VELO_TAG_SETCONIFG_DURATION", Quantity::kMilliseconds, Resource::kScheduler},
        {"VELO_TAG_SCHED_BOOST", Quantity::kPlain, Resource::kScheduler},
        {"NOT_A_TAG", Quantity::kPlain, Resource::kScheduler},
    };
    for (const KindCase& c : cases) {
        const TagKind kind = KindOfTag(c.tag);
        EXPECT_EQ(kind.quantity, c.quantity) << c.tag;
        EXPECT_EQ(kind.resource, c.resource) << c.tag;
    }
}

// value is in the tag's own unit, so 2131200 for a CPU tag is in kHz.
struct ValueCase {
    const char* tag;
    int64_t value;
    const char* text;
};

// Kilohertz values turn to GHz from 1000000 in magnitude, with at most two decimals, and to MHz
// below that, with at most one; trailing zeros are dropped. The unit is chosen before rounding, so
// 999999 is 999.999 MHz and reads "1000 MHz", not "1 GHz". A value that rounds to zero loses its
// sign: -1 is -0.001 MHz and reads "0 MHz". Tags already in MHz stay there, as 2092 does.
TEST(TagUnits, ValuesReadAsAPersonReadsThem) {
    const ValueCase cases[] = {
        {"VELO_TAG_B_CPU_MAX", 2131200, "2.13 GHz"},
        {"VELO_TAG_B_CPU_MAX", 1000000, "1 GHz"},
        {"VELO_TAG_L_CPU_MIN", 1017600, "1.02 GHz"},
        {"VELO_TAG_L_CPU_MIN", 1804800, "1.8 GHz"},
        // Rounded half away from zero at the last digit shown.
        {"VELO_TAG_L_CPU_MIN", 1005000, "1.01 GHz"},
        {"VELO_TAG_L_CPU_MIN", 1004999, "1 GHz"},
        {"VELO_TAG_L_CPU_MIN", 999999, "1000 MHz"},
        {"VELO_TAG_M_CPU_MIN", 787200, "787.2 MHz"},
        {"VELO_TAG_M_CPU_MIN", 300000, "300 MHz"},
        {"VELO_TAG_M_CPU_MIN", 0, "0 MHz"},
        {"VELO_TAG_M_CPU_MIN", -1, "0 MHz"},
        {"VELO_TAG_M_CPU_MIN", -2500000, "-2.5 GHz"},
        {"VELO_TAG_GPU_MIN", 350, "350 MHz"},
        {"VELO_TAG_DDR_MIN", 2092, "2092 MHz"},
        {"VELO_TAG_SCHED_UPMIGRATE", 85, "85 %"},
        {"VELO_TAG_SCHED_BOOST", 1, "1"},
        {"VELO_TAG_SCHED_BOOST", -7, "-7"},
        {"VELO_TAG_SETCONIFG_DURATION", 12000, "12000 ms"},
    };
    for (const ValueCase& c : cases) EXPECT_EQ(FormatTagValue(c.tag, c.value), c.text) << c.tag << " " << c.value;
}

TEST(TagUnits, AColumnTakesTheUnitOfItsLargestValue) {
    const DisplayUnit ghz = DisplayUnitFor(Quantity::kKiloHertz, 2841600);
    EXPECT_STREQ(ghz.name, "GHz");
    // The unit comes from the column's largest value, so 300000 reads 0.3 here although alone it
    // would be 300 MHz.
    EXPECT_EQ(FormatIn(ghz, 300000), "0.3");
    const DisplayUnit mhz = DisplayUnitFor(Quantity::kKiloHertz, 999999);
    EXPECT_STREQ(mhz.name, "MHz");
    EXPECT_EQ(FormatIn(mhz, 691200), "691.2");
    // Magnitude decides, not sign.
    EXPECT_STREQ(DisplayUnitFor(Quantity::kKiloHertz, -1000000).name, "GHz");
    EXPECT_STREQ(DisplayUnitFor(Quantity::kPlain, 5).name, "");
}

// A column's values line up at the point: as many decimals in every row as its most precise value needs.
TEST(TagUnits, AColumnPadsItsDecimals) {
    const DisplayUnit ghz = DisplayUnitFor(Quantity::kKiloHertz, 2841600);
    // Counts the decimals left once trailing zeros are gone: 2.84 needs two, 1.80 one and 2.00
    // none.
    EXPECT_EQ(DecimalsShown(ghz, 2841600), 2);
    EXPECT_EQ(DecimalsShown(ghz, 1800000), 1);
    EXPECT_EQ(DecimalsShown(ghz, 2000000), 0);
    // The last argument is a minimum that pads with zeros; it does not cut digits off.
    EXPECT_EQ(FormatFixed(ghz, 300000, 2), "0.30");
    EXPECT_EQ(FormatFixed(ghz, 2000000, 2), "2.00");
    EXPECT_EQ(FormatFixed(ghz, 2841600, 1), "2.84") << "never fewer digits than the value needs";
    const DisplayUnit mhz = DisplayUnitFor(Quantity::kMegaHertz, 350);
    EXPECT_EQ(FormatFixed(mhz, 350, 0), "350");
}

// A change reads in one unit and at one number of decimals.
TEST(TagUnits, APairReadsInOneUnit) {
    using Pair = std::pair<std::string, std::string>;
    // 1804800 alone reads "1.8 GHz"; it gets a second decimal because 2.13 beside it needs two.
    EXPECT_EQ(FormatTagPair("VELO_TAG_B_CPU_MAX", 2131200, 1804800), Pair("2.13 GHz", "1.80 GHz"));
    // The larger of the two sets the unit whichever side it is on, so 787200 becomes 0.79 GHz
    // instead of 787.2 MHz.
    EXPECT_EQ(FormatTagPair("VELO_TAG_B_CPU_MIN", 787200, 2131200), Pair("0.79 GHz", "2.13 GHz"));
    EXPECT_EQ(FormatTagPair("VELO_TAG_L_CPU_MIN", 691200, 300000), Pair("691.2 MHz", "300.0 MHz"));
    EXPECT_EQ(FormatTagPair("VELO_TAG_GPU_MIN", 350, 360), Pair("350 MHz", "360 MHz"));
    EXPECT_EQ(FormatTagPair("VELO_TAG_SCHED_BOOST", 1, 0), Pair("1", "0"));
}

// Short names drop the vocabulary's shared prefix, read from the vocabulary itself.
TEST(TagUnits, ShortNamesDropTheSharedPrefix) {
    EXPECT_EQ(ShortTagName("VELO_TAG_B_CPU_MAX"), "B_CPU_MAX");
    EXPECT_EQ(ShortTagName("VELO_TAG_SETCONIFG_DURATION"), "SETCONIFG_DURATION");
    // A name without the prefix comes back unchanged.
    EXPECT_EQ(ShortTagName("tag 18"), "tag 18");
    EXPECT_EQ(ShortTagName("VELO_TAG_"), "VELO_TAG_") << "nothing would be left";
}

// lo, hi and the ticks are in the tag's raw unit, not the displayed one. ticks is the whole
// expected list, in ascending order.
struct TickCase {
    int64_t lo, hi;
    Quantity quantity;
    int maxTicks;
    std::vector<int64_t> ticks;
};

// maxTicks bounds the steps rather than the marks: the first row allows 6 and gets 7 ticks. There,
// 2541600 / 6 is 423600, which rounds up to a step of 500000, and the ends move outward to
// multiples of it, 0 and 3000000. Equal ends give a single tick, and a reversed range gives none.
TEST(TagUnits, TicksAreRoundInTheShownUnit) {
    const TickCase cases[] = {
        // 0.3 to 2.84 GHz in at most 6 steps: every 0.5 GHz.
        {300000, 2841600, Quantity::kKiloHertz, 6, {0, 500000, 1000000, 1500000, 2000000, 2500000, 3000000}},
        {220, 443, Quantity::kMegaHertz, 5, {200, 250, 300, 350, 400, 450}},
        {0, 3, Quantity::kPlain, 10, {0, 1, 2, 3}},
        {-3, 4, Quantity::kPlain, 4, {-4, -2, 0, 2, 4}},
        {5, 5, Quantity::kPlain, 4, {5}},
        // Never finer than the digits the unit shows (0.01 GHz).
        {1000000, 1000001, Quantity::kKiloHertz, 8, {1000000, 1010000}},
        {7, 3, Quantity::kPlain, 4, {}},
    };
    for (const TickCase& c : cases) {
        // The unit is taken from the upper end alone, and it also sets the finest step: 10000 kHz
        // in GHz, 1 for plain numbers, which is why 0 to 3 gets four ticks though ten steps are
        // allowed.
        const DisplayUnit unit = DisplayUnitFor(c.quantity, c.hi);
        EXPECT_EQ(RoundTicks(c.lo, c.hi, unit, c.maxTicks), c.ticks) << c.lo << ".." << c.hi;
    }
    // With no steps allowed the result is empty, even for a valid range.
    EXPECT_TRUE(RoundTicks(0, 10, DisplayUnitFor(Quantity::kPlain, 10), 0).empty());
}

}  // namespace
}  // namespace camsched_tools
