#include "picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "schedVeloLimits.h"
#include "schedVeloService.h"
#include "schedVeloVocabulary.h"
#include "xml_text.h"

namespace camsched_tools {
namespace {

constexpr int kMargin = 16;
constexpr int kCellW = 46;
constexpr int kCellH = 16;
constexpr int kPanelGap = 28;
constexpr int kPanelHead = 64;  // title, colour bar, its ticks, the level numbers
constexpr int kMaxWidth = 1800;
constexpr int kChartH = 230;
constexpr double kCharW = 6.4;  // of the 11 px labels, on average

// Sequential colours from low to high values, readable with either text colour.
constexpr unsigned kRamp[] = {0x440154, 0x3b528b, 0x21918c, 0x5ec962, 0xfde725};

std::string Num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

std::string Hex(unsigned rgb) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%06x", rgb & 0xffffffu);
    return buf;
}

unsigned RampColour(double t) {
    t = std::min(1.0, std::max(0.0, t));
    const size_t last = sizeof kRamp / sizeof kRamp[0] - 1;
    const double at = t * static_cast<double>(last);
    const size_t i = std::min(last - 1, static_cast<size_t>(at));
    const double f = at - static_cast<double>(i);
    unsigned out = 0;
    for (int shift = 16; shift >= 0; shift -= 8) {
        const double a = (kRamp[i] >> shift) & 0xff, b = (kRamp[i + 1] >> shift) & 0xff;
        out |= static_cast<unsigned>(std::lround(a + (b - a) * f)) << shift;
    }
    return out;
}

bool Dark(unsigned rgb) {
    const double r = (rgb >> 16) & 0xff, g = (rgb >> 8) & 0xff, b = rgb & 0xff;
    return 0.299 * r + 0.587 * g + 0.114 * b < 140;
}

// The level the library maps each temperature to, from lo to hi: where it
// changes, and whether the table lists it.
struct Step {
    int temperature;
    int level;
    bool listed;
};

std::vector<Step> TemperatureSteps(const Snapshot& s, int* lo, int* hi) {
    const std::map<int, int>& listed = s.temperatureLevels;
    const auto& builtIn = ZrVeloSched::levelValueMap;
    if (listed.empty()) {
        *lo = 0;
        *hi = builtIn.rbegin()->first + builtIn.rbegin()->first / 6;
    } else {
        *lo = std::min(0, listed.begin()->first);
        *hi = listed.rbegin()->first;
        *hi += std::max(2, (*hi - *lo) / 10);
    }
    // The level can change only at a listed value, just after one, and at a built-in step.
    std::set<int> at{*lo, *hi};
    for (const auto& kv : listed) {
        at.insert(kv.first);
        if (kv.first < *hi) at.insert(kv.first + 1);
    }
    for (const auto& kv : builtIn)
        if (kv.first >= *lo && kv.first <= *hi) at.insert(kv.first);
    ZrVeloSched::schedVeloService* service = ZrVeloSched::schedVeloService::GetInstance();
    std::vector<Step> steps;
    for (int t : at) {
        int temperature = t;
        service->TemperatureMapLevel(temperature);
        steps.push_back({t, service->GetThermalLevel(), s.temperatureEnabled && listed.count(t) > 0});
    }
    return steps;
}

class Picture {
public:
    Picture(const TuningTable& t, const Snapshot& s) : m_t(t), m_s(s) {
        size_t longest = 5;
        for (const SceneRow& r : t.rows) longest = std::max(longest, r.name.size());
        m_labelW = std::min(340, 12 + static_cast<int>(static_cast<double>(longest) * kCharW));
        m_gridW = kCellW * static_cast<int>(t.levels.size());
        const int fit = std::max(1, (kMaxWidth - m_labelW - kMargin) / (m_gridW + kPanelGap));
        m_perRow = std::max(1, std::min(fit, static_cast<int>(t.tags.size())));
        m_width = std::max(760, kMargin + m_labelW + m_perRow * (m_gridW + kPanelGap) + kMargin);
    }

