// Result codes and destination effects of the bounds-checked copy and fill
// routines, run against every member of each family.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bounded.h"

namespace {

// Passed as destSize to blocks that are really far smaller. That works because such a call must
// either be refused without a write or touch just count bytes.
constexpr size_t kAboveMax = SEC_MAX_LEN + 1;

// A painted block of memory. Every check compares the whole block with the
// paint, so a write anywhere outside the bytes a call may change shows up.
class Arena {
public:
    // Must hold the highest range a test builds: a source at 576 + 24 with 300 bytes ends at 900.
    static constexpr size_t kSize = 1024;

    // The formula yields 1..253, and since 37 shares no factor with 253 a value comes back only
    // after 253 bytes. Offsets 128 and 640 are 512 apart, which is not a multiple of 253, so a
    // source byte differs from the dest byte it replaces and a byte left uncopied shows.
    Arena()
    {
        for (size_t i = 0; i < kSize; ++i) {
            // Never 0 or 0xFF: a zero or all-one store is always visible.
            bytes_[i] = static_cast<unsigned char>(1 + (i * 37 + 11) % 253);
        }
        // This second copy is never changed afterwards, so it still tells what a byte was once a
        // call has overwritten the block.
        std::memcpy(paint_, bytes_, kSize);
    }

    unsigned char* At(size_t offset) { return bytes_ + offset; }
    // Gives the original byte at the place p points to, whatever has been stored there since. p
    // must point into bytes_.
    unsigned char Paint(const unsigned char* p) const { return paint_[p - bytes_]; }

    // Bytes [p, p + len) must equal want[0 .. len); all others the paint.
    void Expect(const unsigned char* p, const std::vector<unsigned char>& want) const
    {
        // p must point into the block even when `want` is empty, so a caller testing a null dest
        // passes the place where dest would have been.
        const size_t from = static_cast<size_t>(p - bytes_);
        for (size_t i = 0; i < kSize; ++i) {
            const bool inside = i >= from && i - from < want.size();
            const unsigned char expected = inside ? want[i - from] : paint_[i];
            if (bytes_[i] != expected) {
                // The offsets are made signed so that a write in front of dest reads naturally:
                // offset 127 with dest at 128 prints as -1.
                ADD_FAILURE() << "byte at offset " << static_cast<long>(i) - static_cast<long>(from)
                              << " from dest is " << int(bytes_[i]) << ", want " << int(expected)
                              << (inside ? "" : " (outside the bytes the call may change)");
                // One stray call can spoil hundreds of bytes; the first one is enough to tell
                // where it went wrong.
                return;
            }
        }
    }

