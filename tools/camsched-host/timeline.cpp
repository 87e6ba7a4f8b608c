/*
 * Draws one session, or two below each other, as a single SVG picture. BuildSeries lays the events
 * out over time, Panels turns them into stacked panels on one time axis, and TimelineSvg adds the
 * size, styles and title. Panels works downwards with a running y, each panel starting below the
 * one before; the marks and the axis come last because they need the final height of the plot.
 * Times become x positions through Canvas, and with two sessions the later end sets both axes, so
 * equal times line up.
 */
#include "timeline.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <utility>

#include "device_clock.h"
#include "labels.h"
#include "series.h"
#include "tag_units.h"
#include "xml_text.h"

namespace camsched_tools {
namespace {

constexpr int kWidth = 1100;
constexpr int kLeft = 250;  // lane labels and legends
constexpr int kRight = 30;
// 1100 - 250 - 30 = 820 px, so the plot runs from x 250 to x 1070.
constexpr int kPlotW = kWidth - kLeft - kRight;
constexpr int kLaneH = 18;
constexpr int kMaxTicks = 5;
constexpr int kLevels = 8;  // thermal levels 0 to 7
// The panel loop picks from these with a literal % 10, so the list must keep at least ten entries.
const char* const kColours[] = {"#1f77b4", "#d62728", "#2ca02c", "#ff7f0e", "#9467bd",
                                "#8c564b", "#e377c2", "#17becf", "#bcbd22", "#7f7f7f"};
const char* const kAppliedColours[] = {"#a0cbe8", "#ffbe7d", "#8cd17d", "#f1ce63", "#86bcb6", "#d4a6c8"};

std::string Num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

// One panel of step charts: the tags of one resource whose values count one quantity.
struct Group {
    Resource resource;
    Quantity quantity;
    std::vector<int32_t> tags;
};

class Canvas {
public:
    // An empty session ends at 0; raising the end to 1 keeps X from dividing by zero.
    Canvas(uint64_t endMs, const Clock& clock) : m_endMs(std::max<uint64_t>(endMs, 1)), m_clock(clock) {}
    // With an end of 10000 ms, 2500 ms lands at 250 + 2500 * 820 / 10000 = 455.
    double X(uint64_t ms) const { return kLeft + static_cast<double>(ms) * kPlotW / static_cast<double>(m_endMs); }
    uint64_t End() const { return m_endMs; }
    const Clock& TimeAxis() const { return m_clock; }
    // A time as the session's own clock shows it: the simulator's seconds or the device's.
    std::string At(uint64_t ms) const {
        // The clock text may be padded for columns; in a tooltip the leading spaces would show.
        const std::string t = FormatClock(m_clock, ms);
        return t.substr(t.find_first_not_of(' '));
    }

private:
    uint64_t m_endMs;
    Clock m_clock;
};

// A step chart of points between top and top+height, values 0..top value.
std::string StepPath(const Canvas& c, const std::vector<Point>& points, double top, double height, int64_t maxValue) {
    const double scale = static_cast<double>(std::max<int64_t>(maxValue, 1));
    auto y = [&](int v) {
        // Values outside the scale are drawn on the nearer edge, so a line cannot leave its frame.
        // SVG's y grows downwards, hence the subtraction: with top 100, height 110 and a maximum
        // of 200, the value 50 lies at 100 + 110 - 27.5 = 182.5.
        const double clamped = std::min(std::max(static_cast<double>(v), 0.0), scale);
        return top + height - height * clamped / scale;
    };
    // on says whether a line is being drawn. Each point first carries the old value across to its
    // own time, then jumps to the new one. With an end of 10000, top 0, height 110 and maximum
    // 100, the points 50 at 0, 100 at 5000 and a release at 7500 give "M250.0 55.0 H660.0 V0.0
    // H865.0". A set after a release starts with a new M, which leaves a gap for the unset time.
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
    // A value that was not released runs on to the end of the axis, which may lie beyond this
    // session's own end when two are compared.
    if (on) d += " H" + Num(c.X(c.End()));
    return d;
}

// A dot at every step, invisible but for its tooltip: the value and the time.
std::string StepTips(const Canvas& c, const std::vector<Point>& points, double top, double height, int64_t maxValue,
                     const std::string& name, const DisplayUnit& unit) {
    std::string out;
    const double scale = static_cast<double>(std::max<int64_t>(maxValue, 1));
    for (const Point& p : points) {
        // A release has no height of its own, so its dot sits on the base line. Only the position
        // is clamped; the tooltip gives the value as it was requested.
        const double v = p.set ? std::min(std::max(static_cast<double>(p.value), 0.0), scale) : 0.0;
        const std::string value =
            p.set ? FormatIn(unit, p.value) + (*unit.name ? std::string(" ") + unit.name : "") : "released";
        out += "<circle class=\"step\" cx=\"" + Num(c.X(p.timeMs));
        out += "\" cy=\"" + Num(top + height - height * v / scale);
        // A fill of zero opacity still catches the pointer, where a fill of none would not, so the
        // unseen dot can show its tooltip.
        out += "\" r=\"4\" fill=\"#000000\" fill-opacity=\"0\"><title>";
        std::string tip = name;
        tip += ": " + value + " at " + c.At(p.timeMs);
        out += XmlText(tip) + "</title></circle>\n";
    }
    return out;
}

std::string Frame(double top, double height) {
    return "<rect x=\"" + Num(kLeft) + "\" y=\"" + Num(top) + "\" width=\"" + Num(kPlotW) + "\" height=\"" +
           Num(height) + "\" class=\"frame\"/>\n";
}

// A tick label and a light grid line at y.
std::string YTick(double y, const std::string& label, const char* cls) {
    // The label ends 4 px left of the plot and its baseline is 4 px below the line, which roughly
    // centres the small digits on it.
    return "<line x1=\"" + Num(kLeft) + "\" x2=\"" + Num(kLeft + kPlotW) + "\" y1=\"" + Num(y) + "\" y2=\"" + Num(y) +
           "\" class=\"grid\"/><text x=\"" + Num(kLeft - 4) + "\" y=\"" + Num(y + 4) + "\" class=\"" + cls +
           "\" text-anchor=\"end\">" + XmlText(label) + "</text>\n";
}

std::string Title(double y, const std::string& text) {
    return "<text x=\"10\" y=\"" + Num(y + 12) + "\" class=\"title\">" + XmlText(text) + "</text>\n";
}

std::string PanelTitle(const Group& g, const DisplayUnit& unit) {
    std::string t = ResourceName(g.resource);
    if (g.resource == Resource::kCpu) t += " cluster floors and ceilings";
    return t + " (" + (*unit.name ? unit.name : "as requested") + ")";
}

// One session's panels from top down, on a time axis of endMs; returns the
// picture's text and leaves bottom below it.
std::string Panels(const Session& session, const Series& s, uint64_t endMs, double top, double* bottom) {
    const Canvas c(endMs, session.clock);
    std::string b;
    double y = top;
    // Kept for the marks, which run from here down to plotBottom.
    const double plotTop = y;

    // Scenes and boosts, one lane per name.
    std::vector<std::string> lanes;
    // Gives a name its lane at first sight and the same one afterwards, so the lanes follow the
    // order in which names first occur in the lists.
    auto laneOf = [&lanes](const std::string& name) {
        const auto it = std::find(lanes.begin(), lanes.end(), name);
        if (it != lanes.end()) return static_cast<int>(it - lanes.begin());
        lanes.push_back(name);
        return static_cast<int>(lanes.size() - 1);
    };
    b += "<g class=\"panel\" data-panel=\"scenes\">\n" + Title(y, "scenes and boosts");
    y += 20;
    auto slices = [&](const std::vector<Slice>& list, const char* cls, const char* attr, const char* colour) {
        for (const Slice& sl : list) {
            // The class goes into the key, so a scene and a boost with the same name get separate
            // lanes.
            const int lane = laneOf(std::string(cls) + ":" + sl.name);
            const double x0 = c.X(sl.startMs);
            // A short slice stays visible: on an axis of 100 s, 50 ms would be only 0.4 px wide.
            const double w = std::max(2.0, c.X(sl.endMs) - x0);
            b += "<rect class=\"" + std::string(cls) + "\" " + attr + "=\"" + XmlText(sl.name) + "\" x=\"" + Num(x0) +
                 "\" y=\"" + Num(y + lane * kLaneH) + "\" width=\"" + Num(w) + "\" height=\"" + Num(kLaneH - 4) +
                 "\" fill=\"" + colour + "\"><title>" +
                 XmlText(sl.name + ": " + c.At(sl.startMs) + " to " + c.At(sl.endMs)) + "</title></rect>\n";
        }
    };
    // Scenes go first, which puts their lanes above those of the boosts. The labels can only be
    // written afterwards, when all lanes are known.
    slices(s.scenes, "slice", "data-scene", "#4e79a7");
    slices(s.boosts, "boost", "data-boost", "#f28e2b");
    for (size_t i = 0; i < lanes.size(); ++i) {
        // The first colon is the one laneOf's key added, so a name that holds colons itself stays
        // whole.
        const std::string name = lanes[i].substr(lanes[i].find(':') + 1);
        const bool boost = lanes[i].rfind("boost:", 0) == 0;
        b += "<text x=\"20\" y=\"" + Num(y + static_cast<double>(i) * kLaneH + 11) + "\" class=\"label\">" +
             (boost ? "boost " : "") + XmlText(name) + "</text>\n";
    }
    if (lanes.empty()) b += "<text x=\"20\" y=\"" + Num(y + 11) + "\" class=\"label\">(no scene active)</text>\n";
    // Without any lane the height of one is still kept, for the line that says so.
    y += static_cast<double>(std::max<size_t>(lanes.size(), 1)) * kLaneH + 12;
    b += "</g>\n";

    // Which configuration is applied: one lane, a colour per configuration,
    // so that scenes that overlap show which one won.
    b += "<g class=\"panel\" data-panel=\"applied configuration\">\n" + Title(y, "applied configuration");
    y += 20;
    std::map<std::string, const char*> appliedColour;
    for (const Slice& sl : s.applied) {
        // Colours are dealt out as names first occur and repeat beyond six names. The map belongs
        // to this call, so two sessions under comparison deal theirs out separately.
        if (!appliedColour.count(sl.name))
            appliedColour[sl.name] =
                kAppliedColours[appliedColour.size() % (sizeof kAppliedColours / sizeof *kAppliedColours)];
        const double x0 = c.X(sl.startMs);
        const double w = std::max(2.0, c.X(sl.endMs) - x0);
        b += "<rect class=\"applied\" data-applied=\"" + XmlText(sl.name) + "\" x=\"" + Num(x0) + "\" y=\"" + Num(y) +
             "\" width=\"" + Num(w) + "\" height=\"" + Num(kLaneH - 2) + "\" fill=\"" + appliedColour[sl.name] +
             "\" stroke=\"#555555\" stroke-width=\"0.5\"><title>" +
             XmlText(sl.name + ", applied " + c.At(sl.startMs) + " to " + c.At(sl.endMs)) + "</title></rect>\n";
        // The name inside when it fits, about 6 px a letter.
        if (w > 6.0 * static_cast<double>(sl.name.size()) + 8)
            b += "<text x=\"" + Num(x0 + 4) + "\" y=\"" + Num(y + 12) + "\" class=\"inlabel\">" + XmlText(sl.name) +
                 "</text>\n";
    }
    b += "<text x=\"20\" y=\"" + Num(y + 12) + "\" class=\"label\">" +
         (s.applied.empty() ? "(none applied)" : "scene (entry level)") + "</text>\n";
    y += kLaneH + 12;
    b += "</g>\n";

    // One step chart per resource and quantity, ticks at round values in the unit shown.
    std::vector<Group> groups;
    // The map yields tags in ascending number, and that order carries over to the curves and
    // legend rows within each group.
    for (const auto& kv : s.tags) {
        const TagKind kind = KindOfTag(TagNameOrNumber(kv.first));
        auto it = std::find_if(groups.begin(), groups.end(), [&kind](const Group& g) {
            return g.resource == kind.resource && g.quantity == kind.quantity;
        });
        if (it == groups.end()) it = groups.insert(groups.end(), Group{kind.resource, kind.quantity, {}});
        it->tags.push_back(kv.first);
    }
    // Sorts by resource only; being stable, it leaves groups of the same resource in the order
    // their first tags came.
    std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& x) {
        return static_cast<int>(a.resource) < static_cast<int>(x.resource);
    });
    int colour = 0;
    for (const Group& g : groups) {
        // Starting at 1 keeps the divisions by the scale valid when all requested values are 0 or
        // less.
        int64_t maxValue = 1;
        for (const int32_t tag : g.tags)
            for (const Point& p : s.tags.at(tag)) maxValue = std::max<int64_t>(maxValue, p.value);
        // One unit is chosen from the panel's largest value and used for its ticks, title and
        // tooltips alike, so they can be compared directly.
        const DisplayUnit unit = DisplayUnitFor(g.quantity, maxValue);
        const std::vector<int64_t> ticks = RoundTicks(0, maxValue, unit, kMaxTicks);
        // The scale has to cover both the last tick and the largest value: with a last tick of
        // 2000 and a maximum of 1800 it ends at 2000, with a last tick of 1500 at 1800.
        const int64_t topValue = ticks.empty() ? maxValue : std::max(ticks.back(), maxValue);
        // The legend beside the plot takes 14 px a tag, so many tags stretch the panel: seven need
        // 108 px and get the minimum of 110, eight get 122.
        const double height = std::max<double>(110, static_cast<double>(g.tags.size()) * 14 + 10);
        const double top = y + 26;
        const std::string title = PanelTitle(g, unit);
        b += "<g class=\"panel\" data-panel=\"" + XmlText(title) + "\">\n" + Title(y, title) + Frame(top, height);
        for (const int64_t t : ticks)
            b += YTick(top + height - height * static_cast<double>(t) / static_cast<double>(topValue),
                       FormatIn(unit, t) + (*unit.name ? std::string(" ") + unit.name : ""), "tick");
        for (size_t i = 0; i < g.tags.size(); ++i) {
            const std::string name = TagNameOrNumber(g.tags[i]);
            // The counter runs on from panel to panel: after a panel of three tags the next one
            // starts with the fourth colour.
            const char* col = kColours[colour++ % 10];
            b += "<path class=\"series\" data-tag=\"" + XmlText(name) + "\" d=\"" +
                 StepPath(c, s.tags.at(g.tags[i]), top, height, topValue) + "\" stroke=\"" + col + "\"/>\n";
            b += StepTips(c, s.tags.at(g.tags[i]), top, height, topValue, name, unit);
            const double ly = top + 12 + static_cast<double>(i) * 14;
            b += "<rect x=\"20\" y=\"" + Num(ly - 8) + "\" width=\"10\" height=\"10\" fill=\"" + col + "\"/>\n";
            // The legend drops the nine characters of the common prefix to save room; data-tag on
            // the path keeps the full name.
            b += "<text x=\"34\" y=\"" + Num(ly + 1) + "\" class=\"legend\">" +
                 XmlText(name.substr(0, 9) == "VELO_TAG_" ? name.substr(9) : name) + "</text>\n";
        }
        b += "</g>\n";
        y = top + height + 14;
    }