    std::string Svg() {
        int y = kMargin;
        Title(&y);
        Legend(&y);
        const int blockH = kPanelHead + kCellH * static_cast<int>(m_t.rows.size()) + 20;
        for (size_t first = 0; first < m_t.tags.size(); first += static_cast<size_t>(m_perRow)) {
            RowLabels(y + kPanelHead);
            for (size_t i = first; i < std::min(m_t.tags.size(), first + static_cast<size_t>(m_perRow)); ++i)
                Panel(i, kMargin + m_labelW + static_cast<int>(i - first) * (m_gridW + kPanelGap), y);
            y += blockH;
        }
        if (m_t.tags.empty()) {
            m_body += "<text x=\"" + std::to_string(kMargin) + "\" y=\"" + std::to_string(y + 14) +
                      "\" class=\"note\">(no settings to show)</text>\n";
            y += 30;
        }
        Notes(&y);
        TemperatureChart(y);
        y += kChartH;
        const int height = y + kMargin;
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
               std::to_string(m_width) + "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " +
               std::to_string(m_width) + " " + std::to_string(height) +
               "\" font-family=\"DejaVu Sans, sans-serif\" font-size=\"11\">\n" + Defs() +
               "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n" + m_body + "</svg>\n";
    }

private:
    static std::string Defs() {
        std::string d =
            "<defs>\n<style>.title{font-size:15px;font-weight:bold}.head{font-weight:bold}"
            ".note{fill:#444444}.tick{font-size:9px;fill:#444444}.v{font-size:9.5px}</style>\n"
            "<linearGradient id=\"ramp\">";
        const size_t n = sizeof kRamp / sizeof kRamp[0];
        for (size_t i = 0; i < n; ++i)
            d += "<stop offset=\"" + Num(100.0 * static_cast<double>(i) / static_cast<double>(n - 1)) +
                 "%\" stop-color=\"" + Hex(kRamp[i]) + "\"/>";
        return d + "</linearGradient>\n</defs>\n";
    }

    void Text(int x, int y, const std::string& text, const std::string& cls, const char* anchor = "start") {
        m_body += "<text x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\"" +
                  (cls.empty() ? "" : " class=\"" + cls + "\"") +
                  (std::string(anchor) == "start" ? "" : std::string(" text-anchor=\"") + anchor + "\"") + ">" +
                  XmlText(text) + "</text>\n";
    }

    void Title(int* y) {
        Text(kMargin, *y + 14, m_t.file + ": what each scene asks at each thermal level", "title");
        *y += 24;
        Text(kMargin, *y + 11,
             std::to_string(m_t.rows.size()) + " scene(s), levels " + LevelList(m_t.levels) + ", " +
                 std::to_string(m_t.tags.size()) + " tag(s); each colour runs over its tag's own range",
             "note");
        *y += 20;
    }

