/*
 * Turns the words a user gives for tags, levels and scenes into the ids, numbers and names the
 * views filter by. The three parsers share one pattern: they add to the caller's list, and at the
 * first word they do not know they write a message to why and return false, leaving what was added
 * before in place. For tags and scenes the message ends with the nearest known name, when there is
 * one.
 */
#include "view_filters.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "resolve.h"
#include "scene_names.h"
#include "schedVeloLimits.h"
#include "schedVeloVocabulary.h"
#include "suggest.h"
#include "tag_units.h"

namespace camsched_tools {
namespace {

// Accepts digits alone, because strtol by itself would also take leading blanks and a sign. out is
// written only on success.
bool Whole(const std::string& text, long lo, long hi, long* out) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    // strtol reports a number too large for long through errno and does not clear an old value, so
    // it is reset first.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (errno || *end || v < lo || v > hi) return false;
    *out = v;
    return true;
}

// Empty parts are kept: "0,,3" gives "0", "" and "3", and text without the separator gives one
// part. ParseLevels relies on this to refuse a stray comma, since Whole rejects an empty string.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t from = 0;
    for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, from)) {
        parts.push_back(text.substr(from, at - from));
        from = at + 1;
    }
    parts.push_back(text.substr(from));
    return parts;
}

std::string Hint(const std::string& near) { return near.empty() ? std::string() : " (did you mean " + near + "?)"; }

}  // namespace

bool ParseTags(const std::vector<std::string>& given, std::vector<int32_t>* ids, std::string* why) {
    std::vector<std::string> candidates;
    for (const auto& kv : ZrVeloSched::tagIdMap) {
        candidates.push_back(kv.first);
        candidates.push_back(ShortTagName(kv.first));
    }
    for (const std::string& g : given) {
        int32_t id = 0;
        bool found = false;
        // Names are tried before numbers, in the long and the short form, and must match exactly,
        // case included.
        for (const auto& kv : ZrVeloSched::tagIdMap) {
            if (g == kv.first || g == ShortTagName(kv.first)) {
                id = kv.second;
                found = true;
                break;
            }
        }
        long number = 0;
        // The INT32_MAX bound makes the cast lossless, and the lookup refuses a number that is no
        // id of the vocabulary.
        if (!found && Whole(g, 0, INT32_MAX, &number) && ZrVeloSched::FindTagName(static_cast<int32_t>(number))) {
            id = static_cast<int32_t>(number);
            found = true;
        }
        if (!found) {
            *why = "unknown tag '" + g + "'" + Hint(Nearest(g, candidates));
            return false;
        }
        // Compared by id, so the long name, the short name and the number of one tag add a single
        // column.
        if (std::find(ids->begin(), ids->end(), id) == ids->end()) ids->push_back(id);
    }
    return true;
}

bool ParseLevels(const std::vector<std::string>& given, std::vector<int>* levels, std::string* why) {
    const long top = ZrVeloSched::kMaxThermalLevel;
    for (const std::string& g : given) {
        for (const std::string& part : Split(g, ',')) {
            // "2-5" splits into two numbers and "3" into one. "-3" has an empty first part and
            // "1-2-3" has three parts, so both are refused.
            const std::vector<std::string> range = Split(part, '-');
            long lo = 0, hi = 0;
            const bool ok = range.size() == 1   ? Whole(range[0], 0, top, &lo) && (hi = lo, true)
                            : range.size() == 2 ? Whole(range[0], 0, top, &lo) && Whole(range[1], 0, top, &hi)
                                                : false;
            // A range that runs backwards, such as "5-2", is refused rather than turned round.
            if (!ok || hi < lo) {
                *why = "unknown level '" + part + "': levels are 0 to " + std::to_string(top) +
                       ", one (3), a range (2-5) or a list (0,3)";
                return false;
            }
            for (long l = lo; l <= hi; ++l) levels->push_back(static_cast<int>(l));
        }
    }
    // unique removes only neighbouring equals, so the sort has to come first: "5,2-3,3" becomes 2,
    // 3, 5.
    std::sort(levels->begin(), levels->end());
    levels->erase(std::unique(levels->begin(), levels->end()), levels->end());
    return true;
}

bool ParseScenes(const std::vector<std::string>& given, const std::vector<std::string>& rows,
                 std::vector<std::string>* scenes, std::string* why) {
    for (const std::string& g : given) {
        const bool known = std::find(rows.begin(), rows.end(), g) != rows.end() || IsRequestedName(g);
        if (!known) {
            // The candidates for a hint are the file's own rows and the configured names together,
            // since either would have been accepted.
            std::vector<std::string> candidates = rows;
            const std::vector<std::string>& configured = ConfiguredSceneNames();
            candidates.insert(candidates.end(), configured.begin(), configured.end());
            *why = "unknown scene '" + g + "': neither a scene of the file nor one a camera asks for" +
                   Hint(Nearest(g, candidates));
            return false;
        }
        if (std::find(scenes->begin(), scenes->end(), g) == scenes->end()) scenes->push_back(g);
    }
    return true;
}

// Draws on the library's scene names alone and needs no snapshot, unlike the hint in ParseScenes.
std::string SceneHint(const std::string& given) {
    size_t count = 0;
    const SceneName* all = SceneNames(&count);
    std::vector<std::string> names;
    for (size_t i = 0; i < count; ++i) names.emplace_back(all[i].name);
    return Hint(Nearest(given, names));
}

}  // namespace camsched_tools
