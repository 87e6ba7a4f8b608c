// The tools' one way to their files. Inputs are regular files or standard
// input, read whole within a limit per kind of file; outputs go to a new
// file of mode 0600 beside the target, flushed and renamed into place, and
// never to an input of the run, a symbolic link or a folder; standard output
// is checked to the last byte. No other code of the tools opens a file.
#ifndef CAMSCHED_TOOLS_FILE_IO_H
#define CAMSCHED_TOOLS_FILE_IO_H

#include <cstddef>
#include <string>
#include <vector>

#include "secret.h"

namespace camsched_tools {

enum class InputKind {
    Configuration,  // plain or encrypted, no line limit
    Scenario,
    Properties,  // name=value lines for the property store
    Log,         // a device's log
    Platform,    // a platform description
    DeviceFile,  // one file of a copy of a device's /sys
};

struct InputLimits {
    const char* label;  // how messages name one: "scenario ", "" for a configuration
    const char* what;   // "a scenario"
    size_t maxBytes;
    size_t maxLine;  // 0: not read as lines
};

const InputLimits& LimitsOf(InputKind kind);

// First thing in main: standard streams the tool was started without get a
// stand-in that fails every use (so no file opened later becomes one of
// them), a file size limit fails a write instead of killing the process,
// and temporary names are removed on SIGINT, SIGTERM and SIGHUP.
void PrepareProcessFiles();

// How an input is named in messages: "<stdin>" for "-".
std::string DisplayName(const std::string& path);

// Reads all of path ("-": standard input) into data. A FIFO, socket, device
// or folder is refused before anything is read, so none can hang the tool.
bool ReadInput(const std::string& path, InputKind kind, Secret* data, std::string* why);

// The names in a folder, sorted, without "." and "..". False with why when
// it cannot be read.
bool ListFolder(const std::string& path, std::vector<std::string>* names, std::string* why);

// Records a file that something else reads (the key, the library, a
// device's configuration) as an input of the run, which no output replaces.
void NoteInput(const std::string& path);

// Whether path can be written as an output of this run; it is then one. "-"
// always can. Refused: an input of the run (by device and inode, whatever
// the name), a symbolic link, a folder or other non-regular file, an output
// already claimed, a folder that does not exist.
bool ClaimOutput(const std::string& path, std::string* why);

// Writes all of data to path ("-": standard output, after what stdio holds).
// A failure at any step leaves an existing file as it was.
bool WriteOutput(const std::string& path, const unsigned char* data, size_t length, std::string* why);
bool WriteOutput(const std::string& path, const std::string& text, std::string* why);

// Writes text over path, an input of this run that the user asked to have
// rewritten (a fix), the safe way: a new file beside it with its mode,
// renamed over it. path must still be the same file it was when read.
bool RewriteInput(const std::string& path, const std::string& text, std::string* why);

// Flushes and closes standard output; false when anything written to it
// was lost. Call last.
bool FinishStandardOutput(std::string* why);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_FILE_IO_H