    void ExpectUntouched() const { Expect(bytes_, {}); }

private:
    // With the block on a 64-byte boundary, and 128, 576 and 640 multiples of 64, an offset added
    // to them is exactly the misalignment of the pointer.
    alignas(64) unsigned char bytes_[kSize];
    unsigned char paint_[kSize];
};

// The 128 bytes in front catch writes before dest.
constexpr size_t kDest = 128;   // dest offset in the arena: guards on both sides
// It lies 512 bytes past kDest, well beyond the longest destination any test clears or fills.
constexpr size_t kApart = 640;  // a source that shares no byte with dest

// Callers compare results with these numbers, whatever their C library's
// EINVAL and ERANGE are.
static_assert(SEC_EINVAL == 22 && SEC_ERANGE == 34, "the platform's EINVAL and ERANGE");
// 22 + 128 is 150 and 34 + 128 is 162. In the tables below a cleared code goes with a destination
// that was overwritten over its whole destSize, a plain error code with one left alone.
static_assert(SEC_EINVAL_CLEARED == 150 && SEC_ERANGE_CLEARED == 162 && SEC_EOVERLAP_CLEARED == 182,
              "cleared codes are the base code plus 128");

// ---------------------------------------------------------------- copy

using CopyFn = int (*)(void*, size_t, const void*, size_t);

// One routine under test. The name ends up in the generated test name, so it may hold only
// letters, digits and underscores.
struct CopyMember {
    const char* name;
    CopyFn fn;
    bool testsSize;  // false: trusts destSize on the success path
};

// A routine added here runs through both the rule table and the length sweeps.
const CopyMember kCopyMembers[] = {
    {"memcpy_s", memcpy_s, true},
    {"memcpy_sOptAsm", memcpy_sOptAsm, true},
    {"memcpy_sOptTc", memcpy_sOptTc, false},
};

// How the test builds the source pointer: null, at kApart, or at dest plus srcFromDest.
enum class Src { Null, Apart, NearDest };
// Copied covers the first count bytes, while Zeroed covers the full destSize, even where count is
// smaller or far larger.
enum class CopyEffect { Untouched, Copied, Zeroed };

// One call with the outcome for both kinds of member. The two outcomes differ only where destSize
// is above the maximum and the call is otherwise valid with a nonzero count.
struct CopyCase {
    const char* id;
    bool nullDest;
    Src src;
    // Signed distance in bytes. With count 5, a distance of 5 or -5 makes the ranges touch, and 4
    // or -4 makes them share one byte.
    ptrdiff_t srcFromDest;  // for NearDest
    size_t destSize;
    size_t count;
    int result;
    CopyEffect effect;
    // What the member that does not test the size gives instead.
    int resultTc;
    CopyEffect effectTc;
};

// Stands for refusals that write nothing and also for successes with nothing to change, such as
// count 0 or dest equal to src.
constexpr CopyEffect kU = CopyEffect::Untouched;
constexpr CopyEffect kC = CopyEffect::Copied;
constexpr CopyEffect kZ = CopyEffect::Zeroed;

// Rows that break two rules at once pin the order of the checks: destSize of zero or above the
// maximum comes first, then null dest, null src, count above destSize, and overlap last. Overlap
// is judged over count bytes, not destSize: with destSize 10 and count 5, a source at dest + 5 is
// accepted. A null src is an error even when count is 0, and it clears the destination.
const CopyCase kCopyCases[] = {
    {"copies", false, Src::Apart, 0, 16, 10, 0, kC, 0, kC},
    {"count_equals_destSize", false, Src::Apart, 0, 10, 10, 0, kC, 0, kC},
    {"count_zero", false, Src::Apart, 0, 10, 0, 0, kU, 0, kU},
    {"count_zero_null_src_clears", false, Src::Null, 0, 10, 0, SEC_EINVAL_CLEARED, kZ,
     SEC_EINVAL_CLEARED, kZ},
    {"null_src_clears", false, Src::Null, 0, 10, 5, SEC_EINVAL_CLEARED, kZ, SEC_EINVAL_CLEARED, kZ},
    {"null_dest", true, Src::Apart, 0, 10, 5, SEC_EINVAL, kU, SEC_EINVAL, kU},
    {"null_dest_and_src", true, Src::Null, 0, 10, 5, SEC_EINVAL, kU, SEC_EINVAL, kU},
    {"null_dest_destSize_zero", true, Src::Apart, 0, 0, 5, SEC_ERANGE, kU, SEC_ERANGE, kU},
    {"destSize_zero_count_zero", false, Src::Apart, 0, 0, 0, SEC_ERANGE, kU, SEC_ERANGE, kU},
    {"destSize_zero_null_src", false, Src::Null, 0, 0, 5, SEC_ERANGE, kU, SEC_ERANGE, kU},
    {"destSize_zero_count_one", false, Src::Apart, 0, 0, 1, SEC_ERANGE, kU, SEC_ERANGE, kU},
    {"destSize_max", false, Src::Apart, 0, SEC_MAX_LEN, 5, 0, kC, 0, kC},
    {"destSize_above_max", false, Src::Apart, 0, kAboveMax, 5, SEC_ERANGE, kU, 0, kC},
    {"destSize_size_max", false, Src::Apart, 0, SIZE_MAX, 5, SEC_ERANGE, kU, 0, kC},
    {"destSize_above_max_count_zero", false, Src::Apart, 0, kAboveMax, 0, SEC_ERANGE, kU,
     SEC_ERANGE, kU},
    {"destSize_above_max_null_src", false, Src::Null, 0, kAboveMax, 5, SEC_ERANGE, kU, SEC_ERANGE,
     kU},
    {"destSize_above_max_null_dest", true, Src::Apart, 0, kAboveMax, 5, SEC_ERANGE, kU, SEC_ERANGE,
     kU},
    {"destSize_above_max_overlap", false, Src::NearDest, 3, kAboveMax, 5, SEC_ERANGE, kU,
     SEC_ERANGE, kU},
    {"destSize_above_max_count_above", false, Src::Apart, 0, kAboveMax, SIZE_MAX, SEC_ERANGE, kU,
     SEC_ERANGE, kU},
    {"count_one_above_destSize", false, Src::Apart, 0, 10, 11, SEC_ERANGE_CLEARED, kZ,
     SEC_ERANGE_CLEARED, kZ},
    {"count_size_max", false, Src::Apart, 0, 10, SIZE_MAX, SEC_ERANGE_CLEARED, kZ,
     SEC_ERANGE_CLEARED, kZ},
    {"null_src_before_count_above", false, Src::Null, 0, 10, 11, SEC_EINVAL_CLEARED, kZ,
     SEC_EINVAL_CLEARED, kZ},
    {"count_above_before_overlap", false, Src::NearDest, 3, 10, 11, SEC_ERANGE_CLEARED, kZ,
     SEC_ERANGE_CLEARED, kZ},
    {"src_inside_dest_range", false, Src::NearDest, 3, 10, 5, SEC_EOVERLAP_CLEARED, kZ,
     SEC_EOVERLAP_CLEARED, kZ},
    {"src_one_short_of_touching", false, Src::NearDest, 4, 10, 5, SEC_EOVERLAP_CLEARED, kZ,
     SEC_EOVERLAP_CLEARED, kZ},
    {"src_touches_dest_end", false, Src::NearDest, 5, 10, 5, 0, kC, 0, kC},
    {"dest_inside_src_range", false, Src::NearDest, -3, 10, 5, SEC_EOVERLAP_CLEARED, kZ,
     SEC_EOVERLAP_CLEARED, kZ},
    {"dest_one_short_of_touching", false, Src::NearDest, -4, 10, 5, SEC_EOVERLAP_CLEARED, kZ,
     SEC_EOVERLAP_CLEARED, kZ},
    {"dest_touches_src_end", false, Src::NearDest, -5, 10, 5, 0, kC, 0, kC},
    {"dest_equals_src", false, Src::NearDest, 0, 10, 5, 0, kU, 0, kU},
    {"dest_equals_src_whole_buffer", false, Src::NearDest, 0, 10, 10, 0, kU, 0, kU},
    {"dest_equals_src_count_above", false, Src::NearDest, 0, 10, 11, SEC_ERANGE_CLEARED, kZ,
     SEC_ERANGE_CLEARED, kZ},
    {"dest_equals_src_count_zero", false, Src::NearDest, 0, 10, 0, 0, kU, 0, kU},
};

// Each pairing of a member and a case is a test of its own with a freshly painted block.
class CopyRules : public ::testing::TestWithParam<std::tuple<CopyMember, CopyCase>> {};

TEST_P(CopyRules, ResultAndDestination)
{
    const CopyMember& m = std::get<0>(GetParam());
    const CopyCase& c = std::get<1>(GetParam());
    Arena arena;
    unsigned char* dest = c.nullDest ? nullptr : arena.At(kDest);
    // A negative srcFromDest is converted to size_t and wraps, but the sum wraps back: 128 and -3
    // give offset 125.
    const unsigned char* src = c.src == Src::Null    ? nullptr
                               : c.src == Src::Apart ? arena.At(kApart)
                                                     : arena.At(kDest + c.srcFromDest);
    const int want = m.testsSize ? c.result : c.resultTc;
    const CopyEffect effect = m.testsSize ? c.effect : c.effectTc;

    // Stays empty for Untouched, which makes Expect hold the whole block to the paint.
    std::vector<unsigned char> expected;
    if (effect == CopyEffect::Copied) {
        for (size_t i = 0; i < c.count; ++i) {
            // Taken from the paint, so the expected bytes do not depend on what the routine does
            // to the source.
            expected.push_back(arena.Paint(src + i));
        }
    } else if (effect == CopyEffect::Zeroed) {
        // Allocates destSize bytes, so a row that expects clearing needs a destSize that fits in
        // the arena; the present ones use 10.
        expected.assign(c.destSize, 0);
    }

    // A wrong result does not end the test here, so the memory effect is still compared and
    // reported.
    EXPECT_EQ(want, m.fn(dest, c.destSize, src, c.count));
    // Uses the arena's address because dest itself is null in some rows.
    arena.Expect(arena.At(kDest), expected);
}

std::string CopyRuleName(const ::testing::TestParamInfo<CopyRules::ParamType>& info)
{
    // Joins both names, as in memcpy_s_null_dest; the ids must be unique within the table for the
    // test names to be unique.
    return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).id;
}

