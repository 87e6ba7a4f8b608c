// camsched-config's commands run in this process with a hook on every block
// the C library takes back: none may still hold the plain text.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "check_command.h"
#include "commands.h"
#include "diff_command.h"
#include "process.h"
#include "query_command.h"
#include "table_command.h"

namespace {

// In a scene name, an unknown tag's name and a comment: in the parser's copy
// of the text, in the parsed entries, in findings and in JSON strings.
const char kMarker[] = "qzPlainTextMarkerzq";

std::atomic<bool> g_watching{false};
std::atomic<size_t> g_marked{0};

// Called for every block freed; allocates nothing.
void Inspect(const volatile void* block, size_t size) {
    if (!g_watching || !block || size < sizeof kMarker - 1) return;
    if (memmem(const_cast<const void*>(block), size, kMarker, sizeof kMarker - 1)) ++g_marked;
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*));
extern "C" size_t __sanitizer_get_allocated_size(const volatile void*);
namespace {
void MallocHook(const volatile void*, size_t) {}  // both are required
void FreeHook(const volatile void* block) { Inspect(block, block ? __sanitizer_get_allocated_size(block) : 0); }
const int kHooked = __sanitizer_install_malloc_and_free_hooks(MallocHook, FreeHook);
}  // namespace
#else
// The C library's own free, under the name it exports for this.
extern "C" void __libc_free(void*);
extern "C" void free(void* block) noexcept {
    if (block) Inspect(block, malloc_usable_size(block));
    __libc_free(block);
}
namespace {
const int kHooked = 1;
}  // namespace
#endif

namespace camsched_tools {
namespace {

using camsched_tools_test::ReadText;
using camsched_tools_test::ReplaceOnce;
using camsched_tools_test::Scratch;

const std::string kExamples = CAMSCHED_EXAMPLES_DIR;

// The commands' output goes nowhere while they run.
class Silenced {
public:
    Silenced() {
        std::fflush(stdout);
        std::fflush(stderr);
        m_out = dup(STDOUT_FILENO);
        m_err = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        close(null);
    }
    ~Silenced() {
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(m_out, STDOUT_FILENO);
        dup2(m_err, STDERR_FILENO);
        close(m_out);
        close(m_err);
    }
    Silenced(const Silenced&) = delete;
    Silenced& operator=(const Silenced&) = delete;

private:
    int m_out = -1, m_err = -1;
};

// How many blocks freed while run ran held the marker.
size_t MarkedFrees(const std::function<void()>& run) {
    Silenced quiet;
    g_marked = 0;
    g_watching = true;
    run();
    g_watching = false;
    return g_marked;
}

TEST(PlainTextWipe, NoBlockFreedByCheckQueryDiffOrTheViewsHoldsThePlainText) {
    ASSERT_NE(kHooked, 0);
    const std::string marker = kMarker;
    std::string text = ReadText(kExamples + "/camerapowerconfig.xml");
    text = ReplaceOnce(text, "name=\"professionalPreview\"", "name=\"professional" + marker + "\"");
    text = ReplaceOnce(text, "<VELO_TAG_GPU_MIN>285</VELO_TAG_GPU_MIN>",
                       "<VELO_TAG_GPU_MIN>285</VELO_TAG_GPU_MIN><VELO_TAG_" + marker + ">1</VELO_TAG_" + marker +
                           "><!-- " + marker + " -->");
    Scratch dir;
    const std::string file = dir.Write("marked.xml", text);
    const std::string sealed = dir.path() + "/sealed.xml";
    setenv("CAMSCHED_KEY_FILE", (kExamples + "/demo.key").c_str(), 1);
    ASSERT_EQ(MarkedFrees([&] { RunEncrypt(file, sealed); }), 0u) << "encrypt";
    text.clear();
    text.shrink_to_fit();

    for (const std::string& input : {file, sealed}) {
        for (bool json : {false, true}) {
            CheckOptions check;
            check.files = {input};
            check.format = json ? "sarif" : "text";
            check.verbose = !json;
            EXPECT_EQ(MarkedFrees([&] { RunCheck(check); }), 0u)
                << "check " << input << (json ? " --format sarif" : " -v");
            DiffOptions diff;
            diff.a = kExamples + "/camerapowerconfig.xml";
            diff.b = input;
            diff.format = json ? "json" : "markdown";
            EXPECT_EQ(MarkedFrees([&] { RunDiff(diff); }), 0u) << "diff " << input;
            TableOptions table;
            table.file = input;
            table.format = json ? "json" : "text";
            EXPECT_EQ(MarkedFrees([&] { RunTable(table); }), 0u) << "table " << input;
            EXPECT_EQ(MarkedFrees([&] { RunPicture(table, "-"); }), 0u) << "picture " << input;
            QueryOptions query;
            query.file = input;
            query.scene = "thirdPartyApp";
            query.request.app = "com.vantoa.camera";
            query.request.sweep = !json;
            query.verbose = true;
            query.json = json;
            EXPECT_EQ(MarkedFrees([&] { RunQueryCommand(query); }), 0u) << "query " << input;
        }
    }
    EXPECT_EQ(MarkedFrees([&] { RunDecrypt(sealed, "-"); }), 0u) << "decrypt";
}

}  // namespace
}  // namespace camsched_tools
