// Android.bp builds the device library from the same sources, libraries and
// version script as the CMake build. A unit added to one build and not the
// other links on the host and fails (or silently lacks symbols) on the device.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Serves both to open files and, in RelativeToRoot, as the prefix to strip. Both uses add the
// slash themselves, so the macro's value must not end in one: with "/r/" the prefix would become
// "/r//" and no path would match it.
const std::string kRoot = CAMSCHED_SOURCE_ROOT;

// Returns false only when the file can't be opened, and then leaves *out untouched; an empty file
// is a success with an empty string.
bool ReadFile(const std::string& path, std::string* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    *out = s.str();
    return true;
}

// ------------------------------------------------------------ Android.bp

// Properties of one module: strings and lists of strings, by name. Nested
// maps (arch, target, ...) are flattened with a dotted name.
struct Module {
    // The word in front of the opening brace, such as cc_library_shared.
    std::string type;
    // A single string, a boolean or a number is kept as a list of one, so vendor: true reads back
    // as {"true"}. A map leaves an empty entry under its own name beside its dotted ones: target:
    // { android: { srcs: ["a.c"] } } fills target.android.srcs and creates target and
    // target.android empty.
    std::map<std::string, std::vector<std::string>> props;
};

// A recursive-descent parser with one cursor, m_pos, that only moves forward. Eat, Identifier and
// String each skip blanks and comments first, so a caller can try one after another at the same
// place; an Eat or Identifier that doesn't match consumes nothing but those blanks.
class BlueprintReader {
public:
    explicit BlueprintReader(const std::string& text) : m_text(text) {}

