#include "schedVeloParam.h"

#include <tinyxml2.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>

#include "CamCipher.h"
#include "schedVeloLog.h"
#include "schedVeloVocabulary.h"

namespace ZrVeloSched {

namespace {

using tinyxml2::XMLAttribute;
using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

bool IsTrue(const XMLAttribute* attribute) {
    return attribute != nullptr && std::strcmp(attribute->Value(), "true") == 0;
}

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

size_t DecimalLength(uint32_t number) {
    if (number < 10) return 1;
    static constexpr uint32_t kPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};
    // log10 from log2 (1233 / 4096 is about log10 2), one short below a power of ten.
    const uint32_t guess = (static_cast<uint32_t>(32 - __builtin_clz(number)) * 1233u) >> 12;
    return guess + (number >= kPowers[guess] ? 1 : 0);
}

// As "%d" writes it: at most 11 characters from `at` on; returns their end.
// Inline and two digits a step: a load writes two numbers per setting.
inline char* AppendInt(char* at, int32_t number) {
    uint32_t rest = static_cast<uint32_t>(number);
    if (number < 0) {
        *at++ = '-';
        rest = 0u - rest;
    }
    char* const end = at + DecimalLength(rest);
    char* p = end;
    for (; rest >= 100; rest /= 100) {
        p -= 2;
        std::memcpy(p, kDigitPairs + 2 * static_cast<size_t>(rest % 100), 2);
    }
    if (rest >= 10) {
        std::memcpy(p - 2, kDigitPairs + 2 * static_cast<size_t>(rest), 2);
    } else {
        p[-1] = static_cast<char>('0' + rest);
    }
    return end;
}

// As "%d" writes it.
void AppendInt(std::string& text, int32_t number) {
    char digits[16];
    text.append(digits, AppendInt(digits, number));
}

// Room after a line's fixed start for "%d value %d)" and the NUL.
constexpr size_t kNumbersRoom = 32;

// A line of a fixed start and numbers, each after its own text, as "%d"
// writes them: "id: %d value: %d" is {{"id: ", level}, {" value: ", value}}.
// The start is built once; each line is written over the last one.
class NumbersLine {
public:
    struct Part {
        const char* text;
        int32_t number;
    };

    explicit NumbersLine(std::string start) : m_text(std::move(start)), m_startLength(m_text.size()) {}

    void Write(int priority, std::initializer_list<Part> parts) {
        size_t room = 1;
        for (const Part& part : parts) room += std::strlen(part.text) + kIntMax;
        if (m_text.size() < m_startLength + room) m_text.resize(m_startLength + room);
        char* const line = &m_text[0];
        char* end = line + m_startLength;
        for (const Part& part : parts) {
            const size_t length = std::strlen(part.text);
            std::memcpy(end, part.text, length);
            end = AppendInt(end + length, part.number);
        }
        LogWrite(priority, line, static_cast<size_t>(end - line));
    }

private:
    static constexpr size_t kIntMax = 11;  // "-2147483648"

    std::string m_text;
    size_t m_startLength;
};

// Appends the common start of an entry's per-setting log lines, up to the
// setting's id, as "size is: %d %s - %d enable %d durationMs %d size %d (id " writes it.
void AppendEntryText(std::string& text, int treeSize, const xmlInputInfo& key, const xmlOutputInfo& value) {
    text += "size is: ";
    AppendInt(text, treeSize);
    text += ' ';
    text += key.sceneName.c_str();  // up to a NUL, as %s reads it
    text += " - ";
    AppendInt(text, key.thermalLevel);
    text += " enable ";
    AppendInt(text, value.enable ? 1 : 0);
    text += " durationMs ";
    AppendInt(text, value.durationMs);
    text += " size ";
    AppendInt(text, static_cast<int32_t>(value.params.size()));
    text += " (id ";
}

// One thermal element's settings in file order, the first of each tag id
// kept. A filter of the ids' low bits spares the search for a repeat in
// nearly every case; the settings are sorted once at the end.
class EntrySettings {
public:
    void Clear() {
        m_pairs.clear();
        m_seen[0] = m_seen[1] = 0;
    }

    bool Contains(int32_t id) const {
        const uint32_t bit = static_cast<uint32_t>(id) & 127u;
        if ((m_seen[bit >> 6] & (uint64_t{1} << (bit & 63u))) == 0) return false;
        for (const auto& pair : m_pairs) {
            if (pair.first == id) return true;
        }
        return false;
    }

