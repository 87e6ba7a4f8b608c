// The power configuration: loading the encrypted XML file, the parameter tree
// keyed by scene name and thermal level, and the temperature table.
#ifndef CAMSCHED_SCHEDVELOPARAM_H
#define CAMSCHED_SCHEDVELOPARAM_H

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "schedVeloConfigFile.h"
#include "schedVeloParamIndex.h"

namespace tinyxml2 {
class XMLElement;
}

namespace ZrVeloSched {

// How the loader reads every integer text of the file (null reads as 0).
int32_t AtoiSaturating(const char* text);

struct OutputInfo {
    int32_t id;
    int32_t value;
};

struct xmlInputInfo {
    std::string sceneName;
    int32_t thermalLevel;
};

// Byte-wise name order, then level: the order lookups visit entries in.
bool operator<(const xmlInputInfo& a, const xmlInputInfo& b);

struct xmlOutputInfo {
    bool enable;
    int32_t durationMs;
    bool isPowerHint;
    std::vector<OutputInfo> params;
};

// Tag id to value in ascending id, as an ordered map holds them, in one
// block: an entry has a few dozen settings and a load makes thousands of
// entries, so a node per setting was a large part of a load's cost.
class schedVeloSettingMap {
public:
    using value_type = std::pair<int32_t, int32_t>;
    using const_iterator = std::vector<value_type>::const_iterator;
    using iterator = const_iterator;

    schedVeloSettingMap() = default;
    // From pairs in any order, the first of an id kept; pairs in ascending id
    // cost one allocation and a copy.
    template <typename Iterator>
    schedVeloSettingMap(Iterator first, Iterator last) {
        m_pairs.reserve(static_cast<size_t>(std::distance(first, last)));
        for (; first != last; ++first) emplace(first->first, first->second);
    }

    // False, with the earlier value kept, when `id` is there already.
    bool emplace(int32_t id, int32_t value) {
        if (m_pairs.empty() || id > m_pairs.back().first) {
            m_pairs.emplace_back(id, value);
            return true;
        }
        return EmplaceInside(id, value);
    }
    const_iterator find(int32_t id) const;
    size_t count(int32_t id) const { return find(id) == end() ? 0 : 1; }
    // As std::map::at where nothing catches: an id that is not there ends the process.
    const int32_t& at(int32_t id) const;
    void clear() { m_pairs.clear(); }

    size_t size() const { return m_pairs.size(); }
    bool empty() const { return m_pairs.empty(); }
    const_iterator begin() const { return m_pairs.begin(); }
    const_iterator end() const { return m_pairs.end(); }

private:
    bool EmplaceInside(int32_t id, int32_t value);

    std::vector<value_type> m_pairs;
};

bool operator==(const schedVeloSettingMap& a, const schedVeloSettingMap& b);
bool operator==(const schedVeloSettingMap& a, const std::map<int32_t, int32_t>& b);
inline bool operator==(const std::map<int32_t, int32_t>& a, const schedVeloSettingMap& b) { return b == a; }
inline bool operator!=(const schedVeloSettingMap& a, const schedVeloSettingMap& b) { return !(a == b); }
inline bool operator!=(const schedVeloSettingMap& a, const std::map<int32_t, int32_t>& b) { return !(a == b); }
inline bool operator!=(const std::map<int32_t, int32_t>& a, const schedVeloSettingMap& b) { return !(b == a); }

struct VeloParamInfo {
    int32_t durationMs;
    int32_t thermalLevel;
    std::string sceneName;
    bool enable;
    schedVeloSettingMap params;
};

struct TemperatureParamInfo {
    bool enable;
    std::map<int32_t, int32_t> thermalTagLevels;
};

// What the loader's walk met, for tools that explain a file to its author.
// The library itself installs no listener.
enum class LoadEvent {
    SceneEntry,           // a thermal element became an entry (element: the thermal element)
    SceneWalkStopped,     // a scene lacks "thermal" or "VELO_TAG_DURATION" (element: the scene)
    MissingAttribute,     // scene or thermal element without attribute (element: the thermal element)
    ThermalWithoutChild,  // entry dropped, walk stops (element: the thermal element)
    UnknownTag,           // tag name not in the tag table (element: the tag)
    DuplicateTag,         // tag id already set in this entry, first value kept (element: the tag)
    TemperatureRejected,  // "temperature" without attribute or child (element: "temperature")
    TemperatureLevel,     // one level element read (element: the level element)
    DuplicateLevel,       // level already given, first temperature kept (element: the level element)
    TemperatureSibling,   // a sibling after "temperature" added an empty entry (element: the sibling)
    MissingText,          // an integer was read from an element without text, as 0 (element: that element)
    NoEnableAttribute,    // scene (once per entry) or "temperature" without second attribute: enable false
    ShortLevelName,       // level element name shorter than its 18-character prefix: level 0 (element: it)
};

class schedVeloLoadListener {
public:
    virtual ~schedVeloLoadListener() = default;
    virtual void OnLoadEvent(LoadEvent event, const tinyxml2::XMLElement* element) = 0;
};

// Decrypted configuration bytes, the only copy of the plain text the library
// itself owns: wiped before they are released, on every path.
class schedVeloPlainText {
public:
    schedVeloPlainText() = default;
    ~schedVeloPlainText();
    schedVeloPlainText(const schedVeloPlainText&) = delete;
    schedVeloPlainText& operator=(const schedVeloPlainText&) = delete;

