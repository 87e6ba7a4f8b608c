/*
 * Builds configuration text from nested string helpers, seals it where the library looks for it,
 * and runs requests through the library's function table. Text grows from Thermal through Scene to
 * ConfigText and then goes to WriteConfig, which needs the root that HostTest::SetUp has created.
 * SetUp sets the environment before it loads the library and fills the table last, so a request
 * made earlier would call a null pointer. Enable and Disable take a HostParam and compare its
 * bytes after the call.
 */
#include "host_fixture.h"

#include <CamCipher.h>
#include <cutils/properties.h>
#include <cutils/properties_host.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>

namespace camsched_test {
namespace {

// Any 32 bytes will do; the library only ever sees the environment variable.
constexpr char kKeyHex[] = "00112233445566778899aabbccddeeff0123456789abcdeffedcba9876543210";
constexpr unsigned char kPattern = 0xA5;

std::string Element(const std::string& name, int value) {
    return "<" + name + ">" + std::to_string(value) + "</" + name + ">";
}

}  // namespace

std::string Thermal(int level, const Settings& settings) {
    std::string s = "<thermal level=\"" + std::to_string(level) + "\">";
    for (const auto& setting : settings) s += Element(setting.first, setting.second);
    return s + "</thermal>";
}

std::string Scene(const std::string& name, bool enable, int durationMs, const std::vector<std::string>& thermals) {
    std::string s = "<scence name=\"" + name + "\" enable=\"" + (enable ? "true" : "false") + "\">";
    s += Element("VELO_TAG_DURATION", durationMs);
    for (const auto& t : thermals) s += t;
    return s + "</scence>\n";
}

// The map writes levels in ascending order, one temperature each: {{0, 256}, {1, 0}} gives
// VELO_THERMAL_LEVEL0 with 256, then VELO_THERMAL_LEVEL1 with 0.
std::string Temperature(bool enable, const std::map<int, int>& levels) {
    std::string s = std::string("<temperature name=\"t\" enable=\"") + (enable ? "true" : "false") + "\">";
    for (const auto& l : levels) s += Element("VELO_THERMAL_LEVEL" + std::to_string(l.first), l.second);
    return s + "</temperature>\n";
}

std::string ConfigText(int useSwitch, const std::string& temperature, const std::vector<std::string>& scenes) {
    // Scenes come last: their walk runs to the end of the root.
    std::string s = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<camerapowerconfig>\n";
    s += Element("usecamerapowerconfig", useSwitch) + "\n" + temperature;
    for (const auto& scene : scenes) s += scene;
    return s + "</camerapowerconfig>\n";
}

std::string StandardScenes() {
    std::string s;
    // B_CPU_MIN is written before L_CPU_MAX, yet the thermal test expects 1800 ahead of 1200 in
    // the request, so file order is not the order sent.
    s += Scene("frontNormalPreview", true, 0,
               {Thermal(0, {{"VELO_TAG_B_CPU_MIN", 1200}, {"VELO_TAG_L_CPU_MAX", 1800}}),
                Thermal(1, {{"VELO_TAG_GPU_MIN", 300}})});
    s += Scene("backNormalPreview", true, 2000, {Thermal(0, {{"VELO_TAG_DDR_MIN", 500}})});
    s += Scene("panoramaPreview", false, 0, {Thermal(0, {{"VELO_TAG_GPU_MAX", 1}})});
    s += Scene("videoHFR", true, 10001, {Thermal(0, {{"VELO_TAG_GPU_MIN", 1}})});
    // The two levels differ in value, 900 and 800, so a request shows which level the fallback was
    // looked up at.
    s += Scene("defaultSceneModeHint", true, 0,
               {Thermal(0, {{"VELO_TAG_M_CPU_MIN", 900}}), Thermal(1, {{"VELO_TAG_M_CPU_MIN", 800}})});
    s += Scene("thirdPartyApp::com.example.cam", true, 0, {Thermal(0, {{"VELO_TAG_T_CPU_MIN", 1000}})});
    s += Scene("plainZero", true, 0, {Thermal(0, {{"VELO_TAG_GPU_CUR", 7}})});
    s += Scene("plainLong", true, 2000, {Thermal(0, {{"VELO_TAG_GPU_CUR", 7}})});
    s += Scene("plainOver", true, 10001, {Thermal(0, {{"VELO_TAG_GPU_CUR", 7}})});
    s += Scene("plainNeg", true, -3, {Thermal(0, {{"VELO_TAG_GPU_CUR", 7}})});
    return s;
}

std::string StandardConfig(const std::string& temperature) { return ConfigText(1, temperature, {StandardScenes()}); }

HostParam::HostParam(int scene, const std::string& appName, int durationMs) {
    std::memset(m_storage, kPattern, sizeof(m_storage));
    // Without parentheses, because value-initialising may zero the storage and wipe the pattern
    // from the padding.
    m_param = new (m_storage) VeloSetParam;
    m_param->sceneMode = static_cast<sceneMode>(scene);
    m_param->appName = appName;
    m_param->durationMs = durationMs;
    // The snapshot comes after the last assignment; taken earlier, it would report the
    // constructor's own writes as changes.
    m_bytes.assign(m_storage, m_storage + sizeof(m_storage));
    m_text = appName;
}

HostParam::~HostParam() { m_param->~VeloSetParam(); }

void HostParam::ExpectUnchanged() const {
    const std::vector<unsigned char> now(m_storage, m_storage + sizeof(m_storage));
    for (size_t i = 0; i < now.size(); ++i)
        EXPECT_EQ(now[i], m_bytes[i]) << "byte " << i << " of the host's VeloSetParam changed";
    // A long name keeps its characters on the heap, outside the record, where the byte comparison
    // cannot see them.
    EXPECT_EQ(m_param->appName, m_text);
}

void HostTest::SetUp() {
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char tmpl[] = "/tmp/camsched-host-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root = tmpl;
    const std::string keyFile = root + "/key.hex";
    FILE* f = std::fopen(keyFile.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(kKeyHex, f);
    std::fputs("\n", f);
    std::fclose(f);
    setenv("CAMSCHED_KEY_FILE", keyFile.c_str(), 1);
    setenv("CAMSCHED_DEVICE_ROOT", root.c_str(), 1);

    // An empty property store, whatever the environment seeds.
    unsetenv("CAMSCHED_PROPERTY_FILE");
    property_host_reload();

    // TearDown does not close the handle, so a second test in one process gets the library already
    // loaded, with the state earlier tests left in it.
    handle = dlopen(CAMSCHED_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    entry = reinterpret_cast<SchedVeloEntryFn>(dlsym(handle, "SchedVeloEntry"));
    ASSERT_NE(entry, nullptr) << dlerror();
    entry(&table);
    ASSERT_NE(table.InitializeFunc, nullptr);
}

void HostTest::TearDown() {
    // The library stays loaded: its singletons go at process exit.
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

void HostTest::WriteConfig(const std::string& xml) {
    // Plain concatenation, because kConfigPath starts with a slash and the path operator / would
    // drop the root.
    const std::string path = root + kConfigPath;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    ASSERT_FALSE(ec) << ec.message();
    ASSERT_TRUE(Sit::CamCipher::DoEncryptFile(path.c_str(), reinterpret_cast<const unsigned char*>(xml.data()),
                                              static_cast<unsigned int>(xml.size())));
}

void HostTest::RemoveConfig() { ASSERT_EQ(std::remove((root + kConfigPath).c_str()), 0); }

void HostTest::SetProp(const char* key, const char* value) {
    ASSERT_EQ(property_set(key, value), 0) << key << "=" << value;
}

int HostTest::Enable(HostParam& p) {
    const int result = table.veloEnableFunc(p.get());
    p.ExpectUnchanged();
    return result;
}

int HostTest::Disable(HostParam& p) {
    const int result = table.veloDisableFunc(p.get());
    p.ExpectUnchanged();
    return result;
}

int HostTest::Enable(int scene, const std::string& app, int durationMs) {
    HostParam p(scene, app, durationMs);
    return Enable(p);
}

int HostTest::Disable(int scene, const std::string& app, int durationMs) {
    HostParam p(scene, app, durationMs);
    return Disable(p);
}

// The name must match exactly; lines from inside a lambda are found under operator().
std::vector<std::string> HostTest::TextsOf(const std::string& function) const {
    std::vector<std::string> out;
    for (const auto& l : log.Lines("ZrVeloSched"))
        if (l.function == function) out.push_back(l.text);
    return out;
}

void ConfiguredHostTest::SetUp() {
    HostTest::SetUp();
    // A failed ASSERT in HostTest::SetUp only returns from that function; going on could call
    // through an empty table.
    if (HasFatalFailure()) return;
    WriteConfig(StandardConfig());
    ASSERT_EQ(Init(), 0);
    // Drops what initialising logged and sent, so tests can compare velo.Calls() with an exact
    // list.
    log.Clear();
    velo.Clear();
}

}  // namespace camsched_test