    // `id` must not be there yet.
    void Add(int32_t id, int32_t value) {
        const uint32_t bit = static_cast<uint32_t>(id) & 127u;
        m_seen[bit >> 6] |= uint64_t{1} << (bit & 63u);
        m_pairs.emplace_back(id, value);
    }

    schedVeloSettingMap Take() {
        std::sort(m_pairs.begin(), m_pairs.end());  // ids are distinct: pair order is id order
        return schedVeloSettingMap(m_pairs.begin(), m_pairs.end());
    }

private:
    std::vector<schedVeloSettingMap::value_type> m_pairs;
    uint64_t m_seen[2] = {0, 0};
};

// A memset just before delete[] is a dead store the compiler may drop; the
// empty asm makes the zeros observable.
void Wipe(unsigned char* data, size_t length) {
    if (data == nullptr || length == 0) return;
    std::memset(data, 0, length);
    __asm__ __volatile__("" : : "r"(data) : "memory");
}

}  // namespace

schedVeloPlainText::~schedVeloPlainText() { Release(); }

bool schedVeloPlainText::Decrypt(const char* path) {
    Release();
    std::unique_ptr<unsigned char> data;
    unsigned int length = 0;
    const bool ok = Sit::CamCipher::DoDecryptFile(path, data, &length);
    // The platform allocates with new[]; the owner's own deleter would use scalar delete.
    m_data = data.release();
    m_length = length;
    if (!ok) Release();
    return ok;
}

void schedVeloPlainText::Release() {
    Wipe(m_data, m_length);
    delete[] m_data;
    m_data = nullptr;
    m_length = 0;
}

// Reads decimal text the way atoi does, but saturates at the int32 limits:
// a value too large for a setting is read as the largest one, never wrapped
// into a small or negative number.
int32_t AtoiSaturating(const char* text) {
    if (text == nullptr) return 0;
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = (*p == '-');
        ++p;
    }
    const int64_t limit = negative ? -static_cast<int64_t>(INT32_MIN) : INT32_MAX;
    int64_t value = 0;
    // Once at the limit the value stays there, so the digits left need not be read.
    for (unsigned digit; (digit = static_cast<unsigned char>(*p) - unsigned{'0'}) <= 9; ++p) {
        value = value * 10 + digit;
        if (value > limit) {
            value = limit;
            break;
        }
    }
    return static_cast<int32_t>(negative ? -value : value);
}

// Files list an entry's tags in any order, so some land before the end. A
// map holds at most one setting per tag of the vocabulary, a few dozen, so
// a walk from the end and a shift cost less than a search and an insert.
bool schedVeloSettingMap::EmplaceInside(int32_t id, int32_t value) {
    size_t at = m_pairs.size();
    while (at > 0 && m_pairs[at - 1].first > id) --at;
    if (at > 0 && m_pairs[at - 1].first == id) return false;
    m_pairs.emplace_back();
    std::move_backward(m_pairs.begin() + static_cast<std::ptrdiff_t>(at), m_pairs.end() - 1, m_pairs.end());
    m_pairs[at] = value_type(id, value);
    return true;
}

schedVeloSettingMap::const_iterator schedVeloSettingMap::find(int32_t id) const {
    if (m_pairs.empty() || id > m_pairs.back().first) return m_pairs.end();
    auto at = m_pairs.end();
    while (at != m_pairs.begin() && (at - 1)->first >= id) --at;
    return at->first == id ? at : m_pairs.end();
}

const int32_t& schedVeloSettingMap::at(int32_t id) const {
    const auto found = find(id);
    if (found == end()) std::abort();
    return found->second;
}

bool operator==(const schedVeloSettingMap& a, const schedVeloSettingMap& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

bool operator==(const schedVeloSettingMap& a, const std::map<int32_t, int32_t>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) {
               return x.first == y.first && x.second == y.second;
           });
}

bool operator<(const xmlInputInfo& a, const xmlInputInfo& b) {
    const int order = a.sceneName.compare(b.sceneName);
    if (order != 0) return order < 0;
    return a.thermalLevel < b.thermalLevel;
}

schedVeloParam* schedVeloParam::GetInstance() {
    static schedVeloParam instance;
    return &instance;
}

schedVeloParam::~schedVeloParam() = default;

void schedVeloParam::Notify(LoadEvent event, const XMLElement* element) {
    if (m_listener != nullptr) m_listener->OnLoadEvent(event, element);
}

int32_t schedVeloParam::IntText(const XMLElement* element) {
    const char* text = element->GetText();
    if (text == nullptr) Notify(LoadEvent::MissingText, element);
    return AtoiSaturating(text);
}

