/*
 * Prints events as they arrive, except that the lines of a periodic escape are held until its
 * result shows whether it did anything. A periodic step starts the hold, later events may mark the
 * held lines as worth showing, and the result makes Flush print them or count one more quiet
 * escape. That count comes out as a single line before the next ordinary step, before an escape
 * that mattered, or at the end.
 */
#include "text_view.h"

#include <android/log.h>

#include <cstdio>

#include "dump.h"
#include "labels.h"
#include "log_sink.h"

namespace camsched_tools {

void TextView::Print(const Event& e, const std::string& text) {
    // A named thread's lines carry its name, so that each keeps its order.
    const std::string line = "[" + FormatTime(e.timeMs) + "] " + (e.thread.empty() ? "" : e.thread + "| ") + text;
    if (m_holding)
        m_held.push_back(line);
    else
        std::printf("%s\n", line.c_str());
}

void TextView::Flush() {
    if (m_heldMatters) {
        if (m_quietEscapes) {
            // Print put the bracketed time at the start of the held line, and its first 11
            // characters serve as the stamp here. The result is printed before Flush is called, so
            // a held line exists.
            std::printf("%s   (%zu periodic escapes with nothing to do)\n", m_held.front().substr(0, 11).c_str(),
                        m_quietEscapes);
            m_quietEscapes = 0;
        }
        for (const std::string& l : m_held) std::printf("%s\n", l.c_str());
    } else if (m_holding) {
        ++m_quietEscapes;
    }
    m_held.clear();
    m_holding = false;
    m_heldMatters = false;
}

void TextView::OnEvent(const Session& session, const Event& e) {
    if (m_options.quiet) {
        if (e.kind == EventKind::Warning && !e.allowed)
            std::fprintf(m_options.warnings, "%s:%d: warning: %s [%s]\n", session.label.c_str(), e.line, e.text.c_str(),
                         e.warning.c_str());
        return;
    }
    switch (e.kind) {
        case EventKind::Step: {
            if (e.what == StepKind::Expect) return;
            if (e.periodic) {
                m_holding = true;
                m_heldMatters = false;
            } else if (m_quietEscapes) {
                std::printf("[%s]   (%zu periodic escapes with nothing to do)\n", FormatTime(e.timeMs).c_str(),
                            m_quietEscapes);
                m_quietEscapes = 0;
            }
            Print(e, "[" + session.label + ":" + std::to_string(e.line) + "] " + e.text);
            if (e.thread.empty()) {
                // Only the unnamed thread starts or ends folding, so calls on named threads during
                // Init neither stop it nor have their own lines folded.
                m_folding = m_options.briefInit && e.what == StepKind::Init;
                m_folded = 0;
            }
            if (e.what == StepKind::Dump) {
                const std::string dump = FormatDump(session.State(), session.label);
                // Each row of the dump gets its own time stamp. Rows are found by their newline,
                // so the dump must end with one for its last row to show.
                for (size_t at = 0, nl; (nl = dump.find('\n', at)) != std::string::npos; at = nl + 1)
                    Print(e, dump.substr(at, nl - at));
            }
            break;
        }
        case EventKind::Log:
            // With the log switched off this returns before m_heldMatters is set, so an escape
            // that did nothing but log counts as quiet.
            if (!m_options.printLog) return;
            if (m_folding && e.thread.empty() && e.priority < ANDROID_LOG_WARN) {
                ++m_folded;
                return;
            }
            m_heldMatters = true;
            Print(e, "  log: " + FormatLogLine(e.priority, e.tag, e.text));
            break;
        case EventKind::Velo:
            m_heldMatters = true;
            Print(e, "  velo: " + FormatCall(e.call) +
                         (e.latencyMs ? " (answered after " + std::to_string(e.latencyMs) + " ms)" : ""));
            break;
        case EventKind::Service:
            Print(e, "  service: " + e.text);
            break;
        case EventKind::Temperature:
            Print(e, "  temperature: " + std::to_string(e.temperature) + " (forced)");
            break;
        case EventKind::Level:
            Print(e, "  level: " + std::to_string(e.level) + " (configuration entry of level " +
                         std::to_string(e.correction) + ")");
            break;
        case EventKind::Warning:
            if (e.allowed) return;
            m_heldMatters = true;
            Print(e, "  warning: " + e.text + " [" + e.warning + "]");
            break;
        case EventKind::Result: {
            if (e.thread.empty()) {
                if (m_folded) Print(e, "  log: (" + std::to_string(m_folded) + " info lines not shown)");
                m_folding = false;
                m_folded = 0;
            }
            // A true result, or any time spent on the lock, is enough to show the escape.
            if (e.result == "true") m_heldMatters = true;
            std::string lock;
            if (e.lockWaitMs || e.lockHeldMs) {
                m_heldMatters = true;
                lock = " (waited " + std::to_string(e.lockWaitMs) + " ms for the lock, held it " +
                       std::to_string(e.lockHeldMs) + " ms)";
            }
            Print(e, "  => " + e.result + lock);
            // Comes after the result line is printed, so that line is held and shown with the
            // rest.
            if (m_holding) Flush();
            break;
        }
        case EventKind::End:
            if (m_quietEscapes) {
                std::printf("[%s]   (%zu periodic escapes with nothing to do)\n", FormatTime(e.timeMs).c_str(),
                            m_quietEscapes);
                m_quietEscapes = 0;
            }
            break;
        case EventKind::IdleEscapes:
            m_quietEscapes += e.count;
            break;
        case EventKind::UseSwitch:
            break;
    }
}

}  // namespace camsched_tools
