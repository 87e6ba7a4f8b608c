/*
 * Judges a scenario's expect lines while the session's record grows. OnEvent sees the events one
 * by one: an ordinary step moves m_actionStart to its own event, and an expect step is checked
 * against what lies between that event and itself. Check answers with an empty string when the
 * expectation holds and otherwise with what came instead, which OnEvent stores, counts and prints.
 * Configurations, boost events and releases are taken one after another through three separate
 * cursors, while the other kinds search the whole span or look at the session's present state.
 */
#include "expectations.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "labels.h"
#include "log_sink.h"
#include "schedVelo.h"
#include "schedVeloImpl.h"

namespace camsched_tools {
namespace {

// A release is a request without isEvent too, so it has to be ruled out here; otherwise an
// expected configuration would be answered by the release that stands before it.
bool IsConfig(const VeloCall& c) { return !c.isEvent && !c.IsRelease(); }
bool IsEvent(const VeloCall& c) { return c.isEvent; }
bool IsRelease(const VeloCall& c) { return c.IsRelease(); }

std::string Settings(const std::vector<std::pair<int32_t, int32_t>>& s) {
    std::string out;
    for (const auto& kv : s)
        out += (out.empty() ? "" : " ") + TagNameOrNumber(kv.first) + "=" + std::to_string(kv.second);
    return out;
}

using SettingList = std::vector<std::pair<int32_t, int32_t>>;

// The two requests side by side, one row per tag (the request's order, then
// the tags only expected), the rows that differ marked: "!" another value,
// "-" expected but not sent, "+" sent but not expected (exact form only).
// names gets the tags that differ.
std::string SideBySide(const SettingList& expected, const SettingList& sent, bool contains, std::string* names) {
    // A map built from a range keeps the first value of a repeated key, so a tag sent twice gets
    // two rows that both show its first value.
    std::map<int32_t, int32_t> want(expected.begin(), expected.end());
    std::map<int32_t, int32_t> got(sent.begin(), sent.end());
    std::vector<int32_t> rows;
    for (const auto& kv : sent) rows.push_back(kv.first);
    for (const auto& kv : expected)
        if (!got.count(kv.first)) rows.push_back(kv.first);
    char buf[160];
    std::snprintf(buf, sizeof buf, "    %-2s%-36s %12s %12s\n", "", "setting", "expected", "came");
    std::string out = buf;
    for (const int32_t tag : rows) {
        const bool isWanted = want.count(tag) != 0, isGot = got.count(tag) != 0;
        const char* mark = "";
        // The look-ups with [] are made only for tags known to be present, since [] would add a
        // missing tag with value 0. A tag expected as 5 and sent as 7 is marked "!", and one
        // expected but absent from the request "-".
        if (isWanted && isGot && want[tag] != got[tag]) mark = "!";
        if (isWanted && !isGot) mark = "-";
        if (!isWanted && isGot && !contains) mark = "+";
        // Rows without a mark leave names alone, so names stays empty when both lists hold the
        // same tags with the same values, in whatever order. VeloConfig's answer in Check relies
        // on that.
        if (*mark) *names += (names->empty() ? "" : ", ") + TagNameOrNumber(tag);
        std::snprintf(buf, sizeof buf, "    %-2s%-36s %12s %12s\n", mark, TagNameOrNumber(tag).c_str(),
                      isWanted ? std::to_string(want[tag]).c_str() : "-",
                      isGot ? std::to_string(got[tag]).c_str() : "-");
        out += buf;
    }
    return out;
}

std::string Describe(const Expectation& e) {
    switch (e.kind) {
        case ExpectKind::Result:
            return "result " + e.result;
        case ExpectKind::VeloConfig:
            return std::string("configuration ") + (e.contains ? "containing " : "") + Settings(e.settings);
        case ExpectKind::VeloEvent:
            return "event " + CommandName(e.command) +
                   (e.eventArg == ZrVeloSched::kBoostStart ? " start"
                    : e.eventArg == ZrVeloSched::kBoostEnd ? " end"
                                                           : "");
        case ExpectKind::VeloRelease:
            return "release";
        case ExpectKind::VeloNone:
            return "no request to the Velo service";
        case ExpectKind::Level:
            return "thermal level " + std::to_string(e.level);
        case ExpectKind::Applied:
            return "applied " + e.applied;
        case ExpectKind::Log:
            return std::string("log ") + e.priority + " '" + e.text + "'";
        case ExpectKind::Warning:
            return "warning " + e.text;
    }
    return std::string();
}

}  // namespace

const Event* ExpectationChecker::NextVelo(const Session& session, size_t* cursor, bool (*wanted)(const VeloCall&)) {
    // Requests of earlier lines that no expectation asked for are dropped here: a cursor left
    // behind jumps to the line now looked at, and one already past that start keeps its place.
    if (*cursor < m_actionStart) *cursor = m_actionStart;
    for (; *cursor < session.Events().size(); ++*cursor) {
        const Event& ev = session.Events()[*cursor];
        // The cursor ends one past the event returned, so the next expectation of the same kind
        // gets the following request. Without a match it ends at the end of the record, and
        // further expectations for the same line find nothing either.
        if (ev.kind == EventKind::Velo && wanted(ev.call)) return &session.Events()[(*cursor)++];
    }
    return nullptr;
}

std::string ExpectationChecker::Check(const Session& session, const Expectation& e, std::string* detail) {
    const size_t end = session.Events().size() - 1;  // the expect line's own step event
    switch (e.kind) {
        // Takes the last result in the span, so a line that brings several results is judged by
        // its final one.
        case ExpectKind::Result: {
            const Event* last = nullptr;
            for (size_t i = m_actionStart; i < end; ++i)
                if (session.Events()[i].kind == EventKind::Result) last = &session.Events()[i];
            if (!last) return "no result (the line calls no entry function)";
            return last->result == e.result ? std::string() : "result " + last->result;
        }
        case ExpectKind::VeloConfig: {
            const Event* ev = NextVelo(session, &m_configCursor, IsConfig);
            if (!ev) return "no configuration request";
            std::vector<std::pair<int32_t, int32_t>> sent;
            for (size_t i = 0; i < ev->call.ids.size(); ++i)
                sent.emplace_back(ev->call.ids[i], i < ev->call.values.size() ? ev->call.values[i] : 0);
            // An expectation that does not name the duration tag does not care about it, so a
            // duration at the front of the request is taken out before comparing. Sent
            // duration=2000 a=1 then equals the expected a=1, while an expectation that names the
            // duration compares it like any other setting.
            bool withDuration = false;
            for (const auto& kv : e.settings) withDuration |= kv.first == ZrVeloSched::kTagDuration;
            if (!withDuration && !sent.empty() && sent.front().first == ZrVeloSched::kTagDuration)
                sent.erase(sent.begin());
            // The exact form compares the lists pair by pair, so order and number count as well as
            // the values.
            bool holds = sent == e.settings;
            if (e.contains) {
                holds = true;
                // For the containing form each expected pair has to be somewhere in the request
                // with the same value. Further settings and the order do not matter, and an empty
                // list holds for whatever request came.
                for (const auto& kv : e.settings)
                    holds = holds && std::find(sent.begin(), sent.end(), kv) != sent.end();
            }
            if (holds) return std::string();
            std::string differing;
            *detail = SideBySide(e.settings, sent, e.contains, &differing);
            // Whether the service accepted the request is mentioned only when the settings already
            // differ; a refused request with the expected settings still holds.
            const std::string refused = ev->call.Accepted() ? "" : " (refused)";
            // The table matches by tag and not by place, so lists that hold the same pairs in
            // another sequence show no marked row.
            if (differing.empty()) return "the same settings in another order" + refused;
            return "a request that differs in " + differing + refused;
        }
        case ExpectKind::VeloEvent: {
            const Event* ev = NextVelo(session, &m_eventCursor, IsEvent);
            if (!ev) return "no boost event";
            // An event without an argument is read as a boost start.
            const int arg = ev->call.ids.empty() ? ZrVeloSched::kBoostStart : ev->call.ids[0];
            // An expected argument of 1 accepts a start as well as an end; with another value the
            // argument has to agree. The command has to match in both cases.
            if (ev->call.first == e.command && (e.eventArg == 1 || e.eventArg == arg)) return std::string();
            return "event " + CommandName(ev->call.first) + (arg == ZrVeloSched::kBoostStart ? " start" : " end");
        }
        case ExpectKind::VeloRelease: {
            const Event* ev = NextVelo(session, &m_releaseCursor, IsRelease);
            if (!ev) return "no release";
            // The pair counts as one release; take its second request too.
            for (size_t i = m_releaseCursor; i < end; ++i) {
                // Log lines and other events may stand between the two requests of a pair, so they
                // are passed over until the next request decides.
                if (session.Events()[i].kind != EventKind::Velo) continue;
                // Only the very next request can belong to the pair. Of three releases in a row,
                // the first expectation takes two and a second expectation takes the third; a
                // configuration in between is left where it is.
                if (session.Events()[i].call.IsRelease()) m_releaseCursor = i + 1;
                break;
            }
            return std::string();
        }
        case ExpectKind::VeloNone:
            // Looks at the whole span and not from a cursor, so a request that another expectation
            // of the same line already took still counts as a request.
            for (size_t i = m_actionStart; i < end; ++i)
                if (session.Events()[i].kind == EventKind::Velo) return FormatCall(session.Events()[i].call);
            return std::string();
        case ExpectKind::Level:
            // The level and the applied scene are read from the state as it stands now, so they
            // may come from a line before the last action.
            if (session.State().level == e.level) return std::string();
            return session.State().level < 0 ? "no level worked out yet"
                                             : "thermal level " + std::to_string(session.State().level);
        case ExpectKind::Applied: {
            const std::string now = session.State().applied ? session.State().appliedScene : "none";
            return now == e.applied ? std::string() : "applied " + now;
        }
        case ExpectKind::Log: {
            // Indexed by Android's log priority, where verbose is 2 and fatal is 7; priority 5
            // therefore gives 'W'. The range test in the loop has to come before the index.
            static const char letters[] = "??VDIWEF";
            for (size_t i = m_actionStart; i < end; ++i) {
                const Event& ev = session.Events()[i];
                if (ev.kind != EventKind::Log || ev.priority < 0 || ev.priority > 7) continue;
                // A part of the message is enough for a log expectation, whereas a warning below
                // has to equal the whole text.
                if (letters[ev.priority] == e.priority && ev.text.find(e.text) != std::string::npos)
                    return std::string();
            }
            return "no such line";
        }
        case ExpectKind::Warning:
            for (size_t i = m_actionStart; i < end; ++i)
                if (session.Events()[i].kind == EventKind::Warning && session.Events()[i].warning == e.text)
                    return std::string();
            return "no such warning";
    }
    return std::string();
}

void ExpectationChecker::OnEvent(const Session& session, const Event& ev) {
    // A named thread's lines are checked after the join that ran them.
    if (ev.kind != EventKind::Step || ev.periodic || !ev.thread.empty()) return;
    const Step& s = session.steps[ev.step];
    if (s.kind != StepKind::Expect) {
        // The step's own event is the last one in the record at this moment. Expect steps leave
        // the start alone, so several in a row all look at the same action.
        m_actionStart = session.Events().size() - 1;
        return;
    }
    CheckedExpectation r;
    r.line = s.line;
    r.text = s.text;
    r.expected = Describe(s.expect);
    // Only a configuration that differs fills detail; for the other kinds it stays empty and the
    // message below ends after its first line.
    r.came = Check(session, s.expect, &r.detail);
    m_results.push_back(r);
    if (r.Passed()) return;
    ++m_failed;
    // A configuration is shown side by side below; its list is too long for one line.
    const std::string expected =
        s.expect.kind == ExpectKind::VeloConfig
            ? s.expect.contains ? "a configuration containing these settings" : "this configuration"
            : r.expected;
    std::fprintf(m_out, "%s:%d: expectation failed: expected %s, came %s\n%s", session.label.c_str(), s.line,
                 expected.c_str(), r.came.c_str(), r.detail.c_str());
}

}  // namespace camsched_tools