int schedVeloParam::GetParamFromXML(const char* xmlFile) {
    if (xmlFile == nullptr) {
        VELO_LOGE("xmlFile is nullptr!!!");
        return -1;
    }
    schedVeloPlainText text;
    if (!text.Decrypt(xmlFile)) {
        VELO_LOGE("DecryptFile %s Failed!", xmlFile);
        return -1;
    }
    return ParseConfig(text.Data(), text.Length(), xmlFile, &text);
}

// Its lines keep the name GetParamFromXML: log readers know the load by it.
int schedVeloParam::ParseConfig(const char* text, size_t length, const char* source, schedVeloPlainText* owner) {
    static constexpr char kLoader[] = "GetParamFromXML";
    {
        XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
        const tinyxml2::XMLError result = doc.Parse(text, length);
        // The document holds its own copy now.
        if (owner != nullptr) owner->Release();
        if (result != tinyxml2::XML_SUCCESS) {
            VELO_LOG_AS(ANDROID_LOG_ERROR, kLoader, "xml %s LoadFile failed! Error code %d", source,
                        static_cast<int>(result));
            return -1;
        }

        XMLElement* root = doc.FirstChildElement();
        if (root == nullptr) {
            VELO_LOG_AS(ANDROID_LOG_ERROR, kLoader, "RootElement failed!");
            return -1;
        }
        // "scence" is how the stored files spell it.
        XMLElement* scence = root->FirstChildElement("scence");
        if (scence == nullptr) {
            VELO_LOG_AS(ANDROID_LOG_ERROR, kLoader, "xml find scence failed!");
            return -1;
        }
        XMLElement* temperature = root->FirstChildElement("temperature");
        if (temperature == nullptr) {
            VELO_LOG_AS(ANDROID_LOG_ERROR, kLoader, "xml find temperature!");
        }
        XMLElement* useConfig = root->FirstChildElement("usecamerapowerconfig");
        if (useConfig == nullptr) {
            VELO_LOG_AS(ANDROID_LOG_ERROR, kLoader, "xml find usecamerapowerconfig failed!");
            return -1;
        }

        m_useXmlParam = (IntText(useConfig) == 1);

        ParserVeloTag(scence);
        if (temperature != nullptr) ParserThermalTag(temperature);
    }
    // The tree is built from the parse records alone, after the document is gone.
    DataStructChange();
    return 0;
}

void schedVeloParam::ParserVeloTag(XMLElement* scence) {
    m_veloParamInfos.clear();
    if (scence == nullptr) return;
    // "durationMs: %d" once per entry, built by hand: it is written for every thermal element.
    NumbersLine durationLine(VELO_LOG_PREFIX());
    EntrySettings settings;  // reused, so its capacity is too

    for (XMLElement* scene = scence; scene != nullptr; scene = scene->NextSiblingElement()) {
        XMLElement* thermal = scene->FirstChildElement("thermal");
        XMLElement* duration = scene->FirstChildElement("VELO_TAG_DURATION");
        if (thermal == nullptr || duration == nullptr) {
            VELO_LOGE("thermal: %p duration: %p", static_cast<void*>(thermal), static_cast<void*>(duration));
            Notify(LoadEvent::SceneWalkStopped, scene);
            return;
        }

        for (XMLElement* level = thermal; level != nullptr; level = level->NextSiblingElement()) {
            const XMLAttribute* sceneName = scene->FirstAttribute();
            const XMLAttribute* thermalLevel = level->FirstAttribute();
            if (sceneName == nullptr || thermalLevel == nullptr) {
                VELO_LOGE("scenceMode: %p thermalLevel: %p", static_cast<const void*>(sceneName),
                          static_cast<const void*>(thermalLevel));
                Notify(LoadEvent::MissingAttribute, level);
                return;
            }

            VeloParamInfo info;
            info.sceneName = sceneName->Value();
            info.durationMs = IntText(duration);
            info.thermalLevel = AtoiSaturating(thermalLevel->Value());
            durationLine.Write(ANDROID_LOG_INFO, {{"durationMs: ", info.durationMs}});
            const XMLAttribute* enable = sceneName->Next();
            if (enable == nullptr) Notify(LoadEvent::NoEnableAttribute, scene);
            info.enable = IsTrue(enable);

            XMLElement* tag = level->FirstChildElement();
            if (tag == nullptr) {
                VELO_LOGE("thermalChild: %p", static_cast<void*>(tag));
                Notify(LoadEvent::ThermalWithoutChild, level);
                return;
            }
            settings.Clear();
            for (; tag != nullptr; tag = tag->NextSiblingElement()) {
                const int32_t* id = FindTagId(tag->Value());
                if (id == nullptr) {
                    VELO_LOGE("No configure exist: %s, please check it !!!", tag->Value());
                    Notify(LoadEvent::UnknownTag, tag);
                    continue;
                }
                // The text is read only for a new id: a repeated tag's text is never looked at.
                if (settings.Contains(*id)) {
                    Notify(LoadEvent::DuplicateTag, tag);
                    continue;
                }
                settings.Add(*id, IntText(tag));
            }
            info.params = settings.Take();

            m_veloParamInfos.push_back(std::move(info));
            Notify(LoadEvent::SceneEntry, level);
        }
    }
}

