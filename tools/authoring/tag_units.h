// What a configuration tag's value measures and how a person reads it. The
// library sends values unchanged; the toolkit reads the tag names the way the
// example configuration writes them (CPU frequencies in kHz, GPU and DDR in
// MHz) so that every table, picture and report shows one unit per tag.
#ifndef CAMSCHED_TOOLS_TAG_UNITS_H
#define CAMSCHED_TOOLS_TAG_UNITS_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace camsched_tools {

// What a value counts.
enum class Quantity {
    kKiloHertz,     // a CPU frequency as cpufreq writes it
    kMegaHertz,     // a GPU or DDR frequency
    kPercent,       // a load or migration threshold
    kMilliseconds,  // a time
    kPlain,         // a tunable shown as written
};

// The resource a tag asks for, as the views group tags.
enum class Resource {
    kCpu,        // a cluster's frequency floor, ceiling or current value
    kGpu,        // the GPU's frequency or power level
    kDdr,        // the DDR frequency and the bandwidth it is voted with
    kScheduler,  // governor and scheduler tunables
};

struct TagKind {
    Quantity quantity;
    Resource resource;
    const char* unit;  // as the configuration writes it: "kHz", "MHz", "%", "ms" or ""
};

// The kind of the tag named tagName (a vocabulary name such as
// "VELO_TAG_B_CPU_MAX"); a name the table does not know is a plain tunable.
TagKind KindOfTag(const std::string& tagName);

// The frequency domain a tag's value is a step of, as a platform
// description names it: "cpu-L", "cpu-M", "cpu-B", "cpu-T", "cpu-P" (the
// cluster letter the tag names write), "gpu" or "ddr"; empty for a tag
// that is no frequency of one (a threshold, a power level, a bandwidth).
std::string FrequencyDomainOf(const std::string& tagName);

// Every domain FrequencyDomainOf can name.
const std::vector<std::string>& FrequencyDomains();

// The unit the configuration writes the values of a domain's tags in.
std::string DomainUnit(const std::string& domain);

// Short name of a resource for headings: "CPU", "GPU", "DDR", "scheduler".
const char* ResourceName(Resource resource);

// A tag name without the prefix every name of the vocabulary shares, for
// columns and one-line reports: "B_CPU_MAX" for "VELO_TAG_B_CPU_MAX". A name
// without that prefix is returned as it is.
std::string ShortTagName(const std::string& tagName);

// A unit to show values of one quantity in: value / divisor, with at most
// `decimals` digits after the point.
struct DisplayUnit {
    const char* name;  // "GHz", "MHz", "%", "ms" or ""
    int64_t divisor;
    int decimals;
};

// The unit for a set of values of quantity whose largest magnitude is
// largest: kHz from 1 GHz on as GHz and below it as MHz; the others as written.
DisplayUnit DisplayUnitFor(Quantity quantity, int64_t largest);

// The unit a column of tagName's values reads in, for the largest magnitude among them.
DisplayUnit ColumnUnitOf(const std::string& tagName, int64_t largest);

// value in unit, without the unit's name: trailing zeros after the point
// dropped, so 2131200 kHz in GHz is "2.13" and 300000 kHz in MHz is "300".
std::string FormatIn(const DisplayUnit& unit, int64_t value);

// The digits after the point FormatIn shows for value.
int DecimalsShown(const DisplayUnit& unit, int64_t value);

// FormatIn with exactly `decimals` digits after the point (zeros added), so
// that the values of a column line up: 300000 kHz in GHz with 2 is "0.30".
std::string FormatFixed(const DisplayUnit& unit, int64_t value, int decimals);

// One value of tagName with its unit, as a person reads it: "2.13 GHz",
// "787.2 MHz", "350 MHz", "85 %", "3".
std::string FormatTagValue(const std::string& tagName, int64_t value);

// A before and an after of tagName in one unit (the larger one's) and at one
// number of decimals, for a change: "2.13 GHz" and "1.80 GHz".
std::pair<std::string, std::string> FormatTagPair(const std::string& tagName, int64_t before, int64_t after);

// Round values (1, 2 or 5 times a power of ten of unit) from the first at
// or below lo to the first at or above hi, at most maxTicks + 1 of them, in
// the tag's own (written) units. Empty for hi < lo or maxTicks < 1.
std::vector<int64_t> RoundTicks(int64_t lo, int64_t hi, const DisplayUnit& unit, int maxTicks);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_TAG_UNITS_H
