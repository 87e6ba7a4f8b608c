// What a tool needs on disk for a moment and nobody may find afterwards:
// files without a name, a private folder in TMPDIR, and the removal of every
// temporary name when SIGINT, SIGTERM or SIGHUP ends the process.
#ifndef CAMSCHED_TOOLS_SCRATCH_FILES_H
#define CAMSCHED_TOOLS_SCRATCH_FILES_H

#include <cstddef>
#include <string>
#include <vector>

namespace camsched_tools {

// Installs the handlers that remove the names registered below and then
// end the process with the signal's own status.
void RemoveScratchOnSignals();

// Registers a name for removal should a signal end the process (names are
// removed last first, so a folder's content goes before the folder); -1
// when the table is full. Unregister once the name is gone or kept.
int RegisterScratch(const std::string& path);
void UnregisterScratch(int id);

// mkostemp of pattern (its last six characters "XXXXXX"), the name made
// registered as above with no moment between; the file's descriptor, or -1.
int CreateScratchFile(std::string* pattern, int* id);

// A file with no name in any folder, gone with the process whatever ends it;
// Path() opens it again ("/proc/self/fd/N").
class AnonymousFile {
public:
    AnonymousFile() = default;
    ~AnonymousFile();
    AnonymousFile(const AnonymousFile&) = delete;
    AnonymousFile& operator=(const AnonymousFile&) = delete;

    bool Create(const unsigned char* data, size_t length, std::string* why);
    std::string Path() const;
    void Close();

private:
    int m_fd = -1;
};

// A private folder (mode 0700) in TMPDIR, removed with the links put in it
// on destruction and on the signals above.
class ScratchFolder {
public:
    ScratchFolder() = default;
    ~ScratchFolder() { Remove(); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    bool Create(std::string* why);
    // A symbolic link at relative (folders on the way made) pointing to target.
    bool Link(const std::string& relative, const std::string& target, std::string* why);
    void Remove();
    const std::string& path() const { return m_path; }

private:
    bool Add(const std::string& path, bool folder, const std::string& target, std::string* why);

    std::string m_path;
    std::vector<std::pair<std::string, int>> m_names;  // made, in order, with their registration
};

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_SCRATCH_FILES_H
