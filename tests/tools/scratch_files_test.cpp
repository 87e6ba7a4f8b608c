// The temporary names of the tools: removed when a signal ends the process,
// and anonymous files that no folder ever shows.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "process.h"
#include "scratch_files.h"

namespace camsched_tools {
namespace {

using camsched_tools_test::Entries;
using camsched_tools_test::ReadText;
using camsched_tools_test::Scratch;

class ScratchOnSignal : public ::testing::TestWithParam<int> {};

// The child makes its folder, reports one byte through the pipe and sleeps. The parent signals
// only after reading that byte, so the signal finds the folder in place and the handling set up.
TEST_P(ScratchOnSignal, LeavesNothingBehind) {
    Scratch base;
    // Set before the fork, so that the child inherits it and its folder lands where the parent
    // looks.
    setenv("TMPDIR", base.path().c_str(), 1);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        RemoveScratchOnSignals();
        ScratchFolder folder;
        std::string why;
        const bool made = folder.Create(&why) && folder.Link("odm/etc/config.xml", "/nowhere", &why);
        if (write(ready[1], made ? "y" : "n", 1) != 1) _exit(3);
        pause();
        // Reached only if a handler returns instead of ending the process. _exit runs no
        // destructors, so the child's copy of base cannot remove the folder and hide a failed
        // cleanup.
        _exit(4);
    }
    char made = 0;
    ASSERT_EQ(read(ready[0], &made, 1), 1);
    EXPECT_EQ(made, 'y');
    EXPECT_EQ(Entries(base.path()).size(), 1u) << "the folder is there while the process lives";
    kill(child, GetParam());
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Cleaning up and then exiting normally would not do: the parent must still see death by the
    // signal sent.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam()) << "the signal's own end, status " << status;
    EXPECT_TRUE(Entries(base.path()).empty());
    close(ready[0]);
    close(ready[1]);
    unsetenv("TMPDIR");
}

INSTANTIATE_TEST_SUITE_P(Signals, ScratchOnSignal, ::testing::Values(SIGINT, SIGTERM, SIGHUP));

TEST(AnonymousFile, HoldsItsBytesUnderNoName) {
    Scratch base;
    setenv("TMPDIR", base.path().c_str(), 1);
    AnonymousFile file;
    std::string why;
    const std::string bytes = "sealed bytes\n";
    ASSERT_TRUE(file.Create(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &why)) << why;
    EXPECT_EQ(ReadText(file.Path()), bytes);
    EXPECT_EQ(ReadText(file.Path()), bytes) << "every opening reads from the start";
    // Checked while file is still open, so the absence of a name is not the result of its
    // destructor.
    EXPECT_TRUE(Entries(base.path()).empty());
    unsetenv("TMPDIR");
}

}  // namespace
}  // namespace camsched_tools
