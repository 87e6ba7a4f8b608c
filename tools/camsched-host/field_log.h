// A device's log read as it comes, line by line: the library's lines go to
// one decoder per process, everything else is counted and dropped, so that
// memory grows with the library's lines and not with the file.
#ifndef CAMSCHED_TOOLS_FIELD_LOG_H
#define CAMSCHED_TOOLS_FIELD_LOG_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "field_decoder.h"
#include "field_session.h"
#include "logcat.h"

namespace camsched_tools {

struct FieldReadOptions {
    std::string label;                    // the log as messages name it
    const FieldConfig* config = nullptr;  // --config, if given
};

// A line of the library that reads as none of its messages.
struct GarbledLine {
    size_t line = 0;
    std::string text;  // as far as it goes, shortened
};

struct FieldLog {
    std::vector<FieldSession> sessions;  // every process's, numbered in the order they begin
    size_t lines = 0;
    size_t libraryLines = 0;  // read as the library's messages, every process
    size_t otherTags = 0;     // logcat entries of other tags
    size_t otherText = 0;     // lines logcat did not write, its dividers and blank lines
    size_t garbledCount = 0;
    std::vector<GarbledLine> garbled;  // the first kGarbledKept of them
    static constexpr size_t kGarbledKept = 1000;
};

class FieldLogReader {
public:
    explicit FieldLogReader(FieldReadOptions options);
    ~FieldLogReader();
    FieldLogReader(const FieldLogReader&) = delete;
    FieldLogReader& operator=(const FieldLogReader&) = delete;

    // Each line of the log in order, without its newline, numbered from 1.
    void Line(std::string_view text, size_t number);
    // The sessions, once every line was given.
    FieldLog Finish();

private:
    void Entry(const LogcatEntry& entry, std::string_view message, size_t number);
    void Garble(std::string_view text, size_t number, ProcessDecoder* process);
    Stamp StampOf(const DeviceTime& time, size_t number);
    ProcessDecoder* Process(bool hasPid, int pid);

    FieldReadOptions m_options;
    FieldLog m_log;
    std::map<std::pair<bool, int>, std::unique_ptr<ProcessDecoder>> m_processes;

    // The long format: a header, then its message on the lines up to a blank one.
    bool m_inLong = false;
    LogcatEntry m_long;
    std::string m_longTag;
    size_t m_longLines = 0;

    // A log without years is read in consecutive years from one that is
    // not a leap year; a date more than half a year before the last is the
    // next year's.
    int m_year = 2001;
    bool m_haveDated = false;
    int64_t m_lastDatedMs = 0;
};

// The whole of text read at once, for tests and the fuzzer.
FieldLog ReadFieldLogText(std::string_view text, const FieldReadOptions& options);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_FIELD_LOG_H