void schedVeloParam::ParserThermalTag(XMLElement* temperature) {
    const XMLAttribute* name = temperature != nullptr ? temperature->FirstAttribute() : nullptr;
    XMLElement* first = temperature != nullptr ? temperature->FirstChildElement() : nullptr;
    if (name == nullptr || first == nullptr) {
        VELO_LOGE("temperatureName: %p thermalTagLevel: %p", static_cast<const void*>(name), static_cast<void*>(first));
        if (temperature != nullptr) Notify(LoadEvent::TemperatureRejected, temperature);
        return;
    }

    m_temperatureParamInfos.clear();

    // "id: %d value: %d" for every level element, built by hand.
    NumbersLine levelLine(VELO_LOG_PREFIX());
    TemperatureParamInfo info;
    if (name->Next() == nullptr) Notify(LoadEvent::NoEnableAttribute, temperature);
    info.enable = IsTrue(name->Next());
    for (XMLElement* child = first; child != nullptr; child = child->NextSiblingElement()) {
        const char* childName = child->Value();
        int32_t level = 0;
        if (std::strlen(childName) >= kLevelNamePrefixLength) {
            level = AtoiSaturating(childName + kLevelNamePrefixLength);
        } else {
            Notify(LoadEvent::ShortLevelName, child);
        }
        const int32_t value = IntText(child);
        levelLine.Write(ANDROID_LOG_INFO, {{"id: ", level}, {" value: ", value}});
        Notify(LoadEvent::TemperatureLevel, child);
        if (!info.thermalTagLevels.emplace(level, value).second) {
            Notify(LoadEvent::DuplicateLevel, child);
        }
    }
    const bool enable = info.enable;
    m_temperatureParamInfos.push_back(std::move(info));

    for (XMLElement* sibling = temperature->NextSiblingElement(); sibling != nullptr;
         sibling = sibling->NextSiblingElement()) {
        m_temperatureParamInfos.push_back(TemperatureParamInfo{enable, {}});
        Notify(LoadEvent::TemperatureSibling, sibling);
    }
}

bool schedVeloParam::IsUseXMLParam() { return m_useXmlParam; }

void schedVeloParam::DataStructChange() {
    m_paramTree.clear();
    m_paramIndex.Clear();
    // "durationMs: %d", built by hand like the lines below.
    NumbersLine durationLine(VELO_LOG_PREFIX());
    for (const VeloParamInfo& info : m_veloParamInfos) {
        durationLine.Write(ANDROID_LOG_INFO, {{"durationMs: ", info.durationMs}});
        xmlInputInfo key{info.sceneName, info.thermalLevel};
        const auto slot = m_paramTree.lower_bound(key);
        if (slot != m_paramTree.end() && !(key < slot->first)) continue;
        xmlOutputInfo value{info.enable, info.durationMs, false, {}};
        value.params.reserve(info.params.size());
        for (const auto& param : info.params) value.params.push_back(OutputInfo{param.first, param.second});
        m_paramTree.emplace_hint(slot, std::move(key), std::move(value));
    }
    m_paramIndex.Build(m_paramTree);

    m_temperatureLevelMap.clear();
    m_temperatureEnable = false;
    // The temperature lines are built by hand too: a small file is mostly them.
    NumbersLine temperatureLine(VELO_LOG_PREFIX());
    for (const TemperatureParamInfo& info : m_temperatureParamInfos) {
        m_temperatureEnable = info.enable;
        temperatureLine.Write(ANDROID_LOG_INFO,
                              {{"temperatureParamsize: ", static_cast<int32_t>(info.thermalTagLevels.size())}});
        // Ascending level order: a temperature named for several levels keeps the lowest.
        for (const auto& level : info.thermalTagLevels) m_temperatureLevelMap.emplace(level.second, level.first);
    }

    // One line per setting: "size is: %d %s - %d enable %d durationMs %d size %d (id %d value %d)".
    // All but the two last numbers are the same for every setting of an entry
    // and are formatted once per entry; the numbers are written by hand after
    // them, over the last setting's, and the line is written as it stands.
    // These lines are most of the cost of a load.
    const int treeSize = static_cast<int>(m_paramTree.size());
    const std::string prefix = VELO_LOG_PREFIX();
    std::string line;
    for (const auto& entry : m_paramTree) {
        const xmlOutputInfo& value = entry.second;
        if (value.params.empty()) continue;
        line = prefix;
        AppendEntryText(line, treeSize, entry.first, value);
        const size_t entryLength = line.size();
        line.resize(entryLength + kNumbersRoom);
        char* const start = &line[0];
        for (const OutputInfo& param : value.params) {
            char* end = AppendInt(start + entryLength, param.id);
            end = std::copy_n(" value ", 7, end);
            end = AppendInt(end, param.value);
            *end++ = ')';
            LogWrite(ANDROID_LOG_INFO, start, static_cast<size_t>(end - start));
        }
    }

    NumbersLine tableLine(VELO_LOG_PREFIX());
    for (const auto& temperature : m_temperatureLevelMap) {
        tableLine.Write(ANDROID_LOG_INFO, {{"enable: ", m_temperatureEnable ? 1 : 0},
                                           {" level: ", temperature.second},
                                           {" temperation: ", temperature.first}});
    }
}

