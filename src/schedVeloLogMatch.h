// Reads a line of the library's log back against the named message it was
// written from (schedVeloLogMessages.h), for tools and tests that learn
// from the log. Not part of the shipped library.
#ifndef CAMSCHED_SCHEDVELOLOGMATCH_H
#define CAMSCHED_SCHEDVELOLOGMATCH_H

#include <string>
#include <vector>

namespace ZrVeloSched {

// True when `message` (a whole line as logged, "function<line>: text") is
// exactly what `format` writes for some values; `fields` then holds those
// values' texts in the order of the conversions, so the function and the
// line come first. %d, %u, %lld, %llu, %p and %s are read; a %s takes the
// shortest text that lets the rest match.
bool MatchLogMessage(const char* format, const std::string& message, std::vector<std::string>* fields);

}  // namespace ZrVeloSched

#endif  // CAMSCHED_SCHEDVELOLOGMATCH_H
