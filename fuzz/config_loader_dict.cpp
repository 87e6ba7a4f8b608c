// Writes the loader fuzzer's dictionary to standard output, from the
// library's own names: the configuration's elements and flag, a level
// element's prefix of the length the loader skips, the scene names with a
// role of their own, every tag, and the XML that holds them. The build
// makes the dictionary with it, so no name is written out here again.
#include <cstdio>
#include <string>

#include "dict_token.h"
#include "schedVeloConfigFile.h"
#include "schedVeloVocabulary.h"

int main() {
    using namespace ZrVeloSched;
    for (const char* name : {kElementScene, kElementThermal, kElementDuration, kElementTemperature, kElementUseSwitch})
        Token(name);
    Token(std::string(kLevelNamePrefixLength, '_'));
    Token(kEnableTrue);
    Token(kThirdPartyAppScene);
    Token(kDefaultSceneModeHint);
    for (const sceneMode scene : {VELO_MODE_BACK_NORMAL_PREVIEW, VELO_MODE_FRONT_NORMAL_PREVIEW})
        Token(*FindSceneName(scene));
    for (const auto& tag : tagIdMap) Token(tag.first);
    for (const char* xml : {"<", "</", "/>", "=\"\"", "<![CDATA[", "]]>", "&#", "<!--", "-->"}) Token(xml);
    return std::ferror(stdout) ? 1 : 0;
}
