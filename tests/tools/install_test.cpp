// cmake --install into a fresh prefix: the installed tools run on the
// installed example, and a host project finds the library through
// find_package(camsched) and through pkg-config.

#include <gtest/gtest.h>

#include <string>

#include "process.h"

namespace camsched_tools_test {
namespace {

// Installs the build tree once into a temporary prefix and checks that what lands there works on
// its own. The suite setup makes that prefix and the tests reach it through Path and s_prefix, so
// none of them may change it; a test that writes does so in a Scratch of its own. Tools of the
// target start through RunTool, while cmake, readelf and pkg-config start through RunHostProgram.
// BuildProject turns a main.cpp and a CMake target name into a built host program, which the test
// then runs or inspects.
const std::string kCmake = CAMSCHED_CMAKE_COMMAND;
const std::string kBuild = CAMSCHED_BUILD_DIR;

class Installed : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Set before the install is checked, so that after a failed install TearDownTestSuite
        // still has the folder to remove.
        s_prefix = new Scratch();
        const Result r = RunHostProgram({kCmake, "--install", kBuild, "--prefix", s_prefix->path()});
        ASSERT_EQ(r.status, 0) << r.out << r.err;
    }
    static void TearDownTestSuite() {
        delete s_prefix;
        s_prefix = nullptr;
    }
    static std::string Path(const std::string& rel) { return s_prefix->path() + "/" + rel; }

    // Builds a host project of main.cpp against the installed package,
    // linking target; the folder it built in.
    static std::string BuildProject(const Scratch& project, const std::string& main, const std::string& target) {
        project.Write("main.cpp", main);
        project.Write("CMakeLists.txt",
                      "cmake_minimum_required(VERSION 3.20)\nproject(host CXX)\nset(CMAKE_CXX_STANDARD 17)\n"
                      "find_package(camsched 1.0 REQUIRED)\nadd_executable(host main.cpp)\n"
                      "target_link_libraries(host PRIVATE " +
                          target + ")\n");
        const std::string build = project.path() + "/build";
        // CMAKE_PREFIX_PATH makes find_package search the prefix, where lib/cmake/camsched holds
        // the package file. A package that does not accept version 1.0 fails this step.
        const Result configure =
            RunHostProgram({kCmake, "-S", project.path(), "-B", build, "-DCMAKE_PREFIX_PATH=" + s_prefix->path()});
        // ASSERT_EQ returns without a value and so cannot stand in a function that returns a
        // string. Failures are only recorded here, and callers must check HasFailure() before they
        // use the folder.
        EXPECT_EQ(configure.status, 0) << configure.out << configure.err;
        const Result compile = RunHostProgram({kCmake, "--build", build});
        EXPECT_EQ(compile.status, 0) << compile.out << compile.err;
        return build;
    }

    static Scratch* s_prefix;
};

Scratch* Installed::s_prefix = nullptr;

TEST_F(Installed, HostRunsTheExampleSessionFromAnyFolder) {
    // EXPECT rather than ASSERT, so one run names each missing file.
    for (const char* file :
         {"lib/libcamschedVelo.so", "include/camsched/schedVelo.h", "include/camsched/bounded.h", "bin/camsched-config",
          "share/camsched/camerapowerconfig.xsd", "share/camsched/examples/camerapowerconfig.xml",
          "share/camsched/examples/device/odm/etc/camera/zrSched/camerapowerconfig.xml",
          "lib/cmake/camsched/camschedConfig.cmake", "lib/pkgconfig/camsched.pc", "lib/pkgconfig/camsched-headers.pc"})
        EXPECT_TRUE(Exists(Path(file))) << file;
    const std::string examples = Path("share/camsched/examples");
    // Moved elsewhere, the programs still find the library beside them, not in the build folder.
    Scratch moved;
    const Result copy = RunHostProgram({kCmake, "-E", "copy_directory", s_prefix->path(), moved.path()});
    ASSERT_EQ(copy.status, 0) << copy.err;
    const std::string movedExamples = moved.path() + "/share/camsched/examples";
    const Result host =
        RunTool({moved.path() + "/bin/camsched-host", "--brief-init", "--device-root", movedExamples + "/device",
                 "--key", movedExamples + "/demo.key", movedExamples + "/scenarios/camera-session.txt"});
    EXPECT_EQ(host.status, 0) << host.out << host.err;
    EXPECT_NE(host.out.find("process veloEnable OK"), std::string::npos) << host.out;
    const Result check =
        RunTool({moved.path() + "/bin/camsched-config", "check", movedExamples + "/camerapowerconfig.xml"});
    EXPECT_EQ(check.status, 0) << check.out << check.err;
}

