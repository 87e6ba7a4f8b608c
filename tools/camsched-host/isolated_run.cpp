/*
 * Forks, runs the work in the child and carries its returned text back through a pipe; the exit
 * status tells the parent whether that text is complete.
 */
#include "isolated_run.h"

#include <errno.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "fd_io.h"

namespace camsched_tools {

bool RunIsolated(const std::function<std::string()>& work, std::string* answer, std::string* why) {
    int fds[2];
    if (pipe(fds) != 0) {
        *why = std::string("cannot make a pipe: ") + std::strerror(errno);
        return false;
    }
    // What stdio holds would otherwise be written twice.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid < 0) {
        *why = std::string("cannot start a process: ") + std::strerror(errno);
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0) {
        close(fds[0]);
        const std::string result = work();
        // _exit does not flush stdio, so the work's output is flushed here, and a failure counts
        // as a failed run.
        const bool flushed = std::fflush(stdout) == 0 && std::fflush(stderr) == 0;
        const bool sent =
            flushed && WriteAll(fds[1], reinterpret_cast<const unsigned char*>(result.data()), result.size());
        close(fds[1]);
        _exit(sent ? 0 : 1);
    }
    // While the parent held this end open, its read would never meet the end of the pipe.
    close(fds[1]);
    answer->clear();
    // Reading comes before waitpid: a child with more text than the pipe holds would otherwise
    // block while the parent waited for it.
    const bool read = ReadAll(fds[0], answer);
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status)) {
        *why = "the scenario's process ended with signal " + std::to_string(WTERMSIG(status));
        return false;
    }
    if (!read || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        *why = "the scenario's process ended without its report";
        return false;
    }
    return true;
}

}  // namespace camsched_tools