    // The forced temperature, when the host forced one.
    if (!s.temperature.empty()) {
        // Same scheme as the tag panels, with a scale that starts at 0. A forced value below 0 is
        // drawn on the base line, and its tooltip still tells the number.
        int64_t maxT = 1;
        for (const Point& p : s.temperature) maxT = std::max<int64_t>(maxT, p.value);
        const DisplayUnit plain = DisplayUnitFor(Quantity::kPlain, maxT);
        const std::vector<int64_t> ticks = RoundTicks(0, maxT, plain, kMaxTicks);
        const int64_t topT = std::max(ticks.empty() ? maxT : ticks.back(), maxT);
        const double top = y + 26, height = 70;
        b += "<g class=\"panel\" data-panel=\"forced temperature\">\n" + Title(y, "forced temperature") +
             Frame(top, height);
        for (const int64_t t : ticks)
            b += YTick(top + height - height * static_cast<double>(t) / static_cast<double>(topT), std::to_string(t),
                       "tick");
        b += "<path class=\"series temperature\" d=\"" + StepPath(c, s.temperature, top, height, topT) +
             "\" stroke=\"#d62728\"/>\n" + StepTips(c, s.temperature, top, height, topT, "temperature", plain);
        b += "</g>\n";
        y = top + height + 14;
    }

