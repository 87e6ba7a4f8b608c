// The dynamic symbol table of the built library holds exactly the functions
// listed in exported_symbols.txt: no C++ names, no helpers, nothing missing.
#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

// Trims blanks, tabs and a trailing CR from each line and skips empty lines and those starting
// with '#'; a '#' after a name stays part of it. A file that can't be opened gives an empty set,
// which the test rejects.
std::set<std::string> ExpectedSymbols() {
    std::set<std::string> names;
    std::ifstream in(CAMSCHED_EXPORTED_SYMBOLS_FILE);
    std::string line;
    while (std::getline(in, line)) {
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        const size_t last = line.find_last_not_of(" \t\r");
        // Both positions are inclusive, hence the + 1: "  abc\r" has first 2 and last 4, so 3
        // characters are kept.
        names.insert(line.substr(first, last - first + 1));
    }
    return names;
}

// Defined, globally visible function symbols of the .dynsym section.
bool ExportedFunctions(const std::vector<char>& image, std::set<std::string>& out, std::string& why) {
    if (image.size() < sizeof(Elf64_Ehdr) || std::memcmp(image.data(), ELFMAG, SELFMAG) != 0 ||
        image[EI_CLASS] != ELFCLASS64) {
        why = "not a 64-bit ELF file";
        return false;
    }
    Elf64_Ehdr eh;
    // Copied out because a char buffer promises no alignment for ELF structures.
    std::memcpy(&eh, image.data(), sizeof(eh));
    // The step between headers is e_shentsize, which may exceed the structure; a smaller one is
    // refused.
    auto section = [&](size_t index, Elf64_Shdr& sh) {
        const size_t off = eh.e_shoff + index * eh.e_shentsize;
        if (index >= eh.e_shnum || eh.e_shentsize < sizeof(Elf64_Shdr) || off + sizeof(sh) > image.size()) return false;
        std::memcpy(&sh, image.data() + off, sizeof(sh));
        // A SHT_NOBITS section takes no bytes in the file, so its size is not held against the
        // image.
        return sh.sh_type == SHT_NOBITS || sh.sh_offset + sh.sh_size <= image.size();
    };
    for (size_t i = 0; i < eh.e_shnum; ++i) {
        Elf64_Shdr dynsym, strtab;
        if (!section(i, dynsym)) {
            why = "bad section header";
            return false;
        }
        if (dynsym.sh_type != SHT_DYNSYM) continue;
        // For SHT_DYNSYM, sh_link is the index of its string table. The sh_entsize check also
        // rules out a zero step, which would keep the loop below from ending.
        if (!section(dynsym.sh_link, strtab) || dynsym.sh_entsize < sizeof(Elf64_Sym)) {
            why = "bad dynamic symbol table";
            return false;
        }
        for (size_t off = 0; off + sizeof(Elf64_Sym) <= dynsym.sh_size; off += dynsym.sh_entsize) {
            Elf64_Sym sym;
            std::memcpy(&sym, image.data() + dynsym.sh_offset + off, sizeof(sym));
            const int type = ELF64_ST_TYPE(sym.st_info);
            const int bind = ELF64_ST_BIND(sym.st_info);
            // SHN_UNDEF marks imports. An IFUNC is called like a function though its address is
            // resolved at load time, so it counts.
            if ((type != STT_FUNC && type != STT_GNU_IFUNC) || sym.st_shndx == SHN_UNDEF) continue;
            if (bind != STB_GLOBAL && bind != STB_WEAK && bind != STB_GNU_UNIQUE) continue;
            // Protected symbols are still visible to other modules; hidden and internal ones are
            // not.
            if (ELF64_ST_VISIBILITY(sym.st_other) != STV_DEFAULT && ELF64_ST_VISIBILITY(sym.st_other) != STV_PROTECTED)
                continue;
            if (sym.st_name >= strtab.sh_size) {
                why = "symbol name outside the string table";
                return false;
            }
            const char* name = image.data() + strtab.sh_offset + sym.st_name;
            // strnlen stops at the table's end if the last name lacks its NUL.
            out.insert(std::string(name, strnlen(name, strtab.sh_size - sym.st_name)));
        }
        // Finding no functions still counts as success; the comparison in the test then reports
        // each listed name.
        return true;
    }
    why = "no dynamic symbol table";
    return false;
}

TEST(ExportedSymbolsTest, ExactlyTheListedFunctions) {
    const std::set<std::string> expected = ExpectedSymbols();
    ASSERT_FALSE(expected.empty()) << CAMSCHED_EXPORTED_SYMBOLS_FILE;

    std::ifstream in(CAMSCHED_LIBRARY_PATH, std::ios::binary);
    ASSERT_TRUE(in) << CAMSCHED_LIBRARY_PATH;
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::vector<char> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::set<std::string> exported;
    std::string why;
    ASSERT_TRUE(ExportedFunctions(image, exported, why)) << why;

    // EXPECT rather than ASSERT, so one run reports all differences in both directions.
    for (const auto& name : expected) EXPECT_EQ(exported.count(name), 1u) << "not exported: " << name;
    for (const auto& name : exported) EXPECT_EQ(expected.count(name), 1u) << "exported but not listed: " << name;
}

}  // namespace
