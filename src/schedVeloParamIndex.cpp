/*
 * Files the tree's entries into lists by scene name once, so that a lookup only picks a list or a
 * slice of one. Build and Matches apply the same two word tests, which is why a request lands
 * where its entries were filed. The lists and name keys point into the tree, which must stay
 * unchanged while they are used.
 */
#include "schedVeloParamIndex.h"

#include "schedVeloParam.h"

namespace ZrVeloSched {
namespace {

bool Contains(const std::string& name, const char* word) { return name.find(word) != std::string::npos; }

}  // namespace

bool SceneNamesMatch(const std::string& entry, const std::string& requested) {
    if (entry == requested) return true;
    for (const char* word : {kVantoa, kPelmira}) {
        if (Contains(entry, word) && Contains(requested, word)) return true;
    }
    return false;
}

bool InSceneFamily(const std::string& name) { return Contains(name, kVantoa) || Contains(name, kPelmira); }

void schedVeloParamIndex::Build(const Tree& tree) {
    Clear();
    m_plain.reserve(tree.size());
    auto run = m_plainRuns.end();
    for (const Entry& entry : tree) {
        const std::string& name = entry.first.sceneName;
        const bool vantoa = Contains(name, kVantoa);
        const bool pelmira = Contains(name, kPelmira);
        // A name with both words joins both lists, but m_eitherFamily only once, so no lookup
        // returns it twice.
        if (vantoa) m_vantoa.push_back(&entry);
        if (pelmira) m_pelmira.push_back(&entry);
        if (vantoa || pelmira) {
            m_eitherFamily.push_back(&entry);
            continue;
        }
        // The tree orders by name first, so a name's entries come one after another.
        if (run == m_plainRuns.end() || run->first != name) {
            // Starts as an empty range, widened below per entry: two entries of "a", then one of
            // "b", give [0,2) and [2,3).
            run = m_plainRuns.emplace(std::string_view(name), std::make_pair(m_plain.size(), m_plain.size())).first;
        }
        m_plain.push_back(&entry);
        run->second.second = m_plain.size();
    }
}

void schedVeloParamIndex::Clear() {
    // Swapped out rather than cleared, so a smaller file does not keep the capacity of a larger one.
    *this = schedVeloParamIndex();
}

schedVeloParamIndex::Span schedVeloParamIndex::Matches(const std::string& requested) const {
    const bool vantoa = Contains(requested, kVantoa);
    const bool pelmira = Contains(requested, kPelmira);
    // Tested first, or a request with both words would miss the entries holding only "pelmira".
    if (vantoa && pelmira) return Of(m_eitherFamily);
    if (vantoa) return Of(m_vantoa);
    if (pelmira) return Of(m_pelmira);
    const auto run = m_plainRuns.find(std::string_view(requested));
    if (run == m_plainRuns.end()) return Span();
    return Span(m_plain.data() + run->second.first, m_plain.data() + run->second.second);
}

}  // namespace ZrVeloSched