    // False with a message on anything outside the subset used here.
    bool Read(std::vector<Module>* modules, std::string* error) {
        for (;;) {
            Skip();
            // The text may end only here, between modules; inside a module the end of the text
            // matches none of the expected tokens and becomes an error. Modules completed before
            // an error are already in *modules.
            if (m_pos >= m_text.size()) return true;
            Module m;
            if (!Identifier(&m.type)) return Fail("module type expected", error);
            Skip();
            if (!Eat('{')) return Fail("'{' expected after " + m.type, error);
            if (!Body("", &m, error)) return false;
            modules->push_back(m);
        }
    }

private:
    // Returns false so that a caller can report and give up in one return statement. The offset is
    // the cursor's, which in most cases stands at the token that didn't fit.
    bool Fail(const std::string& what, std::string* error) {
        *error = what + " at offset " + std::to_string(m_pos);
        return false;
    }
    void Skip() {
        while (m_pos < m_text.size()) {
            // The cast matters because isspace is undefined for negative values, which bytes above
            // 0x7F have where char is signed.
            if (std::isspace(static_cast<unsigned char>(m_text[m_pos]))) {
                ++m_pos;
            } else if (m_text.compare(m_pos, 2, "//") == 0) {
                while (m_pos < m_text.size() && m_text[m_pos] != '\n') ++m_pos;
            } else if (m_text.compare(m_pos, 2, "/*") == 0) {
                const size_t end = m_text.find("*/", m_pos + 2);
                m_pos = end == std::string::npos ? m_text.size() : end + 2;
            } else {
                return;
            }
        }
    }
    bool Eat(char c) {
        Skip();
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    // A digit may come first, which lets the same method read numbers as values. With nothing to
    // read, *out becomes empty and the result is false.
    bool Identifier(std::string* out) {
        Skip();
        const size_t start = m_pos;
        while (m_pos < m_text.size() &&
               (std::isalnum(static_cast<unsigned char>(m_text[m_pos])) || m_text[m_pos] == '_')) {
            ++m_pos;
        }
        *out = m_text.substr(start, m_pos - start);
        return !out->empty();
    }
    // The next quote ends the string whatever precedes it: there are no escape sequences. The
    // quotes themselves are left out of *out.
    bool String(std::string* out) {
        if (!Eat('"')) return false;
        const size_t end = m_text.find('"', m_pos);
        if (end == std::string::npos) return false;
        *out = m_text.substr(m_pos, end - m_pos);
        m_pos = end + 1;
        return true;
    }
    // After '{': name: value pairs up to the closing '}'.
    bool Body(const std::string& prefix, Module* m, std::string* error) {
        for (;;) {
            // Closes an empty body, and one whose last property was followed by a comma.
            if (Eat('}')) return true;
            std::string name;
            if (!Identifier(&name)) return Fail("property name expected", error);
            if (!Eat(':')) return Fail("':' expected after " + name, error);
            const std::string key = prefix + name;
            // Creates the entry before the value is known, so an empty list is present but has no
            // values. A name given twice in one body adds to the same list.
            std::vector<std::string>& values = m->props[key];
            Skip();
            std::string value;
            if (Eat('[')) {
                // For ["a", "b",] the loop stores a, eats the comma, stores b, eats the comma, and
                // the condition then finds the bracket. Without the last comma, the check after
                // the value ends the loop instead.
                while (!Eat(']')) {  // a trailing comma is allowed
                    if (!String(&value)) return Fail("string expected in list " + key, error);
                    values.push_back(value);
                    if (Eat(']')) break;
                    if (!Eat(',')) return Fail("',' or ']' expected in " + key, error);
                }
            } else if (Eat('{')) {
                // The nested call eats its own closing brace. Prefixes build up level by level:
                // "target." on the first, "target.android." on the second.
                if (!Body(key + ".", m, error)) return false;
            } else if (String(&value)) {
                values.push_back(value);
            } else if (Identifier(&value)) {  // true, false, numbers
                values.push_back(value);
            } else {
                return Fail("value expected for " + key, error);
            }
            // With no comma, the only thing that may follow is the end of this body, and the brace
            // is consumed here rather than at the top of the loop.
            if (!Eat(',')) {
                if (Eat('}')) return true;
                return Fail("',' or '}' expected after " + key, error);
            }
        }
    }

    // A reference, not a copy: the string passed in must outlive the reader.
    const std::string& m_text;
    size_t m_pos = 0;
};

// ------------------------------------------------------------ the CMake side

struct CMakeLibrary {
    std::set<std::string> sources;      // relative to the source root
    // Always a subset of sources, chosen by the path prefix when the file is read.
    std::set<std::string> bounded;      // the bounds-checked routines among them
    std::set<std::string> testSources;  // of the suites the device test module runs
    // CMake's own target names, not yet translated into device modules.
    std::vector<std::string> links;
    std::vector<std::string> linkOptions;
};

// With the root at /r, dir "/r/bounded" and path "src/a.c" give "bounded/src/a.c", the form
// Android.bp uses. An absolute path ignores dir, and one outside the root stays absolute.
std::string RelativeToRoot(const std::string& dir, const std::string& path) {
    std::string full = !path.empty() && path[0] == '/' ? path : dir + "/" + path;
    // The slash belongs to the comparison: without it, /r2/a.c would pass for a file under /r.
    if (full.compare(0, kRoot.size() + 1, kRoot + "/") == 0) full = full.substr(kRoot.size() + 1);
    return full;
}

// Keeps headers, which CMake may list among a target's sources, out of the comparison with srcs.
// The name must be longer than the extension, so a bare ".c" doesn't count.
bool IsCompiled(const std::string& path) {
    for (const char* ext : {".c", ".cc", ".cpp"}) {
        const std::string e = ext;
        if (path.size() > e.size() && path.compare(path.size() - e.size(), e.size(), e) == 0) return true;
    }
    return false;
}

// Reads one tab-separated record a line: source or test_source with a directory and a path, link
// or option with one value. Lines of another kind or field count are passed over.
CMakeLibrary ReadCMakeLibrary() {
    CMakeLibrary lib;
    std::string text;
    // EXPECT rather than ASSERT, since a fatal assertion can't be used in a function that returns
    // a value. After a failure the library comes back empty, and SetUp stops on its empty sources.
    EXPECT_TRUE(ReadFile(CAMSCHED_LIBRARY_BUILD_FILE, &text)) << CAMSCHED_LIBRARY_BUILD_FILE;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::istringstream f(line);
        std::string field;
        while (std::getline(f, field, '\t')) fields.push_back(field);
        if (fields.size() == 3 && fields[0] == "source" && IsCompiled(fields[2])) {
            const std::string source = RelativeToRoot(fields[1], fields[2]);
            lib.sources.insert(source);
            // 8 is the length of "bounded/"; the test works because the path is already relative
            // to the root.
            if (source.compare(0, 8, "bounded/") == 0) lib.bounded.insert(source);
        } else if (fields.size() == 3 && fields[0] == "test_source" && IsCompiled(fields[2])) {
            lib.testSources.insert(RelativeToRoot(fields[1], fields[2]));
        } else if (fields.size() == 2 && fields[0] == "link") {
            lib.links.push_back(fields[1]);
        } else if (fields.size() == 2 && fields[0] == "option") {
            lib.linkOptions.push_back(fields[1]);
        }
    }
    return lib;
}

