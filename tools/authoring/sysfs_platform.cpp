/*
 * Turns the cpufreq and devfreq folders under a root into the sections of a Platform, one for each
 * frequency domain. PlatformFromSysfs first reads each policy into a Policy, sorts them by first
 * CPU and only then names their clusters, since the default letters depend on how many there are;
 * the devfreq devices follow. The mappings filled by AddClusterMapping and AddDevfreqMapping take
 * precedence over the defaults, and two sources for one domain are an error.
 */
#include "sysfs_platform.h"

#include <sys/stat.h>
#include <algorithm>
#include <cstdlib>

#include "file_io.h"
#include "tag_units.h"

namespace camsched_tools {
namespace {

// Appended directly to root, hence the leading slash.
constexpr char kCpufreq[] = "/devices/system/cpu/cpufreq";
constexpr char kDevfreq[] = "/class/devfreq";
constexpr char kPolicy[] = "policy";
constexpr char kCpuDomain[] = "cpu-";

// The default letters of n clusters, by their first CPU.
const std::vector<std::string>& DefaultLetters(size_t n) {
    // Indexed by the number of clusters: two give L and B. More than four get the empty list,
    // which makes the caller ask for explicit letters.
    static const std::vector<std::vector<std::string>> letters = {
        {}, {"L"}, {"L", "B"}, {"L", "M", "B"}, {"L", "M", "B", "T"}};
    static const std::vector<std::string> none;
    return n < letters.size() ? letters[n] : none;
}

// stat follows symbolic links, so a link to a folder counts as one. A path that cannot be examined
// counts as absent.
bool IsFolder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A file of whole numbers separated by blanks.
bool ReadNumbers(const std::string& path, std::vector<int64_t>* out, std::string* why) {
    Secret data;
    if (!ReadInput(path, InputKind::DeviceFile, &data, why)) return false;
    // Cleared only after a successful read. A blank file then returns true with an empty list, so
    // callers must check for that before taking front().
    out->clear();
    const std::string_view t = data.text();
    for (size_t i = 0; i < t.size();) {
        while (i < t.size() && (t[i] == ' ' || t[i] == '\t' || t[i] == '\n' || t[i] == '\r')) ++i;
        // Reached after trailing blanks, such as the final newline, which would otherwise be
        // reported as a bad number.
        if (i >= t.size()) break;
        const size_t b = i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
        // cpuinfo lists of CPUs may use ranges ("0-3"): the first is enough.
        if (i == b || i - b > 18) {
            *why =
                path + ": '" + std::string(t.substr(b, std::min<size_t>(16, t.size() - b))) + "' is not a whole number";
            return false;
        }
        // The limit of 18 digits checked above always fits in int64_t, so the conversion cannot
        // overflow.
        out->push_back(std::strtoll(std::string(t.substr(b, i - b)).c_str(), nullptr, 10));
        // Steps over the rest of a range: "0-3 6" yields 0 and 6. Another character straight after
        // the digits, as in "12,13", fails on the next turn of the outer loop.
        while (i < t.size() && t[i] == '-') {
            ++i;
            while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
        }
    }
    return true;
}

// Cuts at the first '=', so "a=b=c" gives "a" and "b=c". An empty name or value is refused, and
// the outputs are then left alone.
bool Split(const std::string& text, std::string* name, std::string* value) {
    const size_t eq = text.find('=');
    if (eq == std::string::npos || eq == 0 || eq + 1 == text.size()) return false;
    *name = text.substr(0, eq);
    *value = text.substr(eq + 1);
    return true;
}

std::string Join(const std::string& folder, const std::string& name) {
    std::string path = folder;
    path += '/';
    path += name;
    return path;
}

// What is gathered about one policy folder before its cluster is known. firstCpu sets the order,
// cpus is text for the notes, and offer gets its section name last.
struct Policy {
    std::string name;
    int64_t firstCpu = 0;
    std::string cpus;
    Offer offer;
};

}  // namespace

bool AddClusterMapping(const std::string& text, SysfsMapping* mapping, std::string* why) {
    std::string name, letter;
    // The length test must stay beside find, which alone would accept "LM" as a substring.
    if (!Split(text, &name, &letter) || letter.size() != 1 || std::string("LMBTP").find(letter) == std::string::npos) {
        *why = "--cluster needs POLICY=LETTER (a letter of L, M, B, T, P), not '" + text + "'";
        return false;
    }
    // A later mapping for the same policy replaces the earlier one. Whether the policy exists is
    // checked in PlatformFromSysfs.
    mapping->clusters[name] = letter;
    return true;
}

bool AddDevfreqMapping(const std::string& text, SysfsMapping* mapping, std::string* why) {
    std::string name, domain;
    if (!Split(text, &name, &domain) || (domain != "gpu" && domain != "ddr" && domain != "none")) {
        *why = "--devfreq needs NAME=gpu, NAME=ddr or NAME=none, not '" + text + "'";
        return false;
    }
    // "none" is stored like a domain, so that it overrides the guess from the device name and the
    // device is passed over.
    mapping->devfreq[name] = domain;
    return true;
}

bool PlatformFromSysfs(const std::string& root, const SysfsMapping& mapping, Platform* out,
                       std::vector<std::string>* notes, std::string* why) {
    *out = Platform();
    // Both outputs are reset first and filled step by step, so after a failure they may hold part
    // of the result. Use them only when true is returned.
    notes->clear();
    const std::string cpufreq = root + kCpufreq;
    std::vector<std::string> names;
    if (!IsFolder(cpufreq) || !ListFolder(cpufreq, &names, why)) {
        *why = root + " holds no cpufreq policies (" + root + kCpufreq + "/policyN): not a copy of a device's /sys";
        return false;
    }
    std::vector<Policy> policies;
    for (const std::string& n : names) {
        // sizeof counts the terminating zero; without the - 1 the comparison would cover one
        // character too many.
        if (n.compare(0, sizeof kPolicy - 1, kPolicy) != 0) continue;
        const std::string dir = Join(cpufreq, n);
        Policy p;
        p.name = n;
        std::vector<int64_t> cpus;
        // related_cpus is preferred because it also names CPUs that are offline, while
        // affected_cpus lists the online ones.
        const std::string related = Join(dir, IsFile(Join(dir, "related_cpus")) ? "related_cpus" : "affected_cpus");
        if (!ReadNumbers(related, &cpus, why)) return false;
        if (cpus.empty()) {
            *why = related + " names no CPU";
            return false;
        }
        p.firstCpu = cpus.front();
        for (int64_t c : cpus) p.cpus += (p.cpus.empty() ? "" : " ") + std::to_string(c);
        // The cluster letter is not known yet, so all CPU policies take the unit of cpu-L.
        p.offer.unit = DomainUnit("cpu-L");
        if (IsFile(dir + "/scaling_available_frequencies")) {
            if (!ReadNumbers(dir + "/scaling_available_frequencies", &p.offer.steps, why)) return false;
            // Sorted before unique, which drops only neighbouring duplicates. front() and back()
            // then give the lowest and highest step.
            std::sort(p.offer.steps.begin(), p.offer.steps.end());
            p.offer.steps.erase(std::unique(p.offer.steps.begin(), p.offer.steps.end()), p.offer.steps.end());
        }
        if (!p.offer.steps.empty()) {
            p.offer.lowest = p.offer.steps.front();
            p.offer.highest = p.offer.steps.back();
        } else {
            // Without a list of steps, or with an empty one, the offer is a range: steps stays
            // empty and only lowest and highest are set.
            std::vector<int64_t> lo, hi;
            if (!ReadNumbers(dir + "/cpuinfo_min_freq", &lo, why) || !ReadNumbers(dir + "/cpuinfo_max_freq", &hi, why))
                return false;
            if (lo.size() != 1 || hi.size() != 1 || lo[0] > hi[0]) {
                *why = dir + ": cpuinfo_min_freq and cpuinfo_max_freq do not give a range";
                return false;
            }
            p.offer.lowest = lo[0];
            p.offer.highest = hi[0];
        }
        policies.push_back(std::move(p));
    }
    if (policies.empty()) {
        *why = root + " holds no cpufreq policies (" + root + kCpufreq + "/policyN): not a copy of a device's /sys";
        return false;
    }
    // Ordered by number because names sort as text, where policy10 comes before policy4.
    std::sort(policies.begin(), policies.end(),
              [](const Policy& a, const Policy& b) { return a.firstCpu < b.firstCpu; });
    for (const auto& m : mapping.clusters)
        if (std::none_of(policies.begin(), policies.end(), [&](const Policy& p) { return p.name == m.first; })) {
            *why = "--cluster " + m.first + "=" + m.second + ": " + cpufreq + " has no " + m.first;
            return false;
        }
    // The defaults go by position among all policies, mapped or not. With policy0 and policy4 and
    // only policy0=B given, policy4 still defaults to B, and the clash is reported below.
    const std::vector<std::string>& letters = DefaultLetters(policies.size());
    for (size_t i = 0; i < policies.size(); ++i) {
        const auto given = mapping.clusters.find(policies[i].name);
        if (given == mapping.clusters.end() && i >= letters.size()) {
            *why = std::to_string(policies.size()) + " cpufreq policies: give each its cluster with --cluster " +
                   policies[i].name + "=LETTER";
            return false;
        }
        const std::string domain =
            std::string(kCpuDomain) + (given != mapping.clusters.end() ? given->second : letters[i]);
        if (out->sections.count(domain)) {
            *why = "two cpufreq policies are " + domain + ": give one another letter with --cluster";
            return false;
        }
        policies[i].offer.section = domain;
        out->sections[domain] = policies[i].offer;
        notes->push_back(domain + ": " + policies[i].name + " (CPUs " + policies[i].cpus + ")");
    }

    const std::string devfreq = root + kDevfreq;
    std::vector<std::string> devices;
    // A missing devfreq folder is no error; the platform then has CPU sections only.
    if (IsFolder(devfreq) && !ListFolder(devfreq, &devices, why)) return false;
    for (const std::string& d : devices) {
        std::string domain;
        const auto given = mapping.devfreq.find(d);
        if (given != mapping.devfreq.end())
            domain = given->second;
        else if (d.find("gpu") != std::string::npos || d.find("kgsl") != std::string::npos)
            domain = "gpu";
        else if (d.find("ddr") != std::string::npos || d.find("dmc") != std::string::npos)
            domain = "ddr";
        const std::string file = Join(Join(devfreq, d), "available_frequencies");
        if (domain.empty() || domain == "none" || !IsFile(file)) continue;
        if (out->sections.count(domain)) {
            *why = "two devfreq devices are the " + domain + ": choose with --devfreq NAME=none";
            return false;
        }
        std::vector<int64_t> hz;
        if (!ReadNumbers(file, &hz, why)) return false;
        // An empty list adds no section, and leaving here keeps front() and back() below valid.
        if (hz.empty()) continue;
        Offer o;
        o.section = domain;
        o.unit = DomainUnit(domain);
        // devfreq counts in Hz, the configuration in MHz.
        for (int64_t v : hz) o.steps.push_back((v + 500000) / 1000000);
        // The added 500000 rounds to the nearest MHz: 266666666 Hz becomes 267. Two frequencies
        // may meet after rounding, as 299600000 and 300200000 do at 300, so duplicates are removed
        // here and not in Hz.
        std::sort(o.steps.begin(), o.steps.end());
        o.steps.erase(std::unique(o.steps.begin(), o.steps.end()), o.steps.end());
        o.lowest = o.steps.front();
        o.highest = o.steps.back();
        out->sections[domain] = o;
        std::string note = domain;
        note += ": devfreq ";
        note += d;
        notes->push_back(note);
    }
    return true;
}

}  // namespace camsched_tools
