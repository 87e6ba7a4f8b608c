// What the library's loader met in a configuration: the elements it walked
// (with their lines), the events of its walk, and the tree and tables it
// built, copied out of the library so that two files can be compared.
#ifndef CAMSCHED_TOOLS_SNAPSHOT_H
#define CAMSCHED_TOOLS_SNAPSHOT_H

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "log_sink.h"
#include "markup.h"
#include "schedVeloParam.h"
#include "schedVeloService.h"
#include "secret.h"
#include "source_map.h"

namespace camsched_tools {

struct Node {
    std::string name;
    int line = 0;
    int parent = -1;
    std::vector<int> children;
    bool hasText = false;
    std::string text;
    std::vector<std::pair<std::string, std::string>> attrs;
    int source = -1;  // the element in the snapshot's source map
};

struct LoadRecord {
    ZrVeloSched::LoadEvent kind;
    int line = 0;
    std::string name;
    int node = -1;   // index in the snapshot's nodes
    int scene = -1;  // the root child the element lies in
    int earlierLine = 0;
};

// What a lookup of the loaded tree answered, as the service would ask it.
struct Answer {
    bool found = false;
    int level = -1;  // the level of the entry that answered
    ZrVeloSched::xmlOutputInfo value{false, 0, false, {}};
};

constexpr int kLevels = ZrVeloSched::kMaxThermalLevel + 1;

struct Snapshot {
    std::string file;  // as the user named it
    bool sealed = false;
    bool loaded = false;
    // Why the file was not loaded, in a plain sentence, and where: the
    // loader refused it, or it was not given an element with too many
    // attributes (crowded; its count 0 when there is none).
    std::string refusal;
    int refusalLine = 0;
    Tag crowded;

    std::vector<Node> nodes;  // [0] is the root, when there is one
    SourceMap source;         // where the nodes stand in the text; invalid when it cannot say
    std::vector<LoadRecord> events;
    bool useSwitch = false;
    bool temperatureEntries = false;
    bool temperatureEnabled = false;
    std::map<int, int> temperatureLevels;  // temperature -> level
    std::map<ZrVeloSched::xmlInputInfo, ZrVeloSched::xmlOutputInfo> tree;
    std::vector<ZrVeloSched::VeloParamInfo> entries;             // in the loader's order
    std::vector<int> entryNodes;                                 // the thermal element of each entry
    std::map<std::string, std::array<Answer, kLevels>> answers;  // every name of the tree and the default entry

    const Node* NodeAt(int i) const { return i >= 0 && i < static_cast<int>(nodes.size()) ? &nodes[i] : nullptr; }
    int FirstRootChild(const std::string& name) const;
    int FirstChild(int node, const std::string& name) const;
    // The thermal element behind a tree entry (the first one in the file), or -1.
    int EntryNode(const ZrVeloSched::xmlInputInfo& key) const;
    int EntryLine(const ZrVeloSched::xmlInputInfo& key) const;
    // The scene element of the first entry of a name, its line or 0.
    int SceneLine(const std::string& name) const;
};

// The name of the fallback entry, from the library's vocabulary.
const std::string& DefaultSceneName();

// The tree's own lookup of name at level in the configuration the library
// holds now (the last one a snapshot was taken of).
Answer LookUp(const std::string& name, int level);

// Loads input (plain or encrypted, decrypted in memory) with the library's
// own parser. verbose, when set, sees every line the library logs
// meanwhile; plain, when given, receives the plain text. False with why
// when the load could not even be tried (an encrypted file without a key,
// a text larger than the library takes).
bool TakeSnapshot(const Secret& input, const std::string& file, Snapshot* snapshot, std::string* why,
                  const LogHandler& verbose = LogHandler(), Secret* plain = nullptr);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_SNAPSHOT_H