    // A sample cell of the legend, and what it stands for.
    void Sample(int* x, int y, const std::string& fill, const std::string& text, const std::string& overlay,
                const std::string& meaning) {
        m_body += "<rect x=\"" + std::to_string(*x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
                  std::to_string(kCellW) + "\" height=\"" + std::to_string(kCellH) + "\" fill=\"" + fill + "\"/>\n" +
                  overlay;
        Text(*x + kCellW / 2, y + 12, text, "v", "middle");
        Text(*x + kCellW + 6, y + 12, meaning, "note");
        *x += kCellW + 12 + static_cast<int>(static_cast<double>(meaning.size()) * kCharW) + 18;
    }

    void Legend(int* y) {
        int x = kMargin;
        const unsigned mid = RampColour(0.6);
        Sample(&x, *y, Hex(mid), "1.8", "", "the scene's own entry at the level");
        Sample(&x, *y, Hex(mid), std::string("1.8") + kMarkLowerLevel, Corner(x, *y), "a lower level of the scene");
        Sample(&x, *y, Hex(mid), std::string("1.8") + kMarkDefault, Dashes(x, *y), DefaultSceneName());
        Sample(&x, *y, "#f0f0f0", kNotRequested, "", "not in the request");
        Sample(&x, *y, "#d4d4d4", kNoRequest, "", "no request sent");
        *y += kCellH + 14;
    }

    // A lower level's cell has its corner cut: cheap to draw at thousands of cells, unlike a pattern.
    static std::string Corner(int x, int y) {
        const int right = x + kCellW;
        return "<path d=\"M" + std::to_string(right - 8) + " " + std::to_string(y) + " H" + std::to_string(right) +
               " V" + std::to_string(y + 8) + " Z\" fill=\"#ffffff\" fill-opacity=\"0.8\"/>";
    }

    static std::string Dashes(int x, int y) {
        return "<rect x=\"" + std::to_string(x + 1) + "\" y=\"" + std::to_string(y + 1) + "\" width=\"" +
               std::to_string(kCellW - 2) + "\" height=\"" + std::to_string(kCellH - 2) +
               "\" fill=\"none\" stroke=\"#ffffff\" stroke-width=\"1.2\" stroke-dasharray=\"3 2\"/>\n";
    }

    void RowLabels(int top) {
        for (size_t r = 0; r < m_t.rows.size(); ++r)
            Text(kMargin + m_labelW - 8, top + static_cast<int>(r) * kCellH + 12, m_t.rows[r].name, "", "end");
    }

    void Panel(size_t column, int x, int y) {
        const TagColumn& c = m_t.tags[column];
        Text(x, y + 13, c.shortName + (c.unit.name[0] ? std::string(" (") + c.unit.name + ")" : ""), "head");
        // The colour bar over the tag's range, with round ticks in its unit.
        const int barY = y + 20;
        m_body += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(barY) + "\" width=\"" +
                  std::to_string(m_gridW) + "\" height=\"8\" fill=\"url(#ramp)\"/>\n";
        if (c.haveRange) {
            std::vector<int64_t> ticks = RoundTicks(c.lo, c.hi, c.unit, 4);
            ticks.erase(std::remove_if(ticks.begin(), ticks.end(), [&c](int64_t v) { return v < c.lo || v > c.hi; }),
                        ticks.end());
            if (ticks.empty() || ticks.front() != c.lo) ticks.insert(ticks.begin(), c.lo);
            if (ticks.back() != c.hi) ticks.push_back(c.hi);
            for (int64_t v : ticks) {
                const int tx = x + static_cast<int>(Position(c, v) * m_gridW);
                m_body += "<line x1=\"" + std::to_string(tx) + "\" y1=\"" + std::to_string(barY + 8) + "\" x2=\"" +
                          std::to_string(tx) + "\" y2=\"" + std::to_string(barY + 11) + "\" stroke=\"#444444\"/>\n";
            }
            // The ends always, the round values between where they leave room.
            // The ends grow inwards from the bar's ends.
            auto span = [&](size_t i) {
                const int tx = x + static_cast<int>(Position(c, ticks[i]) * m_gridW);
                const int w = static_cast<int>(static_cast<double>(FormatIn(c.unit, ticks[i]).size()) * 5.8) + 6;
                if (i == 0) return std::make_pair(tx, tx + w);
                if (i + 1 == ticks.size()) return std::make_pair(tx - w, tx);
                return std::make_pair(tx - w / 2, tx + w / 2);
            };
            const int endLeft = span(ticks.size() - 1).first;
            int lastRight = -1000;
            for (size_t i = 0; i < ticks.size(); ++i) {
                const auto at = span(i);
                const bool first = i == 0, last = i + 1 == ticks.size();
                if (!first && (at.first < lastRight || (!last && at.second > endLeft))) continue;
                Text(first  ? at.first
                     : last ? at.second
                            : (at.first + at.second) / 2,
                     barY + 21, FormatIn(c.unit, ticks[i]), "tick",
                     first  ? "start"
                     : last ? "end"
                            : "middle");
                lastRight = at.second;
            }
        } else {
            Text(x, barY + 21, "no value sent", "tick");
        }
        const int gridY = y + kPanelHead;
        for (size_t l = 0; l < m_t.levels.size(); ++l)
            Text(x + static_cast<int>(l) * kCellW + kCellW / 2, gridY - 4, std::to_string(m_t.levels[l]), "note",
                 "middle");
        for (size_t r = 0; r < m_t.rows.size(); ++r)
            for (size_t l = 0; l < m_t.levels.size(); ++l)
                Cell(c, m_t.rows[r], l, x + static_cast<int>(l) * kCellW, gridY + static_cast<int>(r) * kCellH);
    }

    static double Position(const TagColumn& c, int64_t v) {
        if (!c.haveRange || c.hi == c.lo) return 0.5;
        return static_cast<double>(v - c.lo) / static_cast<double>(c.hi - c.lo);
    }

    void Cell(const TagColumn& c, const SceneRow& row, size_t l, int x, int y) {
        const Resolution& cell = row.cells[l];
        const ZrVeloSched::OutputInfo* p = cell.sent ? cell.Setting(c.id) : nullptr;
        const char* state = !cell.sent ? "no-request" : p ? "sent" : "not-in-request";
        const unsigned fill = !cell.sent ? 0xd4d4d4 : p ? RampColour(Position(c, p->value)) : 0xf0f0f0;
        const char* fallback = cell.answered && FallbackName(cell.fallback)[0] ? FallbackName(cell.fallback) : "own";
        m_body += "<g class=\"cell\" data-scene=\"" + XmlText(row.name) + "\" data-level=\"" +
                  std::to_string(m_t.levels[l]) + "\" data-tag=\"" + XmlText(c.name) + "\" data-state=\"" + state +
                  "\"" + (p ? " data-value=\"" + std::to_string(p->value) + "\"" : std::string()) +
                  (cell.sent ? std::string(" data-fallback=\"") + fallback + "\"" : std::string()) + ">";
        m_body += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
                  std::to_string(kCellW) + "\" height=\"" + std::to_string(kCellH) + "\" fill=\"" + Hex(fill) +
                  "\" stroke=\"#ffffff\" stroke-width=\"0.5\"/>";
        if (p && (cell.fallback == Fallback::LowerLevel)) m_body += Corner(x, y);
        if (p && (cell.fallback == Fallback::Default || cell.fallback == Fallback::DefaultLowerLevel))
            m_body += Dashes(x, y);
        const std::string colour = !cell.sent ? "#a01010" : p && Dark(fill) ? "#ffffff" : p ? "#111111" : "#777777";
        m_body += "<text x=\"" + std::to_string(x + kCellW / 2) + "\" y=\"" + std::to_string(y + 12) +
                  "\" class=\"v\" text-anchor=\"middle\" fill=\"" + colour + "\">" + XmlText(CellText(c, cell)) +
                  "</text></g>\n";
    }

    void Notes(int* y) {
        std::vector<std::string> notes = RefusalNotes(m_t);
        if (notes.empty()) return;
        Text(kMargin, *y + 12, std::string(kNoRequest) + " no request:", "head");
        *y += 18;
        const size_t shown = std::min<size_t>(notes.size(), 12);
        for (size_t i = 0; i < shown; ++i) {
            Text(kMargin + 10, *y + 12, notes[i], "note");
            *y += 16;
        }
        if (shown < notes.size()) {
            Text(kMargin + 10, *y + 12, "... and " + std::to_string(notes.size() - shown) + " more", "note");
            *y += 16;
        }
        *y += 10;
    }

    void TemperatureChart(int top) {
        int lo = 0, hi = 0;
        const std::vector<Step> steps = TemperatureSteps(m_s, &lo, &hi);
        const int left = kMargin + 40, right = m_width - kMargin - 10;
        const int plotTop = top + 42, plotH = kChartH - 80;
        int maxLevel = ZrVeloSched::kMaxThermalLevel;
        for (const Step& st : steps) maxLevel = std::max(maxLevel, st.level);
        auto X = [&](double t) { return left + (t - lo) * (right - left) / std::max(1, hi - lo); };
        auto Y = [&](int level) {
            return plotTop + plotH - static_cast<double>(std::max(0, level)) * plotH / std::max(1, maxLevel);
        };
        m_body += "<g class=\"temperature\">\n";
        Text(kMargin, top + 14, "temperature table: the level the library maps each temperature to", "head");
        Text(kMargin, top + 30,
             !m_s.temperatureEntries   ? "the file has no temperature table: every temperature takes the built-in "
                                         "table's level (dashed)"
             : !m_s.temperatureEnabled ? "the table is disabled: every temperature takes the built-in table's level "
                                         "(dashed)"
                                       : "only the listed temperatures (dots) map to their level; any other takes the "
                                         "built-in table's level (dashed)",
             "note");
        // Axes: levels up, temperatures across, with round ticks.
        m_body += "<line x1=\"" + std::to_string(left) + "\" y1=\"" + Num(Y(0)) + "\" x2=\"" + std::to_string(right) +
                  "\" y2=\"" + Num(Y(0)) + "\" stroke=\"#888888\"/>\n";
        for (int level = 0; level <= maxLevel; ++level) {
            Text(left - 8, static_cast<int>(Y(level)) + 4, std::to_string(level), "tick", "end");
            m_body += "<line x1=\"" + std::to_string(left) + "\" y1=\"" + Num(Y(level)) + "\" x2=\"" +
                      std::to_string(right) + "\" y2=\"" + Num(Y(level)) +
                      "\" stroke=\"#eeeeee\" stroke-width=\"0.8\"/>\n";
        }
        if (maxLevel > ZrVeloSched::kMaxThermalLevel)
            Text(right, static_cast<int>(Y(maxLevel)) - 4,
                 "a level above " + std::to_string(ZrVeloSched::kMaxThermalLevel) + " refuses every request", "tick",
                 "end");
        for (int64_t t : RoundTicks(lo, hi, DisplayUnit{"", 1, 0}, 10)) {
            if (t < lo || t > hi) continue;
            Text(static_cast<int>(X(static_cast<double>(t))), static_cast<int>(Y(0)) + 14, std::to_string(t), "tick",
                 "middle");
        }
        Text((left + right) / 2, static_cast<int>(Y(0)) + 28, "temperature", "note", "middle");
        // What an unlisted temperature gets: the built-in steps, held to the next change.
        std::string d;
        for (size_t i = 0; i < steps.size(); ++i) {
            if (steps[i].listed) continue;
            const double x0 = X(steps[i].temperature);
            const double x1 = i + 1 < steps.size() ? X(steps[i + 1].temperature) : X(hi);
            d += "M" + Num(x0) + " " + Num(Y(steps[i].level)) + " H" + Num(std::max(x0 + 1, x1)) + " ";
        }
        if (!d.empty())
            m_body += "<path class=\"built-in\" d=\"" + d +
                      "\" fill=\"none\" stroke=\"#888888\" stroke-width=\"1.5\" stroke-dasharray=\"4 3\"/>\n";
        // The table as its author reads it: each listed level held to the next listed temperature.
        std::vector<const Step*> listed;
        for (const Step& st : steps)
            if (st.listed) listed.push_back(&st);
        std::string path;
        for (size_t i = 0; i < listed.size(); ++i) {
            const double x = X(listed[i]->temperature), y = Y(listed[i]->level);
            path += (i ? " V" + Num(y) : "M" + Num(x) + " " + Num(y));
            path += " H" + Num(i + 1 < listed.size() ? X(listed[i + 1]->temperature) : X(hi));
        }
        if (!path.empty())
            m_body += "<path class=\"steps\" d=\"" + path +
                      "\" fill=\"none\" stroke=\"#1f77b4\" stroke-width=\"1.5\" "
                      "stroke-opacity=\"0.6\"/>\n";
        for (const Step* st : listed) {
            m_body += "<circle class=\"listed\" data-temperature=\"" + std::to_string(st->temperature) +
                      "\" data-level=\"" + std::to_string(st->level) + "\" cx=\"" + Num(X(st->temperature)) +
                      "\" cy=\"" + Num(Y(st->level)) + "\" r=\"3.5\" fill=\"" +
                      (st->level > ZrVeloSched::kMaxThermalLevel ? "#d62728" : "#1f77b4") + "\"/>\n";
            if (listed.size() <= 16)
                Text(static_cast<int>(X(st->temperature)) + 5, static_cast<int>(Y(st->level)) - 5,
                     std::to_string(st->temperature), "tick");
        }
        m_body += "</g>\n";
    }

    const TuningTable& m_t;
    const Snapshot& m_s;
    int m_labelW = 0, m_gridW = 0, m_perRow = 1, m_width = 0;
    std::string m_body;
};

}  // namespace

std::string ConfigPictureSvg(const TuningTable& table, const Snapshot& s) { return Picture(table, s).Svg(); }

}  // namespace camsched_tools