// Runs before each test and reads both builds anew, so no test sees another's changes. A fatal
// failure in SetUp keeps the test body from running, which is why the tests can use cmake, modules
// and device without checking them.
class DeviceBuildFile : public ::testing::Test {
protected:
    void SetUp() override {
        cmake = ReadCMakeLibrary();
        ASSERT_FALSE(cmake.sources.empty()) << "no library sources in " << CAMSCHED_LIBRARY_BUILD_FILE;

        std::string text;
        ASSERT_TRUE(ReadFile(kRoot + "/Android.bp", &text)) << kRoot << "/Android.bp";
        std::string error;
        ASSERT_TRUE(BlueprintReader(text).Read(&modules, &error)) << "Android.bp: " << error;
        const Module* library = Find("cc_library_shared", "libcamschedVelo");
        ASSERT_NE(library, nullptr) << "Android.bp has no cc_library_shared named libcamschedVelo";
        // A copy, so the entries Prop may add don't reach modules.
        device = *library;
    }

    // Indexing adds an empty list for a property that is absent, so a missing one reads as empty.
    // The reference stays valid through later calls, since a std::map doesn't move its elements.
    const std::vector<std::string>& Prop(const std::string& name) { return device.props[name]; }

    // The module of this type and name (any name when empty), or null.
    const Module* Find(const std::string& type, const std::string& name) const {
        // The first match wins. The pointer leads into modules, which must not grow while it is in
        // use.
        for (const Module& m : modules) {
            auto n = m.props.find("name");
            const bool named = n != m.props.end() && n->second.size() == 1;
            if (m.type == type && (name.empty() || (named && n->second[0] == name))) return &m;
        }
        return nullptr;
    }
    // Returns a copy and adds nothing, so it also works on the const modules Find returns. A
    // missing property and an empty one look the same.
    static std::vector<std::string> Of(const Module& m, const std::string& prop) {
        auto it = m.props.find(prop);
        return it == m.props.end() ? std::vector<std::string>{} : it->second;
    }

    CMakeLibrary cmake;
    std::vector<Module> modules;
    Module device;
};

TEST_F(DeviceBuildFile, ListsEverySourceOfTheLibrary) {
    const std::vector<std::string>& srcs = Prop("srcs");
    const std::set<std::string> listed(srcs.begin(), srcs.end());
    // One direction of the comparison: a source only CMake has fails here, while one only
    // Android.bp has fails in ListsNothingElse.
    for (const std::string& source : cmake.sources) {
        EXPECT_EQ(listed.count(source), 1u) << source << " is built into the library by CMake but missing from "
                                            << "the srcs of libcamschedVelo in Android.bp";
    }
}

TEST_F(DeviceBuildFile, ListsNothingElse) {
    std::set<std::string> seen;
    for (const std::string& src : Prop("srcs")) {
        // insert reports false in second when the path was already there, which is how a repeated
        // entry shows.
        EXPECT_TRUE(seen.insert(src).second) << src << " is listed twice in Android.bp";
        EXPECT_EQ(cmake.sources.count(src), 1u) << src << " is in Android.bp but not among the CMake library's sources";
        std::ifstream exists(kRoot + "/" + src);
        EXPECT_TRUE(exists.good()) << src << " in Android.bp does not exist";
    }
}