    // The thermal level, every level labelled.
    {
        const double top = y + 26, height = 112;
        b += "<g class=\"panel\" data-panel=\"thermal level\">\n" + Title(y, "thermal level") + Frame(top, height);
        // The eight levels span seven gaps of 112 / 7 = 16 px, with 0 on the lower edge and 7 on
        // the upper. StepPath gets the same maximum, so the curve meets these lines.
        for (int k = 0; k < kLevels; ++k)
            b += YTick(top + height - height * k / (kLevels - 1.0), std::to_string(k), "tick level-label");
        const DisplayUnit plain = DisplayUnitFor(Quantity::kPlain, kLevels - 1);
        b += "<path class=\"series level\" d=\"" + StepPath(c, s.level, top, height, kLevels - 1) +
             "\" stroke=\"#000000\"/>\n" + StepTips(c, s.level, top, height, kLevels - 1, "thermal level", plain);
        b += "</g>\n";
        // No gap is added here, so that the marks end exactly at the lower edge of this frame.
        y = top + height;
    }
    const double plotBottom = y;

    // Marks across every panel; an expected warning drawn apart from an unexpected one.
    struct MarkStyle {
        const char* cls;
        const char* colour;
        const char* dash;
        const char* legend;
    };
    // Mark::Kind is used as an index, so the entries must stay in the order of that enum. Entry 6
    // has no kind of its own and is picked for warnings that were allowed. An entry without legend
    // text is passed over in the legend.
    static const MarkStyle styles[] = {
        {"refusal", "#d62728", "4 3", "refusal by the Velo service"},
        {"escape", "#1f77b4", "4 3", "escape that re-applied or was a line"},
        {"level-change", "#9467bd", "4 3", nullptr},
        {"warning", "#ff7f0e", "4 3", "order warning"},
        {"service", "#6b6b6b", "8 3 2 3", "the service went down, came up or turned slow"},
        {"not-in-log", "#7f7f7f", "2 2", "not in the log"},
        {"warning expected", "#b0b0b0", "1 3", "order warning the scenario expected"},
    };
    // Being a set, it lists each style once and in table order, however the marks are mixed.
    std::set<int> shown;
    // Drawn after the panels, since SVG paints in document order and the lines have to lie on top
    // of the frames.
    for (const Mark& m : s.marks) {
        // A level change already shows as a step in the thermal level panel.
        if (m.kind == Mark::LevelChange) continue;
        const int style = m.kind == Mark::Warning && m.allowed ? 6 : static_cast<int>(m.kind);
        shown.insert(style);
        const double x = c.X(m.timeMs);
        const std::string what = m.kind == Mark::Refusal ? m.text + " (code " + std::to_string(m.code) + ")" : m.text;
        b += "<line class=\"mark " + std::string(styles[style].cls) + "\" x1=\"" + Num(x) + "\" x2=\"" + Num(x) +
             "\" y1=\"" + Num(plotTop) + "\" y2=\"" + Num(plotBottom) + "\" stroke=\"" + styles[style].colour +
             "\" stroke-dasharray=\"" + styles[style].dash + "\"><title>" +
             XmlText(what + " at " + c.At(m.timeMs) + " (line " + std::to_string(m.line) + ")") + "</title></line>\n";
    }

