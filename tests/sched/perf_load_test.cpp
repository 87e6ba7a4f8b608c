// What a load writes to the log from DataStructChange, line for line, against
// the lines written with each message's whole format, for files of the
// benchmarks' shape and for scene names that are long, empty or hold format
// characters.
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "config_gen.h"
#include "param_test_support.h"

namespace camsched_test {
namespace {

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    // Room for the NUL is the string's own terminator.
    std::string text(static_cast<size_t>(length > 0 ? length : 0), '\0');
    std::vsnprintf(&text[0], text.size() + 1, format, again);
    va_end(again);
    return text;
}

class PerfLoadTest : public ParamTest {
protected:
    // DataStructChange's lines as its steps state them, from the records the
    // load kept.
    std::vector<std::string> Expected() const {
        std::vector<std::string> lines;
        for (const auto& info : param->VeloParamInfos()) lines.push_back(Format("durationMs: %d", info.durationMs));
        for (const auto& info : param->TemperatureParamInfos())
            lines.push_back(Format("temperatureParamsize: %d", static_cast<int>(info.thermalTagLevels.size())));
        const auto& tree = param->ParamTree();
        for (const auto& entry : tree) {
            for (const auto& setting : entry.second.params) {
                lines.push_back(Format("size is: %d %s - %d enable %d durationMs %d size %d (id %d value %d)",
                                       static_cast<int>(tree.size()), entry.first.sceneName.c_str(),
                                       entry.first.thermalLevel, entry.second.enable, entry.second.durationMs,
                                       static_cast<int>(entry.second.params.size()), setting.id, setting.value));
            }
        }
        for (const auto& t : param->TemperatureLevelMap())
            lines.push_back(
                Format("enable: %d level: %d temperation: %d", param->IsTemperatureEnabled(), t.second, t.first));
        return lines;
    }

    void ExpectLoadLines(const std::string& xml) {
        log.Clear();
        ASSERT_EQ(0, Load(xml));
        EXPECT_EQ(Expected(), Texts("DataStructChange", ANDROID_LOG_INFO));
    }
};

TEST_F(PerfLoadTest, BenchmarkShapedFileLogsEveryLineAsItsFormat) {
    const camsched_gen::TemperatureTable temperatures = camsched_gen::DefaultTemperatures();
    ExpectLoadLines(camsched_gen::ConfigXml(camsched_gen::SizedScenes(60, 20, "nightVideoPreview"), &temperatures));
    EXPECT_EQ(60u, param->ParamTree().size());
}

TEST_F(PerfLoadTest, UnusualSceneNamesLogAsTheirFormat) {
    using camsched_gen::Scene;
    using camsched_gen::Thermal;
    const Thermal two{"3", {{"VELO_TAG_GPU_MIN", 285}, {"VELO_TAG_L_CPU_MAX", -1804800}}};
    const Thermal unknownOnly{"4", {{"VELO_TAG_NOT_A_TAG", 1}}};  // an entry without settings writes no line
    const std::vector<Scene> scenes = {
        Scene{std::string(300, 'n'), "true", 2000, {two}},
        Scene{"thirdPartyApp::" + std::string(150, 'p') + ".vantoa", "false", -5, {two, unknownOnly}},
        Scene{"%s%d%n%%", "true", 0, {two}},
        Scene{"", "true", 10000, {two}},
        Scene{"a&b<c", "true", 1, {two}},
    };
    ExpectLoadLines(camsched_gen::ConfigXml(scenes, nullptr));
    EXPECT_EQ(6u, param->ParamTree().size());
    EXPECT_TRUE(
        log.Has("DataStructChange",
                "size is: 6 " + std::string(300, 'n') + " - 3 enable 1 durationMs 2000 size 2 (id 1 value -1804800)",
                ANDROID_LOG_INFO));
}

// The lines are written whole, not formatted: one longer than the log's
// formatting buffer is still cut where __android_log_print cuts it.
TEST_F(PerfLoadTest, OverlongLineIsCutAsAFormattedLineIs) {
    using camsched_gen::Scene;
    using camsched_gen::Thermal;
    const std::string name(1500, 'n');
    log.Clear();
    ASSERT_EQ(0, Load(camsched_gen::ConfigXml({Scene{name, "true", 2000, {Thermal{"3", {{"VELO_TAG_GPU_MIN", 285}}}}}},
                                              nullptr)));
    std::vector<LogLine> written;
    for (const LogLine& l : log.Lines("ZrVeloSched"))
        if (l.function == "DataStructChange" && l.text.compare(0, 8, "size is:") == 0) written.push_back(l);
    ASSERT_EQ(1u, written.size());
    const std::string whole = Format("size is: 1 %s - 3 enable 1 durationMs 2000 size 1 (id %d value 285)",
                                     name.c_str(), param->ParamTree().begin()->second.params.at(0).id);

    log.Clear();
    __android_log_print(ANDROID_LOG_INFO, "ZrVeloSched", "%s<%d>: %s", "DataStructChange", written[0].line,
                        whole.c_str());
    ASSERT_EQ(1u, log.Lines().size());
    EXPECT_EQ(log.Lines()[0].raw, written[0].raw);
    EXPECT_LT(written[0].text.size(), whole.size());
}

}  // namespace
}  // namespace camsched_test
