#include "timeline.h"

#include <algorithm>
#include <cstdio>
#include <regex>
#include <set>

#include "labels.h"
#include "series.h"
#include "xml_text.h"

namespace camsched_tools {
namespace {

constexpr int kWidth = 1100;
constexpr int kLeft = 250;  // lane labels and legends
constexpr int kRight = 30;
constexpr int kPlotW = kWidth - kLeft - kRight;
constexpr int kLaneH = 18;
const char* const kColours[] = {"#1f77b4", "#d62728", "#2ca02c", "#ff7f0e", "#9467bd",
                                "#8c564b", "#e377c2", "#17becf", "#bcbd22", "#7f7f7f"};

std::string Esc(const std::string& s) { return XmlText(s); }

std::string Num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

struct Group {
    const char* title;
    std::vector<int32_t> tags;
};

int GroupOf(const std::string& name) {
    static const std::regex cpu(R"(VELO_TAG_(ISOLATION_)?[LMBT]_CPU_(MIN|MAX|CUR))");
    if (std::regex_match(name, cpu)) return 0;
    if (name.rfind("VELO_TAG_GPU", 0) == 0) return 1;
    if (name.rfind("VELO_TAG_DDR_", 0) == 0 || name.rfind("VELO_TAG_LLCC_DDR", 0) == 0) return 2;
    return 3;
}

class Canvas {
public:
    explicit Canvas(uint64_t endMs) : m_endMs(std::max<uint64_t>(endMs, 1)) {}
    double X(uint64_t ms) const { return kLeft + static_cast<double>(ms) * kPlotW / static_cast<double>(m_endMs); }
    uint64_t End() const { return m_endMs; }
    std::string body;

private:
    uint64_t m_endMs;
};

// A step chart of points between top and top+height, values 0..maxValue.
std::string StepPath(const Canvas& c, const std::vector<Point>& points, double top, double height, int maxValue) {
    auto y = [&](int v) {
        const int clamped = std::min(std::max(v, 0), std::max(maxValue, 1));
        return top + height - height * static_cast<double>(clamped) / std::max(maxValue, 1);
    };
    std::string d;
    bool on = false;
    for (const Point& p : points) {
        const double x = c.X(p.timeMs);
        if (on) d += " H" + Num(x);
        if (p.set) {
            d += on ? " V" + Num(y(p.value))
                    : (d.empty() ? "" : " ") + std::string("M") + Num(x) + " " + Num(y(p.value));
            on = true;
        } else {
            on = false;
        }
    }
    if (on) d += " H" + Num(c.X(c.End()));
    return d;
}

}  // namespace

std::string TimelineSvg(const Session& session) {
    const Series s = BuildSeries(session);
    Canvas c(s.endMs);
    std::string& b = c.body;
    double y = 44;
    const double plotTop = y;

    // Scenes and boosts, one lane per name.
    std::vector<std::string> lanes;
    auto laneOf = [&lanes](const std::string& name) {
        const auto it = std::find(lanes.begin(), lanes.end(), name);
        if (it != lanes.end()) return static_cast<int>(it - lanes.begin());
        lanes.push_back(name);
        return static_cast<int>(lanes.size() - 1);
    };
    b += "<g class=\"panel\" data-panel=\"scenes\">\n";
    b += "<text x=\"10\" y=\"" + Num(y + 12) + "\" class=\"title\">scenes and boosts</text>\n";
    y += 20;
    auto slices = [&](const std::vector<Slice>& list, const char* cls, const char* attr, const char* colour) {
        for (const Slice& sl : list) {
            const int lane = laneOf(std::string(cls) + ":" + sl.name);
            const double x0 = c.X(sl.startMs);
            const double w = std::max(2.0, c.X(sl.endMs) - x0);
            b += "<rect class=\"" + std::string(cls) + "\" " + attr + "=\"" + Esc(sl.name) + "\" x=\"" + Num(x0) +
                 "\" y=\"" + Num(y + lane * kLaneH) + "\" width=\"" + Num(w) + "\" height=\"" + Num(kLaneH - 4) +
                 "\" fill=\"" + colour + "\"><title>" + Esc(sl.name) + "</title></rect>\n";
        }
    };
    slices(s.scenes, "slice", "data-scene", "#4e79a7");
    slices(s.boosts, "boost", "data-boost", "#f28e2b");
    for (size_t i = 0; i < lanes.size(); ++i) {
        const std::string name = lanes[i].substr(lanes[i].find(':') + 1);
        const bool boost = lanes[i].rfind("boost:", 0) == 0;
        b += "<text x=\"20\" y=\"" + Num(y + static_cast<double>(i) * kLaneH + 11) + "\" class=\"label\">" +
             (boost ? "boost " : "") + Esc(name) + "</text>\n";
    }
    if (lanes.empty()) b += "<text x=\"20\" y=\"" + Num(y + 11) + "\" class=\"label\">(no scene active)</text>\n";
    y += static_cast<double>(std::max<size_t>(lanes.size(), 1)) * kLaneH + 12;
    b += "</g>\n";

    // One step chart per resource group.
    Group groups[] = {{"CPU cluster floors and ceilings (kHz)", {}},
                      {"GPU (MHz)", {}},
                      {"DDR (MHz)", {}},
                      {"other tags (as requested)", {}}};
    for (const auto& kv : s.tags) groups[GroupOf(TagNameOrNumber(kv.first))].tags.push_back(kv.first);
    int colour = 0;
    for (const Group& g : groups) {
        if (g.tags.empty()) continue;
        int maxValue = 1;
        for (const int32_t tag : g.tags)
            for (const Point& p : s.tags.at(tag)) maxValue = std::max(maxValue, p.value);
        const double height = std::max<double>(110, static_cast<double>(g.tags.size()) * 14 + 10);
        const double top = y + 26;
        b += "<g class=\"panel\" data-panel=\"" + Esc(g.title) + "\">\n";
        b += "<text x=\"10\" y=\"" + Num(y + 12) + "\" class=\"title\">" + Esc(g.title) + "</text>\n";
        b += "<rect x=\"" + Num(kLeft) + "\" y=\"" + Num(top) + "\" width=\"" + Num(kPlotW) + "\" height=\"" +
             Num(height) + "\" class=\"frame\"/>\n";
        for (int k = 0; k <= 2; ++k) {
            const double ty = top + height - height * k / 2.0;
            b += "<text x=\"" + Num(kLeft - 4) + "\" y=\"" + Num(ty + 4) + "\" class=\"tick\" text-anchor=\"end\">" +
                 std::to_string(static_cast<long long>(maxValue) * k / 2) + "</text>\n";
        }
        for (size_t i = 0; i < g.tags.size(); ++i) {
            const std::string name = TagNameOrNumber(g.tags[i]);
            const char* col = kColours[colour++ % 10];
            b += "<path class=\"series\" data-tag=\"" + Esc(name) + "\" d=\"" +
                 StepPath(c, s.tags.at(g.tags[i]), top, height, maxValue) + "\" stroke=\"" + col + "\"/>\n";
            const double ly = top + 12 + static_cast<double>(i) * 14;
            b += "<rect x=\"20\" y=\"" + Num(ly - 8) + "\" width=\"10\" height=\"10\" fill=\"" + col + "\"/>\n";
            b += "<text x=\"34\" y=\"" + Num(ly + 1) + "\" class=\"legend\">" +
                 Esc(name.substr(0, 9) == "VELO_TAG_" ? name.substr(9) : name) + "</text>\n";
        }
        b += "</g>\n";
        y = top + height + 14;
    }

    // The thermal level, 0 to 7.
    {
        const double top = y + 26, height = 70;
        b += "<g class=\"panel\" data-panel=\"thermal level\">\n";
        b += "<text x=\"10\" y=\"" + Num(y + 12) + "\" class=\"title\">thermal level (0-7)</text>\n";
        b += "<rect x=\"" + Num(kLeft) + "\" y=\"" + Num(top) + "\" width=\"" + Num(kPlotW) + "\" height=\"" +
             Num(height) + "\" class=\"frame\"/>\n";
        for (const int k : {0, 7})
            b += "<text x=\"" + Num(kLeft - 4) + "\" y=\"" + Num(top + height - height * k / 7.0 + 4) +
                 "\" class=\"tick\" text-anchor=\"end\">" + std::to_string(k) + "</text>\n";
        b += "<path class=\"series level\" d=\"" + StepPath(c, s.level, top, height, 7) + "\" stroke=\"#000000\"/>\n";
        b += "</g>\n";
        y = top + height;
    }
    const double plotBottom = y;

    // Marks across every panel.
    static const char* const markClass[] = {"refusal", "escape", "level-change", "warning"};
    static const char* const markColour[] = {"#d62728", "#1f77b4", "#9467bd", "#ff7f0e"};
    for (const Mark& m : s.marks) {
        if (m.kind == Mark::LevelChange) continue;
        const double x = c.X(m.timeMs);
        b += "<line class=\"mark " + std::string(markClass[m.kind]) + "\" x1=\"" + Num(x) + "\" x2=\"" + Num(x) +
             "\" y1=\"" + Num(plotTop) + "\" y2=\"" + Num(plotBottom) + "\" stroke=\"" + markColour[m.kind] +
             "\"><title>" + Esc(m.text) + "</title></line>\n";
    }

    // Time axis.
    y = plotBottom + 4;
    static const uint64_t steps[] = {100,   200,   500,   1000,   2000,   5000,   10000,
                                     20000, 30000, 60000, 300000, 600000, 3600000};
    uint64_t step = steps[0];
    for (const uint64_t st : steps) {
        step = st;
        if (c.End() / st <= 10) break;
    }
    b += "<g class=\"axis\">\n";
    b += "<line x1=\"" + Num(kLeft) + "\" x2=\"" + Num(kLeft + kPlotW) + "\" y1=\"" + Num(y) + "\" y2=\"" + Num(y) +
         "\" stroke=\"#000000\"/>\n";
    for (uint64_t t = 0; t <= c.End(); t += step) {
        char label[32];
        std::snprintf(label, sizeof label, step < 1000 ? "%.1f" : "%.0f", static_cast<double>(t) / 1000.0);
        b += "<line x1=\"" + Num(c.X(t)) + "\" x2=\"" + Num(c.X(t)) + "\" y1=\"" + Num(y) + "\" y2=\"" + Num(y + 5) +
             "\" stroke=\"#000000\"/><text x=\"" + Num(c.X(t)) + "\" y=\"" + Num(y + 18) +
             "\" class=\"tick\" text-anchor=\"middle\">" + label + "</text>\n";
    }
    b += "<text x=\"" + Num(kLeft + kPlotW / 2.0) + "\" y=\"" + Num(y + 36) +
         "\" class=\"label\" text-anchor=\"middle\">time (s)</text>\n";
    b += "</g>\n";

    // Legend of the marks.
    y += 56;
    double lx = kLeft;
    const char* const legend[] = {"refusal by the Velo service", "escape", nullptr, "order warning"};
    for (int k = 0; k < 4; ++k) {
        if (!legend[k]) continue;
        b += "<line x1=\"" + Num(lx) + "\" x2=\"" + Num(lx + 16) + "\" y1=\"" + Num(y - 4) + "\" y2=\"" + Num(y - 4) +
             "\" stroke=\"" + markColour[k] + "\" stroke-width=\"2\"/><text x=\"" + Num(lx + 22) + "\" y=\"" + Num(y) +
             "\" class=\"legend\">" + legend[k] + "</text>\n";
        lx += 230;
    }
    const int height = static_cast<int>(y + 16);

    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(kWidth) + "\" height=\"" +
           std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(kWidth) + " " + std::to_string(height) +
           "\" font-family=\"sans-serif\">\n";
    svg +=
        "<style>.title{font-size:13px;font-weight:bold}.label,.legend{font-size:11px}.tick{font-size:10px;fill:#444}"
        ".frame{fill:#f7f7f7;stroke:#cccccc}.series{fill:none;stroke-width:2}"
        ".mark{stroke-width:1;stroke-dasharray:4 3;opacity:0.8}</style>\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    svg +=
        "<text x=\"10\" y=\"22\" class=\"title\" font-size=\"15\">camsched-host: " + Esc(session.label) + "</text>\n";
    svg += b;
    svg += "</svg>\n";
    return svg;
}

}  // namespace camsched_tools
