// The scene index of the configuration, rebuilt with every load so that the
// request path does not pay for the size of the file, and the name match it
// stands for.
#ifndef CAMSCHED_SCHEDVELOPARAMINDEX_H
#define CAMSCHED_SCHEDVELOPARAMINDEX_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ZrVeloSched {

// The words that make application scene names of one family.
constexpr char kVantoa[] = "vantoa";
constexpr char kPelmira[] = "pelmira";

// Whether an entry named `entry` answers a request for `requested`: the same
// name, or two names that both hold "vantoa", or both "pelmira", wherever
// the word stands (case-sensitive).
bool SceneNamesMatch(const std::string& entry, const std::string& requested);
// Whether a name holds either word, so that it matches names other than itself.
bool InSceneFamily(const std::string& name);

struct xmlInputInfo;
struct xmlOutputInfo;

// For a requested scene name, exactly the parameter tree's entries whose name
// matches it, in tree order. Application scenes of a family ("vantoa",
// "pelmira") match each other wherever the word stands, so a key search
// cannot find them; the families are kept as lists instead, with a third
// list, of the names holding either word, for a request holding both.
// Pointers into the tree: rebuild after every change of it.
class schedVeloParamIndex {
public:
    using Tree = std::map<xmlInputInfo, xmlOutputInfo>;
    using Entry = std::pair<const xmlInputInfo, xmlOutputInfo>;

    class Span {
    public:
        Span() = default;
        Span(const Entry* const* first, const Entry* const* last) : m_first(first), m_last(last) {}
        const Entry* const* begin() const { return m_first; }
        const Entry* const* end() const { return m_last; }
        size_t size() const { return static_cast<size_t>(m_last - m_first); }
        bool empty() const { return m_first == m_last; }

    private:
        const Entry* const* m_first = nullptr;
        const Entry* const* m_last = nullptr;
    };

    void Build(const Tree& tree);
    void Clear();
    Span Matches(const std::string& requested) const;

private:
    static Span Of(const std::vector<const Entry*>& entries) {
        return Span(entries.data(), entries.data() + entries.size());
    }

    // Entries of names without either word; one name's entries are adjacent.
    std::vector<const Entry*> m_plain;
    std::unordered_map<std::string_view, std::pair<size_t, size_t>> m_plainRuns;  // name -> [first, last)
    std::vector<const Entry*> m_vantoa;
    std::vector<const Entry*> m_pelmira;
    std::vector<const Entry*> m_eitherFamily;
};

}  // namespace ZrVeloSched

#endif  // CAMSCHED_SCHEDVELOPARAMINDEX_H