    // Time axis: seconds, or minutes for a long session.
    y = plotBottom + 4;
    static const uint64_t steps[] = {100,   200,   500,    1000,   2000,   5000,    10000,   20000,
                                     30000, 60000, 120000, 300000, 600000, 1200000, 1800000, 3600000};
    uint64_t step = steps[0];
    // Takes the smallest step that fits at most ten whole times. An end of 45000 ms gives 22 for
    // 2000 and 9 for 5000, so the ticks come every 5 s.
    for (const uint64_t st : steps) {
        step = st;
        if (c.End() / st <= 10) break;
    }
    // A device's clock can jump by years (set from the network after boot): the ticks stay about ten.
    while (c.End() / step > 10) step *= 10;
    // From 60000 up the steps are whole minutes, so the division by 60000 in the labels loses
    // nothing.
    const bool minutes = step >= 60000;
    // A device's log keeps its own clock on the axis.
    const bool device = c.TimeAxis().kind != TimeKind::Virtual;
    b += "<g class=\"axis\">\n";
    b += "<line x1=\"" + Num(kLeft) + "\" x2=\"" + Num(kLeft + kPlotW) + "\" y1=\"" + Num(y) + "\" y2=\"" + Num(y) +
         "\" stroke=\"#000000\"/>\n";
    for (uint64_t t = 0; t <= c.End(); t += step) {
        // Steps below a second need the decimal, as in 0.0, 0.2, 0.4; from one second up the
        // labels are whole numbers.
        char label[32];
        if (device)
            std::snprintf(label, sizeof label, "%s", FormatTick(c.TimeAxis(), t, step).c_str());
        else if (minutes)
            std::snprintf(label, sizeof label, "%llu", static_cast<unsigned long long>(t / 60000));
        else
            std::snprintf(label, sizeof label, step < 1000 ? "%.1f" : "%.0f", static_cast<double>(t) / 1000.0);
        b += "<line x1=\"" + Num(c.X(t)) + "\" x2=\"" + Num(c.X(t)) + "\" y1=\"" + Num(y) + "\" y2=\"" + Num(y + 5) +
             "\" stroke=\"#000000\"/><text x=\"" + Num(c.X(t)) + "\" y=\"" + Num(y + 18) +
             "\" class=\"tick time\" text-anchor=\"middle\">" + label + "</text>\n";
    }
    b += "<text x=\"" + Num(kLeft + kPlotW / 2.0) + "\" y=\"" + Num(y + 36) +
         "\" class=\"label\" text-anchor=\"middle\">" +
         XmlText(device    ? AxisTitle(c.TimeAxis(), c.End())
                 : minutes ? "time (min)"
                           : "time (s)") +
         "</text>\n";
    b += "</g>\n";

