#include "schedVeloParam.h"

#include <tinyxml2.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "CamCipher.h"
#include "schedVeloConfigFile.h"
#include "schedVeloLog.h"
#include "schedVeloLogLine.h"
#include "schedVeloTagTable.h"
#include "schedVeloVocabulary.h"

namespace ZrVeloSched {

namespace {

using tinyxml2::XMLAttribute;
using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

bool IsTrue(const XMLAttribute* attribute) {
    return attribute != nullptr && std::strcmp(attribute->Value(), kEnableTrue) == 0;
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
        VELO_LOGE(kLogNoPath);
        return -1;
    }
    schedVeloPlainText text;
    if (!text.Decrypt(xmlFile)) {
        VELO_LOGE(kLogDecryptFailed, xmlFile);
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
            VELO_LOG_AS(ANDROID_LOG_ERROR, kLoader, kLogParseFailed, source, static_cast<int>(result));
            return -1;
        }

        XMLElement* root = doc.FirstChildElement();
        if (root == nullptr) {
            VELO_LOG_AS(ANDROID_LOG_ERROR, kLoader, kLogNoRoot);
            return -1;
        }
        for (const RootChild& child : kRootChildren) {
            if (root->FirstChildElement(child.name) != nullptr) continue;
            if (!child.required) {
                // The temperature table, the one child the loader does without.
                VELO_LOG_AS(ANDROID_LOG_ERROR, kLoader, kLogNoTemperature);
                continue;
            }
            VELO_LOG_AS(ANDROID_LOG_ERROR, kLoader, kLogRequiredChildMissing, child.name);
            return -1;
        }
        XMLElement* const scence = root->FirstChildElement(kElementScene);
        XMLElement* const temperature = root->FirstChildElement(kElementTemperature);
        XMLElement* const useConfig = root->FirstChildElement(kElementUseSwitch);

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
    // Built by hand: it is written for every thermal element.
    schedVeloLogLine durationLine(VELO_LOG_PREFIX(), kLogEntryDuration);
    EntrySettings settings;  // reused, so its capacity is too