    // Any text held before is released first; false leaves nothing held.
    bool Decrypt(const char* path);
    void Release();
    const char* Data() const { return reinterpret_cast<const char*>(m_data); }
    size_t Length() const { return m_length; }

private:
    unsigned char* m_data = nullptr;
    size_t m_length = 0;
};

class schedVeloParam {
public:
    static schedVeloParam* GetInstance();
    ~schedVeloParam();

    // Decrypts the file, then ParseConfig on its text.
    int GetParamFromXML(const char* xmlFile);
    // Loads a plain text (`source` names it in the log): 0, or -1 with the
    // previous configuration left in force. An `owner` of the text is released
    // as soon as the parser holds its own copy.
    int ParseConfig(const char* text, size_t length, const char* source, schedVeloPlainText* owner = nullptr);
    void ParserVeloTag(tinyxml2::XMLElement* scence);
    void ParserThermalTag(tinyxml2::XMLElement* temperature);
    bool IsUseXMLParam();
    void DataStructChange();

    void GetParamFromParameterTree(xmlInputInfo& key, xmlOutputInfo* out);
    int GetLevelByTemperation(int temperation);
    std::string GetParamStrByID(int& id);

    // Read-only views for tools and tests.
    const std::map<xmlInputInfo, xmlOutputInfo>& ParamTree() const { return m_paramTree; }
    const std::map<int32_t, int32_t>& TemperatureLevelMap() const { return m_temperatureLevelMap; }
    bool IsTemperatureEnabled() const { return m_temperatureEnable; }
    const std::vector<VeloParamInfo>& VeloParamInfos() const { return m_veloParamInfos; }
    const std::vector<TemperatureParamInfo>& TemperatureParamInfos() const { return m_temperatureParamInfos; }
    void SetLoadListener(schedVeloLoadListener* listener) { m_listener = listener; }

private:
    schedVeloParam() = default;
    schedVeloParam(const schedVeloParam&) = delete;
    schedVeloParam& operator=(const schedVeloParam&) = delete;

    void Notify(LoadEvent event, const tinyxml2::XMLElement* element);
    int32_t IntText(const tinyxml2::XMLElement* element);

    std::map<xmlInputInfo, xmlOutputInfo> m_paramTree;
    schedVeloParamIndex m_paramIndex;  // rebuilt with m_paramTree
    bool m_temperatureEnable = false;
    std::map<int32_t, int32_t> m_temperatureLevelMap;
    std::set<int32_t> m_levelValueSet;
    bool m_useXmlParam = false;
    std::vector<VeloParamInfo> m_veloParamInfos;
    std::vector<TemperatureParamInfo> m_temperatureParamInfos;
    schedVeloLoadListener* m_listener = nullptr;
};

}  // namespace ZrVeloSched

#endif  // CAMSCHED_SCHEDVELOPARAM_H