void schedVeloParam::GetParamFromParameterTree(xmlInputInfo& key, xmlOutputInfo* out) {
    m_levelValueSet.clear();
    int counter = 0;
    // Only the first seven other-level matches offer a fallback candidate.
    constexpr int kLastCandidate = 6;

    // Exactly the entries whose name matches, in tree order, as a walk over
    // the whole tree would meet them.
    const schedVeloParamIndex::Span matches = m_paramIndex.Matches(key.sceneName);
    for (const auto* entry : matches) {
        if (entry->first.thermalLevel == key.thermalLevel) {
            *out = entry->second;
            return;
        }
        if (counter <= kLastCandidate) m_levelValueSet.insert(entry->first.thermalLevel);
        VELO_LOGI("levelValue[%d] %d", counter, entry->first.thermalLevel);
        ++counter;
    }

    // -1 doubles as "no level chosen", so a configured level -1 is never a fallback.
    int chosen = -1;
    bool found = false;
    for (auto candidate = m_levelValueSet.rbegin(); candidate != m_levelValueSet.rend(); ++candidate) {
        VELO_LOGI("thermal Level %d, xml Level %d", key.thermalLevel, *candidate);
        if (*candidate < key.thermalLevel) {
            chosen = *candidate;
            found = true;
            break;
        }
    }

    // "levle" and "pls" as log readers have always seen them.
    if (found) {
        VELO_LOGI("final levle is %d", chosen);
        VELO_LOGI("new levle is %d, old levle is %d", chosen, key.thermalLevel);
    } else {
        VELO_LOGI("new levle is %d, old levle is %d", -1, key.thermalLevel);
    }
    if (chosen == -1) {
        VELO_LOGE("%s new levle is %d, old levle is %d tempLevel: %d not find, pls check it!!!", key.sceneName.c_str(),
                  -1, key.thermalLevel, -1);
        VELO_LOGE("%s new levle is %d, old levle is %d not find, pls check it!!!", key.sceneName.c_str(), -1,
                  key.thermalLevel);
        return;
    }

    key.thermalLevel = chosen;
    for (const auto* entry : matches) {
        if (entry->first.thermalLevel == chosen) {
            VELO_LOGI("The Map of XML is %d", static_cast<int>(entry->second.params.size()));
            *out = entry->second;
            return;
        }
    }
    VELO_LOGE("%s new levle is %d, old levle is %d not find, pls check it!!!", key.sceneName.c_str(), chosen, chosen);
}

// "temperation" is the name hosts and log readers know this by.
int schedVeloParam::GetLevelByTemperation(int temperation) {
    if (!m_temperatureEnable) {
        VELO_LOGI("temperation disable!!!");
        return -1;
    }
    int level = -1;
    const auto found = m_temperatureLevelMap.find(temperation);
    if (found != m_temperatureLevelMap.end()) {
        level = found->second;
    } else {
        VELO_LOGE("temperation dont map leve, please check it!!!");
    }
    VELO_LOGI("temperation: %d returnLevel: %d", temperation, level);
    return level;
}

std::string schedVeloParam::GetParamStrByID(int& id) {
    for (const auto& tag : tagIdMap) {
        if (tag.second == id) return tag.first;
    }
    return std::string();
}

}  // namespace ZrVeloSched
