/*
 * Turns findings into changed text and shows what changed. ApplyFixes picks the fixes that do not
 * collide, then copies the text once with their edits in place. UnifiedDiff works apart from it:
 * it splits two texts into line views, pairs equal lines through Common, takes the gaps between
 * pairs as changes and prints them as hunks. The views point into the caller's texts, which must
 * live until the diff is built.
 */
#include "fixes.h"

#include <algorithm>

namespace camsched_tools {
namespace {

// Each line keeps its newline, so a last line without one differs from the same words with one. An
// empty text gives no lines.
std::vector<std::string_view> SplitLines(std::string_view t) {
    std::vector<std::string_view> lines;
    size_t b = 0;
    while (b < t.size()) {
        const size_t nl = t.find('\n', b);
        const size_t e = nl == std::string_view::npos ? t.size() : nl + 1;
        lines.push_back(t.substr(b, e - b));
        b = e;
    }
    return lines;
}

// The longest common subsequence of two line lists, as pairs of indices;
// fixes change few lines, so the lists are cut to what differs first.
std::vector<std::pair<size_t, size_t>> Common(const std::vector<std::string_view>& a,
                                              const std::vector<std::string_view>& b) {
    size_t head = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
    // The tail may not reach into the head, or a line would be paired twice: with two equal lines
    // against three, head takes 2 and tail stays 0.
    size_t tail = 0;
    while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) ++tail;
    size_t n = a.size() - head - tail, m = b.size() - head - tail;
    // Past this the middle is shown as removed and added whole.
    constexpr size_t kMostCells = size_t{1} << 22;
    // Dividing keeps the product from overflowing: 2048 by 2048 lines are still compared, 2049 by
    // 2049 are not.
    if (n > 0 && m > kMostCells / n) n = m = 0;
    // len[i][j] is the common length of the two middles from i and j on, filled from the end so
    // that the walk below can go forwards.
    std::vector<std::vector<unsigned>> len(n + 1, std::vector<unsigned>(m + 1, 0));
    for (size_t i = n; i-- > 0;)
        for (size_t j = m; j-- > 0;)
            len[i][j] = a[head + i] == b[head + j] ? len[i + 1][j + 1] + 1 : std::max(len[i + 1][j], len[i][j + 1]);
    std::vector<std::pair<size_t, size_t>> pairs;
    for (size_t k = 0; k < head; ++k) pairs.emplace_back(k, k);
    for (size_t i = 0, j = 0; i < n && j < m;) {
        if (a[head + i] == b[head + j]) {
            pairs.emplace_back(head + i, head + j);
            ++i;
            ++j;
        } else if (len[i + 1][j] >= len[i][j + 1]) {
            ++i;
        } else {
            ++j;
        }
    }
    for (size_t k = 0; k < tail; ++k) pairs.emplace_back(a.size() - tail + k, b.size() - tail + k);
    return pairs;
}

// start counts from 0 and the output from 1: start 4 gives 5 for one line and 5,3 for three. An
// empty range names the line before it, so 0,0 at the top.
std::string Range(size_t start, size_t count) {
    return std::to_string(count == 0 ? start : start + 1) + (count == 1 ? "" : "," + std::to_string(count));
}

void Line(std::string* out, char mark, std::string_view line) {
    *out += mark;
    out->append(line.data(), line.size());
    if (line.empty() || line.back() != '\n') *out += "\n\\ No newline at end of file\n";
}

}  // namespace

std::string ApplyFixes(std::string_view text, const std::vector<Finding>& findings, int* applied) {
    std::vector<const Finding*> order;
    for (const Finding& f : findings)
        if (!f.fix.empty()) order.push_back(&f);
    std::stable_sort(order.begin(), order.end(), [](const Finding* a, const Finding* b) {
        size_t oa = a->fix[0].offset, ob = b->fix[0].offset;
        for (const Edit& e : a->fix) oa = std::min(oa, e.offset);
        for (const Edit& e : b->fix) ob = std::min(ob, e.offset);
        return oa < ob;
    });
    std::vector<Edit> edits;
    *applied = 0;
    for (const Finding* f : order) {
        bool clash = false;
        // One edit that clashes or runs past the text drops the whole fix, so a fix is never half
        // applied.
        for (const Edit& e : f->fix) {
            if (e.offset + e.length > text.size()) clash = true;
            // Ranges are half open: 4 to 7 and 7 to 9 only touch and both stay, while 4 to 7 and 6
            // to 9 clash.
            for (const Edit& done : edits)
                if (e.offset < done.offset + done.length && done.offset < e.offset + e.length) clash = true;
        }
        if (clash) continue;
        edits.insert(edits.end(), f->fix.begin(), f->fix.end());
        ++*applied;
    }
    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.offset < b.offset; });
    std::string out;
    size_t at = 0;
    for (const Edit& e : edits) {
        out.append(text.substr(at, e.offset - at));
        out += e.text;
        at = e.offset + e.length;
    }
    out.append(text.substr(at));
    return out;
}

std::string UnifiedDiff(std::string_view a, std::string_view b, const std::string& nameA, const std::string& nameB) {
    if (a == b) return std::string();
    const std::vector<std::string_view> la = SplitLines(a), lb = SplitLines(b);
    std::vector<std::pair<size_t, size_t>> common = Common(la, lb);
    common.emplace_back(la.size(), lb.size());  // a sentinel after the last lines
    // Runs of changes between common lines, gathered into hunks with context.
    struct Change {
        size_t a0, a1, b0, b1;
    };
    std::vector<Change> changes;
    size_t pa = 0, pb = 0;
    for (const auto& c : common) {
        // A jump past the next expected line on either side is a change. For lines x, y against x,
        // z the pair (0, 0) and the sentinel (2, 2) leave the range 1 to 2 on both sides.
        if (c.first > pa || c.second > pb) changes.push_back({pa, c.first, pb, c.second});
        pa = c.first + 1;
        pb = c.second + 1;
    }
    constexpr size_t kContext = 3;
    std::string out = "--- " + nameA + "\n+++ " + nameB + "\n";
    for (size_t i = 0; i < changes.size();) {
        // Up to six common lines between two changes join them in one hunk, as their three lines
        // of context would meet or overlap.
        size_t j = i;
        while (j + 1 < changes.size() && changes[j + 1].a0 - changes[j].a1 <= 2 * kContext) ++j;
        const size_t a0 = changes[i].a0 >= kContext ? changes[i].a0 - kContext : 0;
        // The context lines are common to both texts, so b moves back by as many lines as a did.
        const size_t b0 = changes[i].b0 - (changes[i].a0 - a0);
        const size_t a1 = std::min(la.size(), changes[j].a1 + kContext);
        const size_t b1 = changes[j].b1 + (a1 - changes[j].a1);
        out += "@@ -" + Range(a0, a1 - a0) + " +" + Range(b0, b1 - b0) + " @@\n";
        size_t ka = a0;
        for (size_t k = i; k <= j; ++k) {
            for (; ka < changes[k].a0; ++ka) Line(&out, ' ', la[ka]);
            for (size_t x = changes[k].a0; x < changes[k].a1; ++x) Line(&out, '-', la[x]);
            for (size_t x = changes[k].b0; x < changes[k].b1; ++x) Line(&out, '+', lb[x]);
            ka = changes[k].a1;
        }
        for (; ka < a1; ++ka) Line(&out, ' ', la[ka]);
        i = j + 1;
    }
    return out;
}

}  // namespace camsched_tools
