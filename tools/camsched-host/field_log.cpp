/*
 * Splits a log into the library's lines and the rest, and turns the former into sessions. Line
 * keeps the state of the long format between calls and passes what it parses to Entry, which picks
 * the decoder of the entry's process and gives it the message with a stamp from StampOf. The year
 * StampOf works out is shared by all processes, so lines must come in log order. Finish closes the
 * decoders, numbers their sessions across processes and moves the result out, so it is the last
 * call on a reader.
 */
#include "field_log.h"

#include <algorithm>
#include <cstring>

#include "library_lines.h"
#include "schedVeloLogMessages.h"

namespace camsched_tools {
namespace {

constexpr std::string_view kTag = ZrVeloSched::kLogTag;
// The LL makes this a 64-bit product: 15811200000 does not fit a 32-bit int.
constexpr int64_t kHalfYearMs = 183LL * 86400000;
constexpr size_t kGarbledText = 120;

bool Contains(std::string_view text, std::string_view word) {
    return text.size() >= word.size() && memmem(text.data(), text.size(), word.data(), word.size()) != nullptr;
}

bool Blank(std::string_view text) {
    for (const char c : text)
        if (c != ' ' && c != '\t' && c != '\r') return false;
    return true;
}

// Whether a line that does not name the library's tag is logcat's, without
// reading it whole: its first bytes are a time, a priority and tag, or a
// long header.
bool LooksLikeLogcat(std::string_view text) {
    if (text.empty()) return false;
    const char c = text[0];
    if (c >= '0' && c <= '9') return true;
    // A leading space counts as padding before a time only if something follows it; spaces alone
    // are other text.
    if (c == ' ') return text.find_first_not_of(' ') != std::string_view::npos;
    return text.size() > 1 && text[1] == '/' && PriorityOfLetter(c) != 0;
}

}  // namespace

FieldLogReader::FieldLogReader(FieldReadOptions options) : m_options(std::move(options)) {}

FieldLogReader::~FieldLogReader() = default;

ProcessDecoder* FieldLogReader::Process(bool hasPid, int pid) {
    // Entries without a pid share the slot {false, 0}, which stays apart from a real pid 0 at
    // {true, 0}.
    auto& slot = m_processes[{hasPid, hasPid ? pid : 0}];
    if (!slot) slot = std::make_unique<ProcessDecoder>(m_options.label, m_options.config, hasPid, pid);
    return slot.get();
}

Stamp FieldLogReader::StampOf(const DeviceTime& time, size_t number) {
    Stamp s;
    s.kind = time.kind;
    s.yearKnown = time.yearKnown;
    if (time.kind == TimeKind::None) {
        // Without a time the line number takes its place, so that later lines still get larger
        // stamps.
        s.absMs = static_cast<int64_t>(number);
        return s;
    }
    if (time.kind != TimeKind::Dated || time.yearKnown) {
        s.absMs = AbsoluteMs(time);
        return s;
    }
    DeviceTime t = time;
    t.year = m_year;
    s.absMs = AbsoluteMs(t);
    // After 12-31 of 2001, 01-01 first comes out 364 days earlier, more than the 183 allowed, so
    // the year becomes 2002. A line only slightly out of order keeps its year.
    if (m_haveDated && s.absMs < m_lastDatedMs - kHalfYearMs) {
        t.year = ++m_year;
        s.absMs = AbsoluteMs(t);
    }
    m_haveDated = true;
    m_lastDatedMs = s.absMs;
    return s;
}

void FieldLogReader::Garble(std::string_view text, size_t number, ProcessDecoder* process) {
    ++m_log.garbledCount;
    if (m_log.garbled.size() < FieldLog::kGarbledKept) {
        GarbledLine g;
        g.line = number;
        g.text = std::string(text.substr(0, kGarbledText));
        m_log.garbled.push_back(std::move(g));
    }
    if (process) process->Garbled(number);
}

void FieldLogReader::Entry(const LogcatEntry& entry, std::string_view message, size_t number) {
    if (entry.tag != kTag) {
        ++m_log.otherTags;
        return;
    }
    ProcessDecoder* process = Process(entry.hasPid, entry.pid);
    LibraryLine line;
    // A line that cannot be read returns before StampOf, so a date on it cannot move the year on.
    if (!ReadLibraryLine(message, &line)) {
        Garble(message, number, process);
        return;
    }
    ++m_log.libraryLines;
    process->Take(number, StampOf(entry.time, number), entry.priority, message, line);
}

void FieldLogReader::Line(std::string_view text, size_t number) {
    m_log.lines = number;
    LogcatEntry entry;
    if (m_inLong) {
        if (Blank(text)) {
            m_inLong = false;
            ++m_log.otherText;
            return;
        }
        // Another long header may follow without a blank line; it falls through and is parsed
        // again below as a new entry.
        if (text.substr(0, 2) != "[ " || ParseLogcatLine(text, &entry) != LogcatShape::LongHeader) {
            // One entry per line of its message.
            LogcatEntry line = m_long;
            line.tag = m_longTag;
            // Of another tag's message only the first line reaches Entry, so a message of three
            // lines adds one to otherTags.
            if (m_longLines++ > 0 && line.tag != kTag) return;
            Entry(line, text, number);
            return;
        }
    }
    const bool named = Contains(text, kTag);
    // Long headers are parsed whatever their tag, because they decide how the lines after them are
    // read.
    if (!named && text.substr(0, 2) != "[ ") {
        if (LooksLikeLogcat(text))
            ++m_log.otherTags;
        else
            ++m_log.otherText;
        return;
    }
    switch (ParseLogcatLine(text, &entry)) {
        case LogcatShape::Line:
            Entry(entry, entry.message, number);
            return;
        case LogcatShape::LongHeader:
            m_inLong = true;
            m_long = entry;
            m_longTag = std::string(entry.tag);
            m_longLines = 0;
            return;
        case LogcatShape::Divider:
            ++m_log.otherText;
            return;
        case LogcatShape::Other:
            break;
    }
    // The line names the tag but has no logcat shape, so there is no pid to choose a decoder by.
    if (named)
        Garble(text, number, nullptr);
    else
        ++m_log.otherText;
}

FieldLog FieldLogReader::Finish() {
    // Every process's sessions, in the order they begin in the log.
    std::vector<std::pair<size_t, FieldSession*>> order;
    for (auto& kv : m_processes) {
        kv.second->Finish();
        for (FieldSession& s : kv.second->Sessions()) order.emplace_back(s.firstLine, &s);
    }
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::map<const FieldSession*, int> numbers;
    for (size_t i = 0; i < order.size(); ++i) numbers[order[i].second] = static_cast<int>(i + 1);
    for (auto& kv : m_processes) {
        std::deque<FieldSession>& list = kv.second->Sessions();
        // This needs the numbers of all sessions, hence a pass of its own after the sort.
        for (size_t i = 0; i < list.size(); ++i) list[i].follows = i ? numbers[&list[i - 1]] : 0;
    }
    m_log.sessions.reserve(order.size());
    for (auto& o : order) {
        o.second->number = numbers[o.second];
        m_log.sessions.push_back(std::move(*o.second));
    }
    m_processes.clear();
    return std::move(m_log);
}

FieldLog ReadFieldLogText(std::string_view text, const FieldReadOptions& options) {
    FieldLogReader reader(options);
    size_t number = 0;
    while (!text.empty()) {
        const size_t nl = text.find('\n');
        reader.Line(text.substr(0, nl), ++number);
        // A last line without a newline has been read by now; a newline at the very end adds no
        // empty line.
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
    return reader.Finish();
}

}  // namespace camsched_tools