    // Legend of the marks that occur.
    y += 56;
    // Entries take 280 px each, so a row holds three, at 250, 530 and 810; a fourth would start at
    // 1090 and pass the width of 1100, so it wraps.
    double lx = kLeft;
    if (!shown.empty()) b += "<g class=\"legend-marks\">\n";
    for (const int k : shown) {
        if (!styles[k].legend) continue;
        if (lx + 280 > kWidth) {
            lx = kLeft;
            y += 18;
        }
        b += "<line x1=\"" + Num(lx) + "\" x2=\"" + Num(lx + 16) + "\" y1=\"" + Num(y - 4) + "\" y2=\"" + Num(y - 4) +
             "\" stroke=\"" + styles[k].colour + "\" stroke-width=\"2\" stroke-dasharray=\"" + styles[k].dash +
             "\"/><text x=\"" + Num(lx + 22) + "\" y=\"" + Num(y) + "\" class=\"legend\" data-mark=\"" + styles[k].cls +
             "\">" + styles[k].legend + "</text>\n";
        lx += 280;
    }
    if (!shown.empty()) b += "</g>\n";
    *bottom = y + 16;
    return b;
}

}  // namespace

// second may be null; then only the first session is drawn, and the empty Series leaves the end
// time to it.
std::string TimelineSvg(const Session& session, const Session* second) {
    const Series s = BuildSeries(session);
    const Series other = second ? BuildSeries(*second) : Series();
    const uint64_t endMs = std::max(s.endMs, other.endMs);
    double bottom = 0;
    // The panels start at 44 to leave room for the title at the top. bottom comes back as the
    // place where the next part can begin.
    std::string b = Panels(session, s, endMs, 44, &bottom);
    if (second) {
        b += "<text x=\"10\" y=\"" + Num(bottom + 24) + "\" class=\"title\" font-size=\"15\">replayed against " +
             XmlText(second->label) + "</text>\n";
        // bottom + 44 is worked out before the call, so the same variable can give the start and
        // take the result.
        b += Panels(*second, other, endMs, bottom + 44, &bottom);
    }
    // The height is known only after the panels are built, which is why the svg element is put
    // together after its contents.
    const int height = static_cast<int>(bottom);

    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(kWidth) + "\" height=\"" +
           std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(kWidth) + " " + std::to_string(height) +
           "\" font-family=\"sans-serif\">\n";
    // The panels rely on these classes for their look. The fill of none on series matters most: a
    // path is filled by default, and a step chart would turn into a solid area.
    svg +=
        "<style>.title{font-size:13px;font-weight:bold}.label,.legend{font-size:11px}.tick{font-size:10px;fill:#444}"
        ".inlabel{font-size:10px;fill:#222}.frame{fill:#f7f7f7;stroke:#cccccc}.grid{stroke:#e2e2e2;stroke-width:1}"
        ".series{fill:none;stroke-width:2}.mark{stroke-width:1;opacity:0.8}</style>\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    svg += "<text x=\"10\" y=\"22\" class=\"title\" font-size=\"15\">camsched-host: " + XmlText(session.label) +
           "</text>\n";
    svg += b;
    svg += "</svg>\n";
    return svg;
}

}  // namespace camsched_tools