INSTANTIATE_TEST_SUITE_P(AllMembers, CopyRules,
                         ::testing::Combine(::testing::ValuesIn(kCopyMembers),
                                            ::testing::ValuesIn(kCopyCases)),
                         CopyRuleName);

// Takes valid calls only and varies length and position, where CopyRules varies the arguments'
// validity.
class CopyLengths : public ::testing::TestWithParam<CopyMember> {};

// Every small-path table entry and byte-path entry point, aligned and with
// either pointer off an 8-byte boundary, plus a few lengths past the small
// path. destSize leaves room so that a move that runs long is caught.
TEST_P(CopyLengths, ExactlyCountBytesAtEveryAlignment)
{
    struct Misalign {
        size_t dest, src;
    };
    // {8, 24} keeps both pointers on 8-byte but not 16-byte boundaries; {7, 7} is off by the same
    // amount on both sides, {3, 5} by different ones.
    const Misalign kMisaligns[] = {{0, 0}, {8, 24}, {0, 1}, {1, 0}, {0, 4}, {4, 0}, {3, 5}, {7, 7}};
    std::vector<size_t> lengths;
    for (size_t n = 1; n <= 64; ++n) {
        lengths.push_back(n);
    }
    for (size_t n : {65, 96, 200, 300}) {
        lengths.push_back(n);
    }
    for (const Misalign& mis : kMisaligns) {
        for (size_t n : lengths) {
            // One test walks through all the combinations, so a failure needs this to say which
            // one it came from.
            SCOPED_TRACE("count " + std::to_string(n) + ", dest+" + std::to_string(mis.dest) +
                         ", src+" + std::to_string(mis.src));
            Arena arena;
            unsigned char* dest = arena.At(kDest + mis.dest);
            // Starts at 576, past the end of the longest destination, which is 128 + 8 + 300 =
            // 436.
            const unsigned char* src = arena.At(kApart - 64 + mis.src);
            // Saved before the call, so a routine that damages its source cannot change what is
            // expected.
            std::vector<unsigned char> expected(src, src + n);
            ASSERT_EQ(0, GetParam().fn(dest, n + 16, src, n));
            arena.Expect(dest, expected);
        }
    }
}

