/*
 * Finds the vocabulary name a misspelt one most likely meant, and builds the vocabularies to
 * search. Nearest passes the candidates through Close, which compares upper-case copies by edit
 * distance against a limit set by length, and keeps the least distant. UniqueNearest starts from
 * that answer and gives it up when another candidate ties. The vocabularies are built on first use
 * and then shared by reference.
 */
#include "suggest.h"

#include <algorithm>
#include <cctype>

#include "schedVelo.h"
#include "schedVeloConfigFile.h"
#include "schedVeloVocabulary.h"

namespace camsched_tools {

size_t EditDistance(const std::string& a, const std::string& b) {
    // Optimal string alignment: a swapped pair of letters is one slip.
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    // Row and column 0 stand for an empty prefix: i deletions empty a, j insertions build b.
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            // "AB" to "BA" costs 2 by replacing, but d[0][0] + 1 = 1 as a swap. A swapped pair is
            // not edited again, so "CA" to "ABC" stays 3.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

namespace {

std::string Upper(const std::string& s) {
    std::string u = s;
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

size_t Allowed(const std::string& name) { return name.size() <= 4 ? 1 : name.size() <= 12 ? 2 : 3; }

}  // namespace

// Not symmetric: the limit comes from the length of b, so the vocabulary name must be passed
// second.
bool Close(const std::string& a, const std::string& b) {
    if (a == b) return false;
    if (Upper(a) == Upper(b)) return true;
    return EditDistance(Upper(a), Upper(b)) <= Allowed(b);
}

std::string Nearest(const std::string& name, const std::vector<std::string>& candidates) {
    // A name of the vocabulary needs no suggestion.
    if (std::find(candidates.begin(), candidates.end(), name) != candidates.end()) return std::string();
    std::string best;
    size_t bestDistance = SIZE_MAX;
    for (const std::string& c : candidates) {
        if (!Close(name, c)) continue;
        const size_t d = Upper(name) == Upper(c) ? 0 : EditDistance(Upper(name), Upper(c));
        // The strict comparison keeps the earliest candidate on a tie, so the order of the list
        // decides.
        if (d < bestDistance) {
            bestDistance = d;
            best = c;
        }
    }
    return best;
}

std::string UniqueNearest(const std::string& name, const std::vector<std::string>& candidates) {
    std::string best = Nearest(name, candidates);
    if (best.empty()) return best;
    const auto distance = [&](const std::string& c) {
        return Upper(name) == Upper(c) ? 0 : EditDistance(Upper(name), Upper(c));
    };
    const size_t d = distance(best);
    // Skipping names equal to best keeps a duplicate entry from counting as a tie. Two candidates
    // that differ from name only by case both score 0, and the result is empty.
    for (const std::string& c : candidates)
        if (c != best && Close(name, c) && distance(c) == d) return std::string();
    return best;
}

const std::vector<std::string>& TagNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        v.reserve(ZrVeloSched::tagIdMap.size());
        for (const auto& kv : ZrVeloSched::tagIdMap) v.push_back(kv.first);
        return v;
    }();
    return names;
}

const std::vector<std::string>& ConfiguredSceneNames() {
    static const std::vector<std::string> names = [] {
        // Pairs with the value first, so the sort orders scenes by value, whatever order the map
        // gives.
        std::vector<std::pair<int, std::string>> byValue;
        for (const auto& kv : ZrVeloSched::sceneNameMap)
            if (!ZrVeloSched::IsBasicScene(kv.first) && kv.first != VELO_MODE_COUNT)
                byValue.emplace_back(kv.first, kv.second);
        std::sort(byValue.begin(), byValue.end());
        std::vector<std::string> v;
        v.reserve(byValue.size());
        for (const auto& p : byValue) v.push_back(p.second);
        return v;
    }();
    return names;
}

const std::vector<std::string>& ElementNames() {
    static const std::vector<std::string> names = {ZrVeloSched::kElementScene, ZrVeloSched::kElementThermal,
                                                   ZrVeloSched::kElementTemperature, ZrVeloSched::kElementUseSwitch,
                                                   ZrVeloSched::kElementDuration};
    return names;
}

}  // namespace camsched_tools
