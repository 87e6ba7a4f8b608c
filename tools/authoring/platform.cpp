#include "platform.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "suggest.h"
#include "tag_units.h"

namespace camsched_tools {
namespace {

std::string Trimmed(std::string_view s) {
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string_view::npos) return std::string();
    return std::string(s.substr(a, s.find_last_not_of(" \t\r") - a + 1));
}

bool Number(const std::string& word, int64_t* out) {
    if (word.empty() || word.find_first_not_of("0123456789") != std::string::npos || word.size() > 18) return false;
    *out = std::strtoll(word.c_str(), nullptr, 10);
    return true;
}

// The unit the configuration writes a section's values in.
std::string UnitOf(const std::string& section) {
    const std::vector<std::string>& domains = FrequencyDomains();
    if (std::find(domains.begin(), domains.end(), section) != domains.end()) return DomainUnit(section);
    return KindOfTag(section).unit;
}

std::vector<std::string> SectionNames() {
    std::vector<std::string> names = FrequencyDomains();
    for (const std::string& tag : TagNames())
        if (!FrequencyDomainOf(tag).empty()) names.push_back(tag);
    return names;
}

}  // namespace

const Offer* Platform::OfferFor(const std::string& tagName) const {
    auto own = sections.find(tagName);
    if (own != sections.end()) return &own->second;
    const std::string domain = FrequencyDomainOf(tagName);
    auto of = domain.empty() ? sections.end() : sections.find(domain);
    return of == sections.end() ? nullptr : &of->second;
}

bool ParsePlatform(std::string_view text, const std::string& file, Platform* out, std::string* why) {
    *out = Platform();
    Offer* current = nullptr;
    bool range = false;
    int lineNumber = 0;
    const auto fail = [&](int line, const std::string& what) {
        *why = file + ":" + std::to_string(line) + ": " + what;
        return false;
    };
    const auto finish = [&](Offer* o) {
        if (!o) return true;
        if (o->unit.empty()) return fail(o->line, "[" + o->section + "] gives no unit");
        if (!range && o->steps.empty()) return fail(o->line, "[" + o->section + "] gives neither steps nor a range");
        if (!range) {
            std::sort(o->steps.begin(), o->steps.end());
            o->steps.erase(std::unique(o->steps.begin(), o->steps.end()), o->steps.end());
            o->lowest = o->steps.front();
            o->highest = o->steps.back();
        }
        return true;
    };
    for (size_t at = 0; at <= text.size();) {
        const size_t nl = text.find('\n', at);
        const std::string_view raw = text.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at);
        at = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        ++lineNumber;
        std::string line = Trimmed(raw.substr(0, raw.find('#')));
        if (line.empty()) continue;
        if (line.front() == '[') {
            if (line.back() != ']') return fail(lineNumber, "a section is written [NAME]");
            if (!finish(current)) return false;
            const std::string name = Trimmed(line.substr(1, line.size() - 2));
            const std::vector<std::string> names = SectionNames();
            if (std::find(names.begin(), names.end(), name) == names.end()) {
                const std::string near = Nearest(name, names);
                return fail(lineNumber, "unknown section [" + name +
                                            "]: a frequency domain (cpu-L, cpu-M, cpu-B, "
                                            "cpu-T, cpu-P, gpu, ddr) or the name of a frequency tag" +
                                            (near.empty() ? std::string() : " (did you mean [" + near + "]?)"));
            }
            if (out->sections.count(name)) return fail(lineNumber, "[" + name + "] is given twice");
            current = &out->sections[name];
            current->section = name;
            current->line = lineNumber;
            range = false;
            continue;
        }
        const size_t eq = line.find('=');
        if (eq == std::string::npos) return fail(lineNumber, "expected KEY = VALUE or [SECTION]");
        const std::string key = Trimmed(line.substr(0, eq));
        const std::string value = Trimmed(line.substr(eq + 1));
        if (!current) return fail(lineNumber, "'" + key + "' before the first [SECTION]");
        std::vector<int64_t> numbers;
        for (size_t i = 0; i < value.size();) {
            const size_t b = value.find_first_not_of(" \t", i);
            if (b == std::string::npos) break;
            const size_t e = value.find_first_of(" \t", b);
            const std::string word = value.substr(b, e == std::string::npos ? std::string::npos : e - b);
            int64_t n = 0;
            if (key != "unit" && !Number(word, &n))
                return fail(lineNumber, "'" + word + "' is not a whole number of 0 or more");
            numbers.push_back(n);
            i = e == std::string::npos ? value.size() : e;
        }
        if (key == "unit") {
            const std::string expected = UnitOf(current->section);
            if (value != expected)
                return fail(lineNumber, "unit '" + value + "': the configuration writes [" + current->section +
                                            "] in " + (expected.empty() ? std::string("plain numbers") : expected));
            current->unit = value;
        } else if (key == "steps") {
            if (range) return fail(lineNumber, "[" + current->section + "] gives both steps and a range");
            if (numbers.empty()) return fail(lineNumber, "steps without values");
            current->steps.insert(current->steps.end(), numbers.begin(), numbers.end());
        } else if (key == "range") {
            if (!current->steps.empty() || range)
                return fail(lineNumber, "[" + current->section + "] gives a range beside other values");
            if (numbers.size() != 2 || numbers[0] > numbers[1])
                return fail(lineNumber, "a range is two numbers, the lowest first");
            current->lowest = numbers[0];
            current->highest = numbers[1];
            range = true;
        } else {
            return fail(lineNumber, "unknown key '" + key + "' (unit, steps or range)");
        }
    }
    if (!finish(current)) return false;
    if (out->sections.empty()) return fail(lineNumber, "no [SECTION] in the file");
    return true;
}

std::string WritePlatform(const Platform& platform, const std::vector<std::string>& comments) {
    std::string s;
    for (const std::string& c : comments) s += "# " + c + "\n";
    for (const std::string& domain : FrequencyDomains()) {
        const auto it = platform.sections.find(domain);
        if (it == platform.sections.end()) continue;
        const Offer& o = it->second;
        s += "\n[" + domain + "]\nunit = " + o.unit + "\n";
        if (o.steps.empty()) {
            s += "range = " + std::to_string(o.lowest) + " " + std::to_string(o.highest) + "\n";
            continue;
        }
        s += "steps =";
        for (int64_t v : o.steps) s += " " + std::to_string(v);
        s += "\n";
    }
    return s;
}

}  // namespace camsched_tools