// An empty RUNPATH entry makes the loader search the current directory.
TEST_F(Installed, RunpathsHaveNoEmptyEntryInTheBuildOrTheInstall) {
    for (const std::string& file :
         {Path("bin/camsched-host"), Path("bin/camsched-config"), Path("lib/libcamschedVelo.so"),
          kBuild + "/bin/camsched-host", kBuild + "/bin/camsched-config", kBuild + "/lib/libcamschedVelo.so"}) {
        const Result r = RunHostProgram({"readelf", "-d", file});
        ASSERT_EQ(r.status, 0) << file << r.err;
        // readelf prints an entry such as "Library runpath: [...]". An old-style RPATH reads
        // "rpath: [" and does not match, so a file with that or with no entry fails below.
        const size_t open = r.out.find("runpath: [");
        ASSERT_NE(open, std::string::npos) << file << "\n" << r.out;
        // The searched text is 10 characters long, so the value starts at open + 10 and runs up to
        // the closing bracket.
        const std::string path = r.out.substr(open + 10, r.out.find(']', open) - open - 10);
        // An empty entry shows as an empty value, a colon at either end, or two in a row: ":/a",
        // "/a:" and "/a::/b" all fail.
        EXPECT_FALSE(path.empty() || path.front() == ':' || path.back() == ':' || path.find("::") != std::string::npos)
            << file << ": " << path;
        // This holds for the files in the build folder too: even they may not name that folder by
        // its absolute path.
        EXPECT_EQ(path.find(kBuild), std::string::npos) << file << ": " << path;
    }
}

TEST_F(Installed, HostProjectsFindTheLibraryByCMakePackageAndPkgConfig) {
    Scratch project;
    // The table starts zeroed, so the program exits with 0 only if SchedVeloEntry was linked, ran
    // and filled in InitializeFunc.
    const std::string build =
        BuildProject(project,
                     "#include <schedVelo.h>\n#include <bounded.h>\n"
                     "int main() { SchedVeloEntryTable t{}; SchedVeloEntry(&t); return t.InitializeFunc ? 0 : 1; }\n",
                     "camsched::camschedVelo");
    ASSERT_FALSE(HasFailure());
    // A sanitized library in an unsanitized program: its runtime cannot come first.
    const Result run =
        RunHostProgram({build + "/host"}, std::string(), {"ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"});
    EXPECT_EQ(run.status, 0) << run.err;

    // PKG_CONFIG_PATH is searched ahead of the default folders, so the prefix's camsched.pc wins
    // over one installed on the system.
    const Result pc = RunHostProgram({"pkg-config", "--cflags", "--libs", "camsched"}, std::string(),
                                     {"PKG_CONFIG_PATH=" + Path("lib/pkgconfig")});
    ASSERT_EQ(pc.status, 0) << pc.err;
    const size_t include = pc.out.find("-I");
    ASSERT_NE(include, std::string::npos) << pc.out;
    // Takes the text between "-I" and the next space: "-I/p/include -L/p/lib" gives "/p/include".
    const std::string dir = pc.out.substr(include + 2, pc.out.find(' ', include) - include - 2);
    EXPECT_TRUE(Exists(dir + "/schedVelo.h")) << pc.out;
    EXPECT_NE(pc.out.find("-lcamschedVelo"), std::string::npos) << pc.out;
}

// A host that loads the library with dlopen builds against the headers
// alone, by the CMake package and by pkg-config, and links nothing of it.
TEST_F(Installed, DlopenHostsBuildAgainstTheHeadersAlone) {
    Scratch project;
    // The exit code tells the failures apart: 2 when the library does not load, 1 when the entry
    // is not found or leaves the table unfilled. The size check also shows that the library and
    // the installed header agree on the table's size.
    const std::string main =
        "#include <dlfcn.h>\n#include <schedVelo.h>\n"
        "int main(int argc, char** argv) {\n"
        "    void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);\n"
        "    if (!lib) return 2;\n"
        "    auto entry = reinterpret_cast<SchedVeloEntryFn>(dlsym(lib, \"SchedVeloEntry\"));\n"
        "    SchedVeloEntryTable t{};\n"
        "    if (entry) entry(&t);\n"
        "    return t.size == sizeof t && t.InitializeFunc ? 0 : 1;\n"
        "}\n";
    const std::string build = BuildProject(project, main, "camsched::headers");
    ASSERT_FALSE(HasFailure());
    // A linked library would show up as a NEEDED entry in the dynamic section, or its folder in
    // the runpath.
    const Result needed = RunHostProgram({"readelf", "-d", build + "/host"});
    EXPECT_EQ(needed.out.find("camschedVelo"), std::string::npos) << "a dlopen host links no library\n" << needed.out;
    const Result run = RunHostProgram({build + "/host", Path("lib/libcamschedVelo.so")}, std::string(),
                                      {"ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"});
    EXPECT_EQ(run.status, 0) << run.err;

    const Result pc = RunHostProgram({"pkg-config", "--cflags", "--libs", "camsched-headers"}, std::string(),
                                     {"PKG_CONFIG_PATH=" + Path("lib/pkgconfig")});
    ASSERT_EQ(pc.status, 0) << pc.err;
    EXPECT_EQ(pc.out.find("-lcamschedVelo"), std::string::npos) << pc.out;
    const size_t include = pc.out.find("-I");
    ASSERT_NE(include, std::string::npos) << pc.out;
    const std::string dir = pc.out.substr(include + 2, pc.out.find(' ', include) - include - 2);
    EXPECT_TRUE(Exists(dir + "/schedVelo.h")) << pc.out;
    // The flags pkg-config gives build the same host.
    const Result direct = RunHostProgram(
        {"sh", "-c", "c++ -std=c++17 -o '" + project.path() + "/direct' '" + project.path() + "/main.cpp' " + pc.out});
    // The shell splits pc.out into separate flags, while the single quotes keep each project path
    // one word. Only the compiler's status is checked; the program is not run.
    EXPECT_EQ(direct.status, 0) << direct.err;
}

}  // namespace
}  // namespace camsched_tools_test
