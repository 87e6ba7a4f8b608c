/*
 * Builds an XML Schema as one string by splicing the library's names and limits into fixed markup.
 * ConfigSchema writes the simple types first, then the root element, the scene and thermal types
 * and the temperature table, with one loop over tagIdMap and one over the thermal levels.
 * Fragments and spliced values alternate, so each fragment has to stop exactly where the next
 * value continues the markup.
 */
#include "schema.h"

#include <string>

#include "rules.h"
#include "schedVelo.h"
#include "schedVeloParam.h"
#include "schedVeloService.h"
#include "schedVeloVocabulary.h"

namespace camsched_tools {
namespace {

// The level elements' names as the documentation writes them.
constexpr char kLevelPrefix[] = "temperature_level_";
// sizeof counts the terminating null, hence the minus one: the prefix has 18 characters. The build
// stops if the loader's length differs, but only the length is compared, not the spelling.
static_assert(sizeof kLevelPrefix - 1 == ZrVeloSched::kLevelNamePrefixLength,
              "the level follows the loader's fixed prefix");

}  // namespace

// The types defined here are referred to by name from later fragments, for instance amount and
// level. C++ does not check those references, so renaming a type means changing each place that
// uses it.
std::string ConfigSchema() {
    using namespace ZrVeloSched;
    const std::string maxLevel = std::to_string(kMaxThermalLevel);
    // As std::string, these values can stand next to a literal in a chain that has no string yet,
    // as at the start of nameAndEnable.
    const std::string flag = kEnableTrue;
    const std::string name = kAttributeName;
    const std::string enable = kAttributeEnable;
    // A scene and the temperature table both carry a name, then the enable flag.
    const std::string nameAndEnable = "    <xs:attribute name=\"" + name +
                                      "\" type=\"name\" use=\"required\"/>\n"
                                      "    <xs:attribute name=\"" +
                                      enable + "\" type=\"flag\" use=\"required\"/>\n";
    // The chain begins with a literal plus maxLevel, a std::string, so whatever follows is
    // appended to a string. The root's sequence fixes the order: the switch once, then one or more
    // scenes, then at most one temperature table. levelOnce applies within a single scene: two
    // thermal elements of level 3 in one scene are refused, while two scenes may each have a level
    // 3.
    std::string s =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<!-- The camera power configuration as its authors should write it.\n"
        "     Written by \"camsched-config schema\" from the library's vocabulary;\n"
        "     regenerate it rather than editing it. The loader itself is more\n"
        "     lenient (and more surprising): \"camsched-config check\" explains a\n"
        "     file the way the loader reads it. -->\n"
        "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">\n"
        "\n"
        "  <!-- A whole decimal number in the 32-bit range: what the loader reads exactly. -->\n"
        "  <xs:simpleType name=\"number\">\n"
        "    <xs:restriction base=\"xs:int\"/>\n"
        "  </xs:simpleType>\n"
        "  <xs:simpleType name=\"amount\">\n"
        "    <xs:restriction base=\"xs:int\">\n"
        "      <xs:minInclusive value=\"0\"/>\n"
        "    </xs:restriction>\n"
        "  </xs:simpleType>\n"
        "  <xs:simpleType name=\"level\">\n"
        "    <xs:restriction base=\"xs:int\">\n"
        "      <xs:minInclusive value=\"0\"/>\n"
        "      <xs:maxInclusive value=\"" +
        maxLevel +
        "\"/>\n"
        "    </xs:restriction>\n"
        "  </xs:simpleType>\n"
        "  <xs:simpleType name=\"flag\">\n"
        "    <xs:restriction base=\"xs:string\">\n"
        "      <xs:enumeration value=\"" +
        flag +
        "\"/>\n"
        "      <xs:enumeration value=\"false\"/>\n"
        "    </xs:restriction>\n"
        "  </xs:simpleType>\n"
        "  <xs:simpleType name=\"switch\">\n"
        "    <xs:restriction base=\"xs:int\">\n"
        "      <xs:enumeration value=\"0\"/>\n"
        "      <xs:enumeration value=\"1\"/>\n"
        "    </xs:restriction>\n"
        "  </xs:simpleType>\n"
        "  <xs:simpleType name=\"duration\">\n"
        "    <xs:restriction base=\"xs:int\">\n"
        "      <xs:minInclusive value=\"0\"/>\n"
        "      <xs:maxInclusive value=\"" +
        std::to_string(ZrVeloSched::kMaxDurationMs) +
        "\"/>\n"
        "    </xs:restriction>\n"
        "  </xs:simpleType>\n"
        "  <xs:simpleType name=\"name\">\n"
        "    <xs:restriction base=\"xs:string\">\n"
        "      <xs:minLength value=\"1\"/>\n"
        "    </xs:restriction>\n"
        "  </xs:simpleType>\n"
        "\n"
        "  <xs:element name=\"camerapowerconfig\">\n"
        "    <xs:complexType>\n"
        "      <xs:sequence>\n"
        "        <xs:element name=\"" +
        kElementUseSwitch +
        "\" type=\"switch\"/>\n"
        "        <xs:element name=\"" +
        kElementScene +
        "\" type=\"scene\" maxOccurs=\"unbounded\">\n"
        "          <!-- A level given twice in a scene: the loader keeps only the first. -->\n"
        "          <xs:unique name=\"levelOnce\">\n"
        "            <xs:selector xpath=\"" +
        kElementThermal +
        "\"/>\n"
        "            <xs:field xpath=\"@" +
        kAttributeLevel +
        "\"/>\n"
        "          </xs:unique>\n"
        "        </xs:element>\n"
        "        <xs:element name=\"" +
        kElementTemperature +
        "\" type=\"temperatureTable\" minOccurs=\"0\"/>\n"
        "      </xs:sequence>\n"
        "    </xs:complexType>\n"
        "  </xs:element>\n"
        "\n"
        "  <!-- Attributes count by order for the loader: write " +
        name + " first, then " + enable +
        ". -->\n"
        "  <xs:complexType name=\"scene\">\n"
        "    <xs:sequence>\n"
        "      <xs:element name=\"" +
        kElementDuration +
        "\" type=\"duration\"/>\n"
        "      <xs:element name=\"" +
        kElementThermal +
        "\" type=\"thermal\" maxOccurs=\"unbounded\"/>\n"
        "    </xs:sequence>\n" +
        nameAndEnable +
        "  </xs:complexType>\n"
        "\n"
        "  <xs:complexType name=\"thermal\">\n"
        "    <xs:choice maxOccurs=\"unbounded\">\n";
    // Elements come in tagIdMap's iteration order. A resource tag gets amount, which refuses
    // negative numbers; the others get number, which takes the whole 32-bit range. Being in an
    // unbounded choice, they may appear in any order and more than once, but a thermal element
    // needs at least one.
    for (const auto& tag : tagIdMap)
        s += "      <xs:element name=\"" + tag.first + "\" type=\"" + (IsResourceTag(tag.first) ? "amount" : "number") +
             "\"/>\n";
    // The right side of += is evaluated on its own, so kAttributeLevel must be made a std::string
    // here, unlike in the long chain above. The number in the schema's comment is the prefix
    // length plus one: 18 gives 19th, the place of the 3 in temperature_level_3.
    s += "    </xs:choice>\n"
         "    <xs:attribute name=\"" +
         std::string(kAttributeLevel) +
         "\" type=\"level\" use=\"required\"/>\n"
         "  </xs:complexType>\n"
         "\n"
         "  <!-- The level is the element name from its " +
         std::to_string(kLevelNamePrefixLength + 1) +
         "th character on. -->\n"
         "  <xs:complexType name=\"temperatureTable\">\n"
         "    <xs:choice maxOccurs=\"unbounded\">\n";
    // The bound is inclusive, so a maximum of 2 would write the elements for 0, 1 and 2. It is the
    // same limit as maxInclusive in the level type, which keeps the table and the level attribute
    // to the same range.
    for (int level = 0; level <= kMaxThermalLevel; ++level)
        s += "      <xs:element name=\"" + std::string(kLevelPrefix) + std::to_string(level) + "\" type=\"number\"/>\n";
    // The attributes come after the choice because XML Schema wants them behind the content model
    // of a complex type.
    s += "    </xs:choice>\n" + nameAndEnable +
         "  </xs:complexType>\n"
         "</xs:schema>\n";
    return s;
}

}  // namespace camsched_tools
