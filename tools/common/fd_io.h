// Writing to and reading from a file descriptor, for the tools' file module
// and the pipes between a tool's processes.
#ifndef CAMSCHED_TOOLS_FD_IO_H
#define CAMSCHED_TOOLS_FD_IO_H

#include <cstddef>
#include <string>

namespace camsched_tools {

// All of length bytes, through interruptions and short writes; false with
// errno set otherwise.
bool WriteAll(int fd, const unsigned char* data, size_t length);

// Everything up to the end, through interruptions, appended to out; false
// with errno set on an error.
bool ReadAll(int fd, std::string* out);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_FD_IO_H
