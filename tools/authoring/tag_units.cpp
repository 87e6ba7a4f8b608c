/*
 * Maps a tag name to what its value measures and turns values into text. KindOfTag scans one
 * ordered rule table, and the domain, unit and formatting functions start from its answer.
 * DisplayUnitFor picks a unit from the quantity and the largest magnitude, FormatIn writes a value
 * in that unit with integer arithmetic, and the fixed-width and pair forms pad what FormatIn
 * returns. Nothing here changes after it is built: the rules are constants, and the domain list
 * and the common prefix are made once on first use.
 */
#include "tag_units.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "schedVelo.h"
#include "schedVeloVocabulary.h"

namespace camsched_tools {
namespace {

// How a rule's text is held against a name: the whole name, its end, or any place in it.
enum class Match { kExact, kSuffix, kContains };

struct KindRule {
    const char* text;
    Match match;
    TagKind kind;
};

// Read top to bottom; the first rule that matches decides.
constexpr KindRule kKindRules[] = {
    // Cluster floors, ceilings and current values, isolated clusters too.
    {"_CPU_MIN", Match::kSuffix, {Quantity::kKiloHertz, Resource::kCpu, "kHz"}},
    {"_CPU_MAX", Match::kSuffix, {Quantity::kKiloHertz, Resource::kCpu, "kHz"}},
    {"_CPU_CUR", Match::kSuffix, {Quantity::kKiloHertz, Resource::kCpu, "kHz"}},
    // A power level is an index into the GPU's table, not a frequency.
    {"_PWRLEVEL", Match::kSuffix, {Quantity::kPlain, Resource::kGpu, ""}},
    {"VELO_TAG_GPU_MIN", Match::kExact, {Quantity::kMegaHertz, Resource::kGpu, "MHz"}},
    {"VELO_TAG_GPU_MAX", Match::kExact, {Quantity::kMegaHertz, Resource::kGpu, "MHz"}},
    {"VELO_TAG_GPU_CUR", Match::kExact, {Quantity::kMegaHertz, Resource::kGpu, "MHz"}},
    {"VELO_TAG_DDR_MIN", Match::kExact, {Quantity::kMegaHertz, Resource::kDdr, "MHz"}},
    {"VELO_TAG_DDR_MAX", Match::kExact, {Quantity::kMegaHertz, Resource::kDdr, "MHz"}},
    {"VELO_TAG_DDR_CUR", Match::kExact, {Quantity::kMegaHertz, Resource::kDdr, "MHz"}},
    {"VELO_TAG_LLCC_DDR_BW_", Match::kContains, {Quantity::kPlain, Resource::kDdr, ""}},
    // Governor frequencies are cpufreq values too.
    {"_HISPEED_FREQ_CLUSTER_", Match::kContains, {Quantity::kKiloHertz, Resource::kScheduler, "kHz"}},
    {"_RTG_BOOST_FREQ_", Match::kContains, {Quantity::kKiloHertz, Resource::kScheduler, "kHz"}},
    {"_HISPEED_LOAD_CLUSTER_", Match::kContains, {Quantity::kPercent, Resource::kScheduler, "%"}},
    {"VELO_TAG_SCHED_UPMIGRATE", Match::kExact, {Quantity::kPercent, Resource::kScheduler, "%"}},
    {"VELO_TAG_SCHED_UPMIGRATE_PRIME", Match::kExact, {Quantity::kPercent, Resource::kScheduler, "%"}},
    {"VELO_TAG_SCHED_UPMIGRATE_TITANIUM", Match::kExact, {Quantity::kPercent, Resource::kScheduler, "%"}},
    {"VELO_TAG_SCHED_DOWNMIGRATE", Match::kExact, {Quantity::kPercent, Resource::kScheduler, "%"}},
    {"VELO_TAG_SCHED_DOWNMIGRATE_PRIME", Match::kExact, {Quantity::kPercent, Resource::kScheduler, "%"}},
    {"VELO_TAG_SCHED_DOWNMIGRATE_TITANIUM", Match::kExact, {Quantity::kPercent, Resource::kScheduler, "%"}},
    {"_IO_PERCENT", Match::kSuffix, {Quantity::kPercent, Resource::kScheduler, "%"}},
    {"_SAMPLE_MS", Match::kSuffix, {Quantity::kMilliseconds, Resource::kScheduler, "ms"}},
    // The duration entry the library sends first in every configuration.
    {"VELO_TAG_SETCONIFG_DURATION", Match::kExact, {Quantity::kMilliseconds, Resource::kScheduler, "ms"}},
};

// The answer for a name that no rule matches, so a new tag without a rule is shown as a bare
// number among the scheduler tunables.
constexpr TagKind kPlainTunable = {Quantity::kPlain, Resource::kScheduler, ""};

bool Matches(const KindRule& rule, const std::string& name) {
    const size_t n = std::strlen(rule.text);
    switch (rule.match) {
        case Match::kExact:
            return name == rule.text;
        case Match::kSuffix:
            // The length test comes first because name.size() - n is unsigned and would wrap to a
            // huge offset for a name shorter than the suffix.
            return name.size() >= n && name.compare(name.size() - n, n, rule.text) == 0;
        case Match::kContains:
            return name.find(rule.text) != std::string::npos;
    }
    return false;
}

// INT64_MIN has no positive counterpart, so it is clamped to INT64_MAX instead of overflowing on
// negation.
int64_t Magnitude(int64_t v) { return v < 0 ? (v == INT64_MIN ? INT64_MAX : -v) : v; }

// floor(a / b) and ceil(a / b) for b > 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && (a < 0) ? 1 : 0); }
// C++ division drops the fraction towards zero, so -7 / 2 is already the ceiling -3 and only a
// positive quotient with a remainder needs one more: 7 / 2 gives 3, then 4. FloorDiv corrects the
// opposite case, -3 to -4.
int64_t CeilDiv(int64_t a, int64_t b) { return a / b + ((a % b != 0) && (a > 0) ? 1 : 0); }

}  // namespace

TagKind KindOfTag(const std::string& tagName) {
    for (const KindRule& rule : kKindRules)
        if (Matches(rule, tagName)) return rule.kind;
    return kPlainTunable;
}

// A megahertz tag is settled by its resource alone, since the rules give that quantity to the GPU
// and the DDR only. A kilohertz tag still needs a cluster letter, and without a known one it has
// no domain.
std::string FrequencyDomainOf(const std::string& tagName) {
    const TagKind kind = KindOfTag(tagName);
    if (kind.quantity == Quantity::kMegaHertz) return kind.resource == Resource::kGpu ? "gpu" : "ddr";
    if (kind.quantity != Quantity::kKiloHertz) return std::string();
    // The cluster letter stands before "_CPU_" or at the end of a governor tag.
    const size_t cpu = tagName.find("_CPU_");
    char letter = 0;
    // In "VELO_TAG_B_CPU_MAX" the text "_CPU_" starts at 10, so the letter is at 9 and an
    // underscore must be at 8. That underscore keeps the last letter of a longer word from passing
    // as a cluster, and cpu >= 2 keeps both indexes inside the name.
    if (cpu != std::string::npos && cpu >= 2 && tagName[cpu - 2] == '_') letter = tagName[cpu - 1];
    for (const char* governor : {"_HISPEED_FREQ_CLUSTER_", "_RTG_BOOST_FREQ_"}) {
        const size_t at = tagName.find(governor);
        // Accepts the letter only when exactly one character follows the governor text, so a
        // longer ending is not cut down to its last letter.
        if (at != std::string::npos && at + std::strlen(governor) + 1 == tagName.size()) letter = tagName.back();
    }
    // The zero letter is tested first because strchr finds the terminating zero of its string and
    // would accept it. The letters listed here must agree with the names in FrequencyDomains.
    if (!letter || !std::strchr("LMBTP", letter)) return std::string();
    return std::string("cpu-") + letter;
}

const std::vector<std::string>& FrequencyDomains() {
    static const std::vector<std::string> domains = {"cpu-L", "cpu-M", "cpu-B", "cpu-T", "cpu-P", "gpu", "ddr"};
    return domains;
}

// Takes the unit of the first vocabulary tag in the domain. Any of them would do, because the
// rules write all tags of one domain in the same unit. A name that is no domain gives an empty
// string.
std::string DomainUnit(const std::string& domain) {
    for (const auto& tag : ZrVeloSched::tagIdMap)
        if (FrequencyDomainOf(tag.first) == domain) return KindOfTag(tag.first).unit;
    return std::string();
}

const char* ResourceName(Resource resource) {
    switch (resource) {
        case Resource::kCpu:
            return "CPU";
        case Resource::kGpu:
            return "GPU";
        case Resource::kDdr:
            return "DDR";
        case Resource::kScheduler:
            return "scheduler";
    }
    return "scheduler";
}

std::string ShortTagName(const std::string& tagName) {
    // The vocabulary's own common prefix, so that no copy of it is kept here.
    static const std::string prefix = [] {
        const auto& tags = ZrVeloSched::tagIdMap;
        if (tags.empty()) return std::string();
        // Comparing just the first and the last key relies on the map being ordered by name: what
        // those two share at the start, the keys between them share too.
        const std::string& first = tags.begin()->first;
        const std::string& last = tags.rbegin()->first;
        size_t n = 0;
        while (n < first.size() && n < last.size() && first[n] == last[n]) ++n;
        return first.substr(0, n);
    }();
    // A name no longer than the prefix comes back whole, so cutting never leaves an empty column
    // heading.
    if (prefix.empty() || tagName.size() <= prefix.size() || tagName.compare(0, prefix.size(), prefix) != 0)
        return tagName;
    return tagName.substr(prefix.size());
}

DisplayUnit ColumnUnitOf(const std::string& tagName, int64_t largest) {
    return DisplayUnitFor(KindOfTag(tagName).quantity, largest);
}

DisplayUnit DisplayUnitFor(Quantity quantity, int64_t largest) {
    switch (quantity) {
        case Quantity::kKiloHertz:
            // The limit is 1 GHz in kHz: 2131200 is shown in GHz with up to two decimals, 787200
            // in MHz with up to one.
            return Magnitude(largest) >= 1000000 ? DisplayUnit{"GHz", 1000000, 2} : DisplayUnit{"MHz", 1000, 1};
        case Quantity::kMegaHertz:
            return {"MHz", 1, 0};
        case Quantity::kPercent:
            return {"%", 1, 0};
        case Quantity::kMilliseconds:
            return {"ms", 1, 0};
        case Quantity::kPlain:
            break;
    }
    return {"", 1, 0};
}

// Works in whole steps of the last digit shown. For 2131200 kHz in GHz the step is 10000, the
// value is 213 steps with 1200 left over, which rounds down, and 213 splits at 100 into "2" and
// "13".
std::string FormatIn(const DisplayUnit& unit, int64_t value) {
    if (unit.divisor <= 1) return std::to_string(value);
    // Rounded half away from zero at the last digit shown, in integers, so
    // that no value moves by a binary fraction.
    int64_t step = unit.divisor;
    int shown = 0;
    // Stops early when the step no longer divides by ten, so the shown digits stay exact decimal
    // places of the divisor.
    while (shown < unit.decimals && step % 10 == 0) {
        step /= 10;
        ++shown;
    }
    // Negating in unsigned arithmetic gives INT64_MIN its true magnitude, where a signed negation
    // would overflow.
    const uint64_t mag = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    const uint64_t ustep = static_cast<uint64_t>(step);
    // Half a step is written as ustep - ustep / 2, which rounds up for an odd step and needs no
    // doubling of the remainder.
    const uint64_t units = mag / ustep + ((mag % ustep) >= ustep - ustep / 2 ? 1 : 0);
    const uint64_t pow = static_cast<uint64_t>(unit.divisor / step);
    uint64_t frac = units % pow;
    // Drops trailing zeros: 1200000 kHz in GHz has the fraction 20 with two digits, which becomes
    // 2 with one, so "1.2". A zero fraction runs down to no digits and loses the point.
    while (shown > 0 && frac % 10 == 0) {
        frac /= 10;
        --shown;
    }
    // The sign depends on the rounded value, so -40 kHz in MHz, less than half of the 0.1 step,
    // reads "0" and not "-0".
    std::string out = value < 0 && units != 0 ? "-" : "";
    out += std::to_string(units / pow);
    if (shown > 0) {
        const std::string digits = std::to_string(frac);
        // Puts back the zeros a number loses at its front: 1050000 kHz has the fraction 5 with two
        // digits and must read "1.05".
        out += "." + std::string(static_cast<size_t>(shown) - digits.size(), '0') + digits;
    }
    return out;
}

int DecimalsShown(const DisplayUnit& unit, int64_t value) {
    const std::string text = FormatIn(unit, value);
    const size_t point = text.find('.');
    return point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
}

// Pads but does not cut: with fewer decimals than FormatIn shows, the text keeps its own. Callers
// pass the largest DecimalsShown of the values they line up.
std::string FormatFixed(const DisplayUnit& unit, int64_t value, int decimals) {
    std::string text = FormatIn(unit, value);
    const int shown = DecimalsShown(unit, value);
    if (decimals > shown) text += (shown == 0 ? "." : "") + std::string(static_cast<size_t>(decimals - shown), '0');
    return text;
}

// The unit follows this one value, so two values of a tag can come out in different units.
// FormatTagPair is the form for comparing them.
std::string FormatTagValue(const std::string& tagName, int64_t value) {
    const DisplayUnit unit = DisplayUnitFor(KindOfTag(tagName).quantity, value);
    std::string text = FormatIn(unit, value);
    if (unit.name[0] != '\0') text += std::string(" ") + unit.name;
    return text;
}

std::pair<std::string, std::string> FormatTagPair(const std::string& tagName, int64_t before, int64_t after) {
    const DisplayUnit unit = DisplayUnitFor(KindOfTag(tagName).quantity, std::max(Magnitude(before), Magnitude(after)));
    const int decimals = std::max(DecimalsShown(unit, before), DecimalsShown(unit, after));
    const std::string name = unit.name[0] != '\0' ? std::string(" ") + unit.name : std::string();
    return {FormatFixed(unit, before, decimals) + name, FormatFixed(unit, after, decimals) + name};
}

// Tries steps of 1, 2 and 5 times a growing power of ten and takes the first that fits. From
// 300000 to 2131200 kHz in GHz with maxTicks 5, the steps below 500000 need more than five
// intervals; 500000 needs five, giving 0 to 2500000.
std::vector<int64_t> RoundTicks(int64_t lo, int64_t hi, const DisplayUnit& unit, int maxTicks) {
    std::vector<int64_t> ticks;
    if (hi < lo || maxTicks < 1) return ticks;
    // The smallest step the unit shows.
    int64_t finest = unit.divisor;
    for (int i = 0; i < unit.decimals && finest % 10 == 0; ++i) finest /= 10;
    constexpr int64_t kMultiples[] = {1, 2, 5};
    // The upper bound keeps both power * 5 and the next power * 10 inside int64_t.
    for (int64_t power = finest; power > 0 && power <= INT64_MAX / 10; power *= 10) {
        for (const int64_t m : kMultiples) {
            const int64_t step = power * m;
            const int64_t first = FloorDiv(lo, step);
            const int64_t last = CeilDiv(hi, step);
            // last - first counts intervals, and the ticks are one more than that, hence the limit
            // of maxTicks + 1 values.
            if (last - first > maxTicks) continue;
            for (int64_t k = first; k <= last; ++k) ticks.push_back(k * step);
            return ticks;
        }
    }
    // Reached when no step is wide enough: the plain ends of the range stand in for round values.
    ticks.push_back(lo);
    if (hi != lo) ticks.push_back(hi);
    return ticks;
}

}  // namespace camsched_tools
