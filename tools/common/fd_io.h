// Writing to a file descriptor, for the tools' file module.
#ifndef CAMSCHED_TOOLS_FD_IO_H
#define CAMSCHED_TOOLS_FD_IO_H

#include <cstddef>

namespace camsched_tools {

// All of length bytes, through interruptions and short writes; false with
// errno set otherwise.
bool WriteAll(int fd, const unsigned char* data, size_t length);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_FD_IO_H