    for (XMLElement* scene = scence; scene != nullptr; scene = scene->NextSiblingElement()) {
        XMLElement* thermal = scene->FirstChildElement(kElementThermal);
        XMLElement* duration = scene->FirstChildElement(kElementDuration);
        if (thermal == nullptr || duration == nullptr) {
            VELO_LOGE(kLogSceneWalkStopped, static_cast<void*>(thermal), static_cast<void*>(duration));
            Notify(LoadEvent::SceneWalkStopped, scene);
            return;
        }

        for (XMLElement* level = thermal; level != nullptr; level = level->NextSiblingElement()) {
            const XMLAttribute* sceneName = scene->FirstAttribute();
            const XMLAttribute* thermalLevel = level->FirstAttribute();
            if (sceneName == nullptr || thermalLevel == nullptr) {
                VELO_LOGE(kLogMissingAttribute, static_cast<const void*>(sceneName),
                          static_cast<const void*>(thermalLevel));
                Notify(LoadEvent::MissingAttribute, level);
                return;
            }

            VeloParamInfo info;
            info.sceneName = sceneName->Value();
            info.durationMs = IntText(duration);
            info.thermalLevel = AtoiSaturating(thermalLevel->Value());
            durationLine.Write(ANDROID_LOG_INFO, {info.durationMs});
            const XMLAttribute* enable = sceneName->Next();
            if (enable == nullptr) Notify(LoadEvent::NoEnableAttribute, scene);
            info.enable = IsTrue(enable);

            XMLElement* tag = level->FirstChildElement();
            if (tag == nullptr) {
                VELO_LOGE(kLogThermalWithoutChild, static_cast<void*>(tag));
                Notify(LoadEvent::ThermalWithoutChild, level);
                return;
            }
            settings.Clear();
            for (; tag != nullptr; tag = tag->NextSiblingElement()) {
                const int32_t* id = FindTagId(tag->Value());
                if (id == nullptr) {
                    VELO_LOGE(kLogUnknownTag, tag->Value());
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
        VELO_LOGE(kLogTemperatureRejected, static_cast<const void*>(name), static_cast<void*>(first));
        if (temperature != nullptr) Notify(LoadEvent::TemperatureRejected, temperature);
        return;
    }

    m_temperatureParamInfos.clear();

    // Written for every level element, built by hand.
    schedVeloLogLine levelLine(VELO_LOG_PREFIX(), kLogTemperatureLevel);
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
        levelLine.Write(ANDROID_LOG_INFO, {level, value});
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
    // Built by hand like the lines below.
    schedVeloLogLine durationLine(VELO_LOG_PREFIX(), kLogEntryDuration);
    for (const VeloParamInfo& info : m_veloParamInfos) {
        durationLine.Write(ANDROID_LOG_INFO, {info.durationMs});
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
    schedVeloLogLine temperatureLine(VELO_LOG_PREFIX(), kLogTemperatureEntry);
    for (const TemperatureParamInfo& info : m_temperatureParamInfos) {
        m_temperatureEnable = info.enable;
        temperatureLine.Write(ANDROID_LOG_INFO, {static_cast<int32_t>(info.thermalTagLevels.size())});
        // Ascending level order: a temperature named for several levels keeps the lowest.
        for (const auto& level : info.thermalTagLevels) m_temperatureLevelMap.emplace(level.second, level.first);
    }

    // One line per setting. All but the two last values are the same for
    // every setting of an entry and are written once per entry; the setting's
    // id and value are written after them, over the last setting's. These
    // lines are most of the cost of a load.
    const int treeSize = static_cast<int>(m_paramTree.size());
    schedVeloLogLine settingLine(VELO_LOG_PREFIX(), kLogTreeSetting);
    for (const auto& entry : m_paramTree) {
        const xmlOutputInfo& value = entry.second;
        if (value.params.empty()) continue;
        settingLine.Clear();
        settingLine.Int(treeSize);
        settingLine.Str(entry.first.sceneName.c_str());
        settingLine.Int(entry.first.thermalLevel);
        settingLine.Int(value.enable ? 1 : 0);
        settingLine.Int(value.durationMs);
        settingLine.Int(static_cast<int32_t>(value.params.size()));
        const schedVeloLogLine::Mark entryText = settingLine.Here();
        for (const OutputInfo& param : value.params) {
            settingLine.Rewind(entryText);
            settingLine.Int(param.id);
            settingLine.Int(param.value);
            settingLine.Write(ANDROID_LOG_INFO);
        }
    }

    schedVeloLogLine tableLine(VELO_LOG_PREFIX(), kLogTemperatureMapping);
    for (const auto& temperature : m_temperatureLevelMap) {
        tableLine.Write(ANDROID_LOG_INFO, {m_temperatureEnable ? 1 : 0, temperature.second, temperature.first});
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
        VELO_LOGI(kLogLevelValue, counter, entry->first.thermalLevel);
        ++counter;
    }

    // -1 doubles as "no level chosen", so a configured level -1 is never a fallback.
    int chosen = -1;
    bool found = false;
    for (auto candidate = m_levelValueSet.rbegin(); candidate != m_levelValueSet.rend(); ++candidate) {
        VELO_LOGI(kLogCandidate, key.thermalLevel, *candidate);
        if (*candidate < key.thermalLevel) {
            chosen = *candidate;
            found = true;
            break;
        }
    }

    // "levle" and "pls" as log readers have always seen them.
    if (found) {
        VELO_LOGI(kLogChosenLevel, chosen);
        VELO_LOGI(kLogNewLevel, chosen, key.thermalLevel);
    } else {
        VELO_LOGI(kLogNewLevel, -1, key.thermalLevel);
    }
    if (chosen == -1) {
        VELO_LOGE(kLogNoLowerLevel, key.sceneName.c_str(), -1, key.thermalLevel, -1);
        VELO_LOGE(kLogLevelNotFound, key.sceneName.c_str(), -1, key.thermalLevel);
        return;
    }

    key.thermalLevel = chosen;
    for (const auto* entry : matches) {
        if (entry->first.thermalLevel == chosen) {
            VELO_LOGI(kLogFallbackEntry, static_cast<int>(entry->second.params.size()));
            *out = entry->second;
            return;
        }
    }
    VELO_LOGE(kLogLevelNotFound, key.sceneName.c_str(), chosen, chosen);
}

// "temperation" is the name hosts and log readers know this by.
int schedVeloParam::GetLevelByTemperation(int temperation) {
    if (!m_temperatureEnable) {
        VELO_LOGI(kLogTemperatureOff);
        return -1;
    }
    int level = -1;
    const auto found = m_temperatureLevelMap.find(temperation);
    if (found != m_temperatureLevelMap.end()) {
        level = found->second;
    } else {
        VELO_LOGE(kLogTemperatureUnmapped);
    }
    VELO_LOGI(kLogTemperatureResult, temperation, level);
    return level;
}

std::string schedVeloParam::GetParamStrByID(int& id) {
    const std::string* name = FindTagName(id);
    return name != nullptr ? *name : std::string();
}

}  // namespace ZrVeloSched