TEST_F(DeviceBuildFile, LinksTheLibrariesCMakeLinks) {
    // CMake target -> device module. Threads come with bionic.
    const std::map<std::string, std::string> device_name = {
        {"camsched::tinyxml2", "libtinyxml2"},
        {"camsched::liblog", "liblog"},
        {"cutils", "libcutils"},
        {"lumenperf_client", "liblumenperf_client"},
        {"c_CamCipher", "libc_CamCipher"},
        {"Threads::Threads", ""},
        // The project's own compile options; the device build states its cflags.
        {"camsched_options", ""},
    };
    const std::vector<std::string>& shared = Prop("shared_libs");
    const std::set<std::string> listed(shared.begin(), shared.end());
    std::set<std::string> expected;
    // A target absent from the table stops the test, so a new dependency can't be added without
    // deciding its device module. An empty name marks one that needs none.
    for (const std::string& link : cmake.links) {
        auto it = device_name.find(link);
        ASSERT_NE(it, device_name.end()) << "CMake links libcamschedVelo with " << link
                                         << ": name its device module here and add it to Android.bp";
        if (!it->second.empty()) expected.insert(it->second);
    }
    // Comparing whole sets catches a missing library and a superfluous one alike; order and
    // repeats don't matter.
    EXPECT_EQ(listed, expected) << "shared_libs of libcamschedVelo in Android.bp";
}

TEST_F(DeviceBuildFile, UsesTheSameVersionScriptAndWarnings) {
    std::string script;
    const std::string flag = "--version-script=";
    for (const std::string& option : cmake.linkOptions) {
        const size_t at = option.find(flag);
        // The flag may sit inside a longer option: from "-Wl,--version-script=/r/x.map" the text
        // after the equals sign is taken and made relative to the root. If several options carry
        // it, the last one counts.
        if (at != std::string::npos) script = RelativeToRoot(kRoot, option.substr(at + flag.size()));
    }
    ASSERT_FALSE(script.empty()) << "the CMake library links without a version script";
    // Fatal, because the next line indexes the first element.
    ASSERT_EQ(Prop("version_script").size(), 1u);
    EXPECT_EQ(Prop("version_script")[0], script);

    const std::vector<std::string>& cflags = Prop("cflags");
    const std::set<std::string> flags(cflags.begin(), cflags.end());
    for (const char* warning : {"-Wall", "-Wextra", "-Werror"}) {
        EXPECT_EQ(flags.count(warning), 1u) << warning << " missing from the cflags of libcamschedVelo";
    }
}

TEST_F(DeviceBuildFile, HeadersModuleExportsTheHostHeaderAlone) {
    const Module* headers = Find("cc_library_headers", "libcamschedVelo_headers");
    ASSERT_NE(headers, nullptr) << "Android.bp has no cc_library_headers named libcamschedVelo_headers";
    // Compared as a whole list, so a second exported directory fails too.
    EXPECT_EQ(Of(*headers, "export_include_dirs"), std::vector<std::string>{"include"});
    EXPECT_EQ(Of(*headers, "vendor"), std::vector<std::string>{"true"});
    std::ifstream header(kRoot + "/include/schedVelo.h");
    EXPECT_TRUE(header.good());
}

// The path the library reads its configuration from on the device: a golden
// copy, since the installed path and the library's must both be this one.
constexpr char kDeviceConfigPath[] = "/odm/etc/camera/zrSched/camerapowerconfig.xml";

