/*
 * Reads one line in any of logcat's text formats and reports its shape, with time, process,
 * priority, tag and message in the entry. ParseLogcatLine strips line end and colour, then chooses
 * by the first characters: a divider, a long header, a brief body, or a time followed by a brief
 * or threadtime body. The body parsers share one Cursor and go on from where Time left it. Parsers
 * fill the entry as they go, so after LogcatShape::Other it may be partly filled and must not be
 * used.
 */
#include "logcat.h"

#include <android/log.h>

#include <cstdint>

namespace camsched_tools {
namespace {

using View = std::string_view;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }

// A cursor over one line.
class Cursor {
public:
    explicit Cursor(View text) : m_text(text) {}

    bool AtEnd() const { return m_at >= m_text.size(); }
    // Gives '\0' past the end, so loops that wait for a certain character stop there without a
    // length check.
    char Peek(size_t ahead = 0) const { return m_at + ahead < m_text.size() ? m_text[m_at + ahead] : '\0'; }
    size_t At() const { return m_at; }
    void Seek(size_t at) { m_at = at; }
    View Rest() const { return m_text.substr(m_at < m_text.size() ? m_at : m_text.size()); }
    View Text() const { return m_text; }

    size_t Spaces() {
        const size_t from = m_at;
        while (Peek() == ' ') ++m_at;
        return m_at - from;
    }
    bool Take(char c) {
        if (Peek() != c) return false;
        ++m_at;
        return true;
    }
    // A word that does not match leaves the cursor where it was, unlike Digits, which keeps what
    // it consumed.
    bool Take(View word) {
        if (m_text.substr(m_at, word.size()) != word) return false;
        m_at += word.size();
        return true;
    }
    // A run of decimal digits, at most max of them (and at least min).
    bool Digits(size_t min, size_t max, int64_t* value, size_t* count = nullptr) {
        size_t n = 0;
        int64_t v = 0;
        // Stops at max even if more digits follow, leaving them for the caller to refuse. The
        // callers' limits, at most 12, keep v far from overflowing.
        while (n < max && IsDigit(Peek())) {
            v = v * 10 + (Peek() - '0');
            ++m_at;
            ++n;
        }
        // Set even on failure; value is written only on success.
        if (count) *count = n;
        if (n < min) return false;
        *value = v;
        return true;
    }
    // Takes its arguments in another order than Digits: the value comes first.
    bool Number(int* value, size_t min, size_t max) {
        int64_t v = 0;
        if (!Digits(min, max, &v)) return false;
        *value = static_cast<int>(v);
        return true;
    }

private:
    View m_text;
    size_t m_at = 0;
};

bool Fraction(Cursor* c, int* millis) {
    if (!c->Take('.')) return false;
    int64_t v = 0;
    size_t n = 0;
    // One to nine digits are scaled to thousandths: ".5" gives 500, and ".123456" gives 123, cut
    // and not rounded.
    if (!c->Digits(1, 9, &v, &n)) return false;
    while (n < 3) {
        v *= 10;
        ++n;
    }
    while (n > 3) {
        v /= 10;
        --n;
    }
    *millis = static_cast<int>(v);
    return true;
}

bool TimeOfDay(Cursor* c, DeviceTime* t) {
    // Seconds may be 60, for a leap second.
    return c->Number(&t->hour, 2, 2) && t->hour < 24 && c->Take(':') && c->Number(&t->minute, 2, 2) && t->minute < 60 &&
           c->Take(':') && c->Number(&t->second, 2, 2) && t->second < 61 && Fraction(c, &t->millis);
}

// "MM-DD HH:MM:SS.fff", "YYYY-MM-DD HH:MM:SS.fff" or "SSSS.fff" (seconds
// since 1970, or since boot when below 10^9: no device runs 31 years), then
// a zone if -v zone wrote one.
bool Time(Cursor* c, DeviceTime* t) {
    const size_t start = c->At();
    c->Spaces();
    const size_t digitsAt = c->At();
    int64_t first = 0;
    size_t n = 0;
    if (!c->Digits(1, 12, &first, &n)) return false;
    // The number of digits tells the two dates apart: in "12-31" the first number is the month, in
    // "2024-12-31" the year.
    if (c->Peek() == '-' && (n == 2 || n == 4)) {
        t->kind = TimeKind::Dated;
        t->yearKnown = n == 4;
        c->Take('-');
        if (t->yearKnown) {
            t->year = static_cast<int>(first);
            if (!c->Number(&t->month, 2, 2) || !c->Take('-')) return false;
        } else {
            t->month = static_cast<int>(first);
        }
        if (!c->Number(&t->day, 2, 2) || !c->Take(' ') || !TimeOfDay(c, t)) return false;
        if (t->month < 1 || t->month > 12 || t->day < 1 || t->day > 31) return false;
    } else if (c->Peek() == '.' && digitsAt - start <= 12) {
        t->seconds = first;
        t->kind = first >= 1000000000 ? TimeKind::Epoch : TimeKind::Monotonic;
        if (!Fraction(c, &t->millis)) return false;
    } else {
        return false;
    }
    // A zone: "+0100", "-0800" or "UTC"; not a priority ("I/").
    const size_t before = c->At();
    if (c->Spaces() > 0) {
        const size_t word = c->At();
        if ((c->Peek() == '+' || c->Peek() == '-') && IsDigit(c->Peek(1))) {
            c->Take(c->Peek());
            int64_t zone = 0;
            size_t digits = 0;
            if (c->Digits(4, 4, &zone, &digits) && c->Peek() == ' ') return true;
        } else {
            size_t letters = 0;
            while (IsUpper(c->Peek(letters))) ++letters;
            // At least two letters are needed, so that a single priority letter is not taken for a
            // zone.
            if (letters >= 2 && letters <= 5 && c->Peek(letters) == ' ') {
                c->Seek(word + letters);
                return true;
            }
        }
    }
    // No zone was found, so the spaces and anything tried after them are given back.
    c->Seek(before);
    return true;
}

// "P/tag(  pid): message" or "P/tag(pid:tid): message" or "P/tag: message".
bool BriefBody(Cursor* c, LogcatEntry* e) {
    e->priority = PriorityOfLetter(c->Peek());
    if (!e->priority || c->Peek(1) != '/') return false;
    c->Seek(c->At() + 2);
    const View rest = c->Rest();
    for (size_t open = 0; open < rest.size(); ++open) {
        if (rest[open] == '(') {
            // Each '(' is tried with a cursor of its own, so a failed try changes nothing. In
            // "cam(hal)(  42): hi" the first holds no number and the second gives pid 42 and the
            // tag "cam(hal)".
            Cursor p(rest.substr(open + 1));
            p.Spaces();
            int pid = 0, tid = 0;
            if (!p.Number(&pid, 1, 10)) continue;
            bool withTid = false;
            if (p.Take(':')) {
                p.Spaces();
                if (!p.Number(&tid, 1, 10)) continue;
                withTid = true;
            }
            if (!p.Take(')') || !p.Take(':') || !(p.AtEnd() || p.Take(' '))) continue;
            View tag = rest.substr(0, open);
            while (!tag.empty() && tag.back() == ' ') tag.remove_suffix(1);
            e->tag = tag;
            e->hasPid = true;
            e->pid = pid;
            // Where the format gives no thread, the pid stands for it.
            e->tid = withTid ? tid : pid;
            e->message = p.Rest();
            return true;
        }
        // The first colon before a space or the line's end closes the tag, so parentheses later in
        // the message are not taken for a pid. hasPid keeps its default here.
        if (rest[open] == ':' && (open + 1 == rest.size() || rest[open + 1] == ' ')) {
            // The tag format: no process at all.
            View tag = rest.substr(0, open);
            while (!tag.empty() && tag.back() == ' ') tag.remove_suffix(1);
            e->tag = tag;
            e->message = rest.substr(open + 1 < rest.size() ? open + 2 : rest.size());
            return true;
        }
    }
    return false;
}

// "[uid] pid tid P tag: message", the threadtime columns after the time.
bool ThreadtimeBody(Cursor* c, LogcatEntry* e) {
    int numbers[3] = {0, 0, 0};
    int count = 0;
    for (;;) {
        c->Spaces();
        // The columns end at a priority letter standing alone; a longer word that begins with such
        // a letter does not end them.
        if (IsUpper(c->Peek()) && c->Peek(1) == ' ' && PriorityOfLetter(c->Peek())) break;
        // A uid may be a name ("u0_a123", "root") before pid and tid.
        const size_t from = c->At();
        int value = 0;
        if (c->Number(&value, 1, 10) && (c->Peek() == ' ')) {
            if (count == 3) return false;
            numbers[count++] = value;
            continue;
        }
        // A word may begin with digits without being a number, so the cursor returns to its start.
        // A name is allowed only before the numbers, and it is skipped without being counted.
        c->Seek(from);
        if (count != 0) return false;
        while (!c->AtEnd() && c->Peek() != ' ') c->Seek(c->At() + 1);
        // Nothing was skipped, so the line has ended without a priority; returning here also ends
        // the loop.
        if (c->At() == from) return false;
    }
    if (count < 2) return false;
    e->hasPid = true;
    // Counted from the back because a uid may come first: "10123 812 900 I" gives pid 812 and tid
    // 900.
    e->pid = numbers[count - 2];
    e->tid = numbers[count - 1];
    e->priority = PriorityOfLetter(c->Peek());
    c->Seek(c->At() + 2);
    const View rest = c->Rest();
    const size_t colon = rest.find(": ");
    size_t end = colon;
    // With an empty message the line may end right at the colon, its trailing space lost. A colon
    // inside the tag is no end, as no space follows it.
    if (colon == View::npos) {
        if (rest.empty() || rest.back() != ':') return false;
        end = rest.size() - 1;
    }
    View tag = rest.substr(0, end);
    while (!tag.empty() && tag.back() == ' ') tag.remove_suffix(1);
    e->tag = tag;
    e->message = colon == View::npos ? View() : rest.substr(colon + 2);
    return true;
}

// "[ time [uid:] pid: tid P/tag ]"
bool LongHeader(Cursor* c, LogcatEntry* e) {
    if (!c->Take("[ ")) return false;
    if (!Time(c, &e->time)) return false;
    int numbers[3] = {0, 0, 0};
    int count = 0;
    for (;;) {
        c->Spaces();
        int value = 0;
        const size_t from = c->At();
        if (!c->Number(&value, 1, 10)) {
            c->Seek(from);
            break;
        }
        if (count == 3) return false;
        numbers[count++] = value;
        // The colon is optional, so the same loop reads uid, pid and tid, whether or not one
        // follows the number.
        c->Take(':');
    }
    if (count < 2) return false;
    e->hasPid = true;
    e->pid = numbers[count - 2];
    e->tid = numbers[count - 1];
    e->priority = PriorityOfLetter(c->Peek());
    if (!e->priority || c->Peek(1) != '/') return false;
    c->Seek(c->At() + 2);
    View rest = c->Rest();
    // The tag runs to the closing bracket and may hold spaces or brackets itself, so the end is
    // checked from the back.
    if (rest.size() < 2 || rest.substr(rest.size() - 2) != " ]") return false;
    rest.remove_suffix(2);
    while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
    e->tag = rest;
    return true;
}

// Colour (-v color) wraps a line in escape sequences.
View Uncoloured(View text) {
    // Removes one sequence at the start, up to its 'm', and one reset at the end; escapes
    // elsewhere stay in the text.
    if (text.size() > 2 && text[0] == '\x1b' && text[1] == '[') {
        const size_t m = text.find('m');
        if (m != View::npos) text.remove_prefix(m + 1);
    }
    static constexpr View kReset = "\x1b[0m";
    if (text.size() >= kReset.size() && text.substr(text.size() - kReset.size()) == kReset)
        text.remove_suffix(kReset.size());
    return text;
}

}  // namespace