// Source right after or right before dest: a move that strays by one byte
// either reads or writes the other range.
TEST_P(CopyLengths, TouchingRanges)
{
    for (size_t n = 1; n <= 72; ++n) {
        for (bool srcAfter : {true, false}) {
            SCOPED_TRACE("count " + std::to_string(n) +
                         (srcAfter ? ", src after dest" : ", src before dest"));
            Arena arena;
            // For n = 10, dest covers 128..137 with the source at 138, or dest starts at 138 with
            // the source at 128..137.
            unsigned char* dest = arena.At(srcAfter ? kDest : kDest + n);
            const unsigned char* src = srcAfter ? dest + n : dest - n;
            std::vector<unsigned char> expected(src, src + n);
            // destSize equals count here, so this also runs the exact-fit limit at each length.
            ASSERT_EQ(0, GetParam().fn(dest, n, src, n));
            arena.Expect(dest, expected);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllMembers, CopyLengths, ::testing::ValuesIn(kCopyMembers),
                         [](const ::testing::TestParamInfo<CopyMember>& info) {
                             return info.param.name;
                         });

// ---------------------------------------------------------------- fill

using FillFn = int (*)(void*, size_t, int, size_t);

// As CopyMember, for the fill family; testsSize again selects which outcome of a row applies.
struct FillMember {
    const char* name;
    FillFn fn;
    bool testsSize;
};

const FillMember kFillMembers[] = {
    {"memset_s", memset_s, true},
    {"memset_sOptAsm", memset_sOptAsm, true},
    {"memset_sOptTc", memset_sOptTc, false},
};

// Count means the first count bytes hold the fill byte; WholeDest means destSize bytes do.
enum class FillEffect { Untouched, Count, WholeDest };

struct FillCase {
    const char* id;
    bool nullDest;
    size_t destSize;
    // An int, as in the routines' signature; only its low byte is stored, so 511 fills with 255.
    int fill;
    size_t count;
    int result;
    FillEffect effect;
    int resultTc;
    FillEffect effectTc;
};

constexpr FillEffect kFU = FillEffect::Untouched;
constexpr FillEffect kFC = FillEffect::Count;
constexpr FillEffect kFW = FillEffect::WholeDest;

// Unlike a copy, a fill with destSize 0 and count 0 succeeds. A count above destSize is still an
// error, but the destination is filled with the requested byte rather than zeroed: destSize 8,
// fill 511 and count 9 leave eight bytes of 255. The size limit is checked before null dest, and
// null dest is refused even for count 0.
const FillCase kFillCases[] = {
    {"fills", false, 16, 'A', 10, 0, kFC, 0, kFC},
    {"count_equals_destSize", false, 10, 'A', 10, 0, kFC, 0, kFC},
    {"count_zero", false, 10, 'A', 0, 0, kFU, 0, kFU},
    {"destSize_zero_count_zero", false, 0, 'A', 0, 0, kFU, 0, kFU},
    {"destSize_zero_count_one", false, 0, 'A', 1, SEC_ERANGE, kFU, SEC_ERANGE, kFU},
    {"null_dest", true, 8, 0, 4, SEC_EINVAL, kFU, SEC_EINVAL, kFU},
    {"null_dest_count_zero", true, 8, 0, 0, SEC_EINVAL, kFU, SEC_EINVAL, kFU},
    {"null_dest_destSize_zero", true, 0, 0, 0, SEC_ERANGE, kFU, SEC_ERANGE, kFU},
    {"count_above_fills_whole_dest", false, 8, 'A', 9, SEC_ERANGE_CLEARED, kFW, SEC_ERANGE_CLEARED,
     kFW},
    {"count_above_stores_low_byte", false, 8, 511, 9, SEC_ERANGE_CLEARED, kFW, SEC_ERANGE_CLEARED,
     kFW},
    {"count_above_zero_fill", false, 8, 0, 9, SEC_ERANGE_CLEARED, kFW, SEC_ERANGE_CLEARED, kFW},
    {"count_size_max", false, 8, 'A', SIZE_MAX, SEC_ERANGE_CLEARED, kFW, SEC_ERANGE_CLEARED, kFW},
    {"destSize_max", false, SEC_MAX_LEN, 'A', 5, 0, kFC, 0, kFC},
    {"destSize_above_max", false, kAboveMax, 'A', 5, SEC_ERANGE, kFU, 0, kFC},
    {"destSize_size_max", false, SIZE_MAX, 'A', 5, SEC_ERANGE, kFU, 0, kFC},
    {"destSize_above_max_count_zero", false, kAboveMax, 'A', 0, SEC_ERANGE, kFU, 0, kFU},
    {"destSize_above_max_null_dest", true, kAboveMax, 'A', 5, SEC_ERANGE, kFU, SEC_ERANGE, kFU},
    {"destSize_above_max_count_above", false, kAboveMax, 'A', kAboveMax + 1, SEC_ERANGE, kFU,
     SEC_ERANGE, kFU},
};

class FillRules : public ::testing::TestWithParam<std::tuple<FillMember, FillCase>> {};

TEST_P(FillRules, ResultAndDestination)
{
    const FillMember& m = std::get<0>(GetParam());
    const FillCase& c = std::get<1>(GetParam());
    Arena arena;
    unsigned char* dest = c.nullDest ? nullptr : arena.At(kDest);
    const int want = m.testsSize ? c.result : c.resultTc;
    const FillEffect effect = m.testsSize ? c.effect : c.effectTc;
    // Reduces the fill to what memory should hold, so the expectation is independent of how the
    // routine narrows it.
    const unsigned char byte = static_cast<unsigned char>(c.fill);

    std::vector<unsigned char> expected;
    if (effect == FillEffect::Count) {
        expected.assign(c.count, byte);
    } else if (effect == FillEffect::WholeDest) {
        // Bounded by destSize, not count, which is SIZE_MAX in one of these rows.
        expected.assign(c.destSize, byte);
    }

    EXPECT_EQ(want, m.fn(dest, c.destSize, c.fill, c.count));
    // As in the copy test, the address comes from the arena since dest may be null.
    arena.Expect(arena.At(kDest), expected);
}

std::string FillRuleName(const ::testing::TestParamInfo<FillRules::ParamType>& info)
{
    return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).id;
}

INSTANTIATE_TEST_SUITE_P(AllMembers, FillRules,
                         ::testing::Combine(::testing::ValuesIn(kFillMembers),
                                            ::testing::ValuesIn(kFillCases)),
                         FillRuleName);

class FillLengths : public ::testing::TestWithParam<FillMember> {};

// 0 and 255 on an aligned dest take the wide-store tables; -1, 511 and 256
// share a low byte with them but take the byte path; 0x5A is neither.
// Count 0 reaches every small path too, and must store nothing.
TEST_P(FillLengths, ExactlyCountBytesForEveryFillAndAlignment)
{
    const int kFills[] = {0, 255, -1, 511, 256, -256, 0x5A};
    // 8 keeps the 8-byte alignment but not a 16-byte one; 1, 2, 4 and 7 break the 8-byte
    // alignment.
    const size_t kMisaligns[] = {0, 8, 1, 2, 4, 7};
    std::vector<size_t> lengths;
    for (size_t n = 0; n <= 32; ++n) {
        lengths.push_back(n);
    }
    for (size_t n : {33, 64, 100, 300}) {
        lengths.push_back(n);
    }
    for (int fill : kFills) {
        for (size_t mis : kMisaligns) {
            for (size_t n : lengths) {
                SCOPED_TRACE("fill " + std::to_string(fill) + ", count " + std::to_string(n) +
                             ", dest+" + std::to_string(mis));
                Arena arena;
                unsigned char* dest = arena.At(kDest + mis);
                // The 16 spare bytes keep destSize nonzero when n is 0, so that count 0 is tried
                // on a real destination.
                ASSERT_EQ(0, GetParam().fn(dest, n + 16, fill, n));
                // For n = 0 the vector is empty and the whole block must still match the paint.
                arena.Expect(dest, std::vector<unsigned char>(n, static_cast<unsigned char>(fill)));
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllMembers, FillLengths, ::testing::ValuesIn(kFillMembers),
                         [](const ::testing::TestParamInfo<FillMember>& info) {
                             return info.param.name;
                         });

}  // namespace