// The sealed configuration is the device team's: its module is in the
// device's blueprint, which the device tree takes over beside the file.
TEST_F(DeviceBuildFile, ConfigurationIsInstalledWhereTheLibraryReadsIt) {
    // The empty name matches any prebuilt_etc module.
    EXPECT_EQ(Find("prebuilt_etc", ""), nullptr) << "Android.bp installs a file that is not in this tree";
    std::string text;
    ASSERT_TRUE(ReadFile(kRoot + "/device/camerapowerconfig.bp", &text));
    std::vector<Module> deviceModules;
    std::string error;
    ASSERT_TRUE(BlueprintReader(text).Read(&deviceModules, &error)) << "device/camerapowerconfig.bp: " << error;
    const Module* config = nullptr;
    for (const Module& m : deviceModules)
        if (m.type == "prebuilt_etc") config = &m;
    ASSERT_NE(config, nullptr) << "device/camerapowerconfig.bp installs no configuration";
    ASSERT_EQ(Of(*config, "src").size(), 1u);
    // Partition, then etc/, the relative path and the installed name.
    std::string partition = "/system";
    // device_specific is looked at first and so wins over vendor; with neither, the partition
    // stays /system.
    if (Of(*config, "device_specific") == std::vector<std::string>{"true"})
        partition = "/odm";
    else if (Of(*config, "vendor") == std::vector<std::string>{"true"})
        partition = "/vendor";
    std::string path = partition + "/etc/";
    // Adds nothing when the property is missing. A value of "camera/zrSched" would make the path
    // "/odm/etc/camera/zrSched/" on the odm partition.
    for (const std::string& rel : Of(*config, "relative_install_path")) path += rel + "/";
    const std::vector<std::string> filename = Of(*config, "filename");
    const std::string src = Of(*config, "src")[0];
    // Without a filename the last component of src is the installed name. If src has no slash,
    // rfind gives npos, and adding 1 wraps to 0, which keeps the whole string.
    path += filename.size() == 1 ? filename[0] : src.substr(src.rfind('/') + 1);
    EXPECT_EQ(path, kDeviceConfigPath);
}

// So the project's blueprint builds wherever the project is checked out.
TEST_F(DeviceBuildFile, NamesOnlyFilesOfTheTree) {
    for (const Module& m : modules) {
        for (const char* prop :
             {"srcs", "src", "local_include_dirs", "export_include_dirs", "version_script", "license_text", "data"}) {
            for (const std::string& path : Of(m, prop)) {
                // A path that climbs out of the tree could exist on one machine and not on
                // another, so the existence check alone wouldn't do.
                EXPECT_EQ(path.find(".."), std::string::npos) << m.type << " " << prop << ": " << path;
                // With an error_code, exists returns false instead of throwing, so a file system
                // error is reported with the module and property that name the path.
                std::error_code ec;
                EXPECT_TRUE(std::filesystem::exists(kRoot + "/" + path, ec))
                    << m.type << " " << prop << " names " << path << ", which is not in the tree";
            }
        }
    }
}

TEST_F(DeviceBuildFile, TestModuleRunsTheSuitesThatNeedNoStandIn) {
    ASSERT_FALSE(cmake.testSources.empty()) << "no test sources in " << CAMSCHED_LIBRARY_BUILD_FILE;
    const Module* tests = Find("cc_test", "camschedVelo_bounded_tests");
    ASSERT_NE(tests, nullptr) << "Android.bp has no cc_test named camschedVelo_bounded_tests";
    const std::vector<std::string> srcs = Of(*tests, "srcs");
    const std::set<std::string> listed(srcs.begin(), srcs.end());
    std::set<std::string> expected = cmake.testSources;
    // The test module compiles the bounded routines in beside their suites, so both belong in its
    // srcs.
    expected.insert(cmake.bounded.begin(), cmake.bounded.end());
    EXPECT_EQ(listed, expected) << "srcs of camschedVelo_bounded_tests against the CMake suites and routines";
    // The set has dropped repeats, so only the difference in size reveals them.
    EXPECT_EQ(listed.size(), srcs.size()) << "a source is listed twice";
}

TEST_F(DeviceBuildFile, EveryModuleFallsUnderTheApacheLicense) {
    const Module* license = Find("license", "");
    ASSERT_NE(license, nullptr) << "Android.bp has no license module";
    EXPECT_EQ(Of(*license, "license_kinds"), std::vector<std::string>{"SPDX-license-identifier-Apache-2.0"});
    ASSERT_EQ(Of(*license, "license_text"), std::vector<std::string>{"LICENSE"});
    std::string text;
    ASSERT_TRUE(ReadFile(kRoot + "/LICENSE", &text));
    EXPECT_NE(text.find("Apache License"), std::string::npos);
    EXPECT_NE(text.find("Version 2.0"), std::string::npos);

    const Module* package = Find("package", "");
    ASSERT_NE(package, nullptr) << "Android.bp has no package module naming the default license";
    // The package must refer to the license module by the very name that module declares, so
    // renaming one means changing the other.
    EXPECT_EQ(Of(*package, "default_applicable_licenses"), Of(*license, "name"));
}

}  // namespace
