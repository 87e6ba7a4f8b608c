#include "schedVeloTagTable.h"

#include <cstring>
#include <vector>

#include "schedVeloVocabulary.h"

namespace ZrVeloSched {
namespace {

uint64_t Load(const char* p, size_t n) {
    uint64_t word = 0;
    std::memcpy(&word, p, n);
    return word;
}

uint64_t Mix(uint64_t hash, uint64_t word) { return (((hash << 5) | (hash >> 59)) ^ word) * 0xFF51AFD7ED558CCDull; }

// Every tag name starts with the same eight bytes and is 12 to 41 long, so
// the name is taken in fixed eight-byte loads after them, the last one
// ending at the name's end (it may overlap the one before): no call for a
// load of a variable size, as a walk to the name's end would need.
size_t HashName(const char* name, size_t length) {
    constexpr size_t kWord = 8;
    uint64_t hash = length * 0x9E3779B97F4A7C15ull;
    if (length < kWord) {
        hash = Mix(hash, Load(name, length));
    } else {
        size_t at = length >= 2 * kWord ? kWord : 0;
        for (; at + kWord < length; at += kWord) hash = Mix(hash, Load(name + at, kWord));
        hash = Mix(hash, Load(name + length - kWord, kWord));
    }
    hash ^= hash >> 33;
    hash *= 0xC4CEB9FE1A85EC53ull;
    hash ^= hash >> 33;
    return static_cast<size_t>(hash);
}

struct TagSlot {
    const char* name;  // tagIdMap's own key, which lives as long as the library; null: empty
    uint32_t length;
    int32_t id;
};

// Open addressing, at most half full, so a miss ends at an empty slot soon.
struct TagTable {
    std::vector<TagSlot> slots;
    size_t mask = 0;

    TagTable() {
        size_t size = 16;
        while (size < 2 * tagIdMap.size()) size *= 2;
        slots.assign(size, TagSlot{nullptr, 0, 0});
        mask = size - 1;
        for (const auto& tag : tagIdMap) {
            size_t i = HashName(tag.first.c_str(), tag.first.size()) & mask;
            while (slots[i].name != nullptr) i = (i + 1) & mask;
            slots[i] = TagSlot{tag.first.c_str(), static_cast<uint32_t>(tag.first.size()), tag.second};
        }
    }
};

}  // namespace

const int32_t* FindTagId(const char* name) {
    // Called for every tag element of a load: no string built, one memcmp on a hit.
    static const TagTable table;
    const size_t length = std::strlen(name);
    for (size_t i = HashName(name, length) & table.mask;; i = (i + 1) & table.mask) {
        const TagSlot& slot = table.slots[i];
        if (slot.name == nullptr) return nullptr;
        if (slot.length == length && std::memcmp(slot.name, name, length) == 0) return &slot.id;
    }
}

}  // namespace ZrVeloSched