int PriorityOfLetter(char letter) {
    switch (letter) {
        case 'V':
            return ANDROID_LOG_VERBOSE;
        case 'D':
            return ANDROID_LOG_DEBUG;
        case 'I':
            return ANDROID_LOG_INFO;
        case 'W':
            return ANDROID_LOG_WARN;
        case 'E':
            return ANDROID_LOG_ERROR;
        case 'F':
        case 'A':
            return ANDROID_LOG_FATAL;
        case 'S':
            return ANDROID_LOG_SILENT;
        default:
            // 0 serves as "no priority" for the callers, which test the result as a condition.
            return 0;
    }
}

LogcatShape ParseLogcatLine(std::string_view text, LogcatEntry* e) {
    *e = LogcatEntry();
    // The carriage return goes first, because the colour reset is looked for at the very end of
    // the text.
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    text = Uncoloured(text);
    if (text.substr(0, 10) == "--------- ") return LogcatShape::Divider;
    Cursor c(text);
    if (text.substr(0, 2) == "[ ") return LongHeader(&c, e) ? LogcatShape::LongHeader : LogcatShape::Other;
    if (PriorityOfLetter(c.Peek()) && c.Peek(1) == '/')
        return BriefBody(&c, e) ? LogcatShape::Line : LogcatShape::Other;
    // Past the time, the body alone decides the format: a letter and a slash mean the brief
    // layout, and anything else must have the threadtime columns.
    if (!Time(&c, &e->time)) return LogcatShape::Other;
    c.Spaces();
    if (PriorityOfLetter(c.Peek()) && c.Peek(1) == '/')
        return BriefBody(&c, e) ? LogcatShape::Line : LogcatShape::Other;
    return ThreadtimeBody(&c, e) ? LogcatShape::Line : LogcatShape::Other;
}

}  // namespace camsched_tools
