// Runs every shaped routine of every table on a fresh record, on a NULL record
// and, where its field can be absent, on a record without the field. A fresh
// record is filled with a pattern so that a routine touching any octet but its
// own shows.
#include <gtest/gtest.h>

#include <vector>

#include "shape_cases.h"

using namespace shapecases;

namespace {

// The value has both set and clear bits, so a stray 0, 1 or 0xFF written over it is noticed.
constexpr uint8_t kFill = 0x5A;

using Octets = std::vector<uint8_t>;

// The parentheses choose the constructor that takes a count and a fill value; braces would select
// the one that takes a list of elements.
Octets fresh(size_t size) {
    return Octets(size, kFill);
}

// Copies the first width octets of value, which are its low ones on a little-endian machine: width
// 2 and value 3 write 03 00. The caller keeps width at 8 or less and the range inside rec.
void put(Octets& rec, size_t offset, size_t width, uint64_t value) {
    std::memcpy(rec.data() + offset, &value, width);
}

// The result is zero-extended: a 4-octet field holding -1 reads back as 0xFFFFFFFF, so whatever it
// is compared with must carry no higher bits.
uint64_t get(const Octets& rec, size_t offset, size_t width) {
    uint64_t value = 0;
    std::memcpy(&value, rec.data() + offset, width);
    return value;
}

// Shifting a 64-bit value by 64 is undefined, so width 8 takes the constant branch. Width 2 gives
// (1 << 16) - 1, which is 0xFFFF.
uint64_t width_mask(size_t width) {
    return width >= 8 ? ~0ull : (1ull << (8 * width)) - 1;
}

// Octets that differ from the fill and from one another.
Octets pattern(size_t size, uint8_t first) {
    Octets value(size);
    for (size_t i = 0; i < size; ++i)
        value[i] = static_cast<uint8_t>(first + i);
    return value;
}

// For a bit, only that bit is set and the rest of the mark field is cleared, so a routine that
// tests a different bit finds its field absent and fails the test. NONE and TAG leave the record
// as it is.
void make_present(Octets& rec, const Mark& mark) {
    if (mark.kind == Mark::BIT || mark.kind == Mark::FLAG)
        put(rec, mark.offset, mark.width, mark.kind == Mark::BIT ? mark.value : 1);
}

// For a bit, all the other bits of the mark field are set: bit 4 in a 4-octet mask leaves
// 0xFFFFFFFB. A routine that merely checks the mask for nonzero would then wrongly report its
// field as present.
void make_absent(Octets& rec, const Mark& mark) {
    if (mark.kind == Mark::BIT)
        put(rec, mark.offset, mark.width, ~mark.value & width_mask(mark.width));
    if (mark.kind == Mark::FLAG)
        put(rec, mark.offset, mark.width, 0);
}

// The mark a setter leaves on a record whose mark octets held the fill.
uint64_t expected_mark(const Mark& mark) {
    // Reads mark.width octets of plain fill, 0x5A5A5A5A for a width of 4. Sixteen octets are more
    // than enough, because get can return 8 at most.
    const uint64_t before = get(fresh(16), 0, mark.width);
    switch (mark.kind) {
    case Mark::BIT:
        // The mask's other bits must survive the setter: with bit 4, 0x5A5A5A5A becomes
        // 0x5A5A5A5E.
        return before | mark.value;
    case Mark::FLAG:
        // A flag has its whole field to itself, so the setter replaces the fill instead of merging
        // with it.
        return 1;
    default:
        // Serves TAG, whose value replaces the field. NONE would land here too, but the callers
        // skip the comparison for it.
        return mark.value;
    }
}

// Every octet outside [offset, offset + width) and outside the mark is still
// the fill.
void expect_untouched_except(const Octets& rec, size_t offset, size_t width, const Mark& mark) {
    // The walk covers the whole record, padding octets included, and EXPECT_EQ does not stop it,
    // so one run lists each damaged octet by its index.
    for (size_t i = 0; i < rec.size(); ++i) {
        const bool inField = i >= offset && i < offset + width;
        const bool inMark =
            mark.kind != Mark::NONE && i >= mark.offset && i < mark.offset + mark.width;
        if (!inField && !inMark) {
            EXPECT_EQ(rec[i], kFill) << "octet " << i;
        }
    }
}

// A NULL record gives nullv; a record without its field gives absentv.
#define SC_GET_ROW(fn, Rec, T, field, nullv, mark, absentv)                                        \
    {#fn,                                                                                          \
     sizeof(Rec),                                                                                  \
     offsetof(Rec, field),                                                                         \
     sizeof(T),                                                                                    \
     SC_WIDTH(Rec, field),                                                                         \
     SC_GETTER(fn, Rec, T),                                                                        \
     bits_of<T>(static_cast<T>(nullv)),                                                            \
     mark,                                                                                         \
     bits_of<T>(static_cast<T>(absentv))},
// The last 0 only fills absentBits, which is not read for a row without a mark.
#define PLX_GET(fn, Rec, T, field, nullv) SC_GET_ROW(fn, Rec, T, field, nullv, SC_NO_MARK, 0)
// absentv is passed twice, as the result for a NULL record and as the result for a missing field,
// so such a routine must answer both the same way.
#define PLX_GET_BIT(fn, Rec, T, field, mask, bit, absentv)                                         \
    SC_GET_ROW(fn, Rec, T, field, absentv, SC_MARK(BIT, Rec, mask, bit), absentv)
#define PLX_GET_FLAG(fn, Rec, T, field, flag, absentv)                                             \
    SC_GET_ROW(fn, Rec, T, field, absentv, SC_MARK(FLAG, Rec, flag, 1), absentv)
#include "shape_defaults.inc"
// Each row ends in its own comma, so the included tables can follow one another freely. An array
// of unknown size needs at least one initializer, so the tables must hold at least one row of this
// shape; the same goes for the arrays below.
const GetCase kGetCases[] = {
#include "all_tables.inc"
};
#include "shape_undef.inc"

// One width comes from the T named in the table and the other from the member itself, so a table
// row that names a type of the wrong size is caught by the test's first assertion.
#define SC_SET_ROW(fn, Rec, T, field, mark)                                                        \
    {                                                                                              \
        #fn,       sizeof(Rec),          offsetof(Rec, field),                                     \
        sizeof(T), SC_WIDTH(Rec, field), SC_SETTER(fn, Rec, T),                                    \
        mark},
#define PLX_SET(fn, Rec, T, field) SC_SET_ROW(fn, Rec, T, field, SC_NO_MARK)
#define PLX_SET_BIT(fn, Rec, T, field, mask, bit)                                                  \
    SC_SET_ROW(fn, Rec, T, field, SC_MARK(BIT, Rec, mask, bit))
#define PLX_SET_FLAG(fn, Rec, T, field, flag)                                                      \
    SC_SET_ROW(fn, Rec, T, field, SC_MARK(FLAG, Rec, flag, 1))
// The tag is expected to replace its field whole, while a bit is merged into its mask.
#define PLX_SET_TAGGED(fn, Rec, T, field, tag, tagv)                                               \
    SC_SET_ROW(fn, Rec, T, field, SC_MARK(TAG, Rec, tag, tagv))
#include "shape_defaults.inc"
const SetCase kSetCases[] = {
#include "all_tables.inc"
};
#include "shape_undef.inc"

// The cast to uint64_t sign-extends a negative constant: -1 becomes sixty-four set bits even for a
// 4-octet field, which is why ShapeSetConst masks it before comparing.
#define PLX_SET_CONST(fn, Rec, field, value)                                                       \
    {#fn,                                                                                          \
     sizeof(Rec),                                                                                  \
     offsetof(Rec, field),                                                                         \
     SC_WIDTH(Rec, field),                                                                         \
     static_cast<uint64_t>(value),                                                                 \
     [](void* r) -> BOOLEAN { return fn(static_cast<Rec*>(r)); }},
#include "shape_defaults.inc"
const ConstCase kConstCases[] = {
#include "all_tables.inc"
};
#include "shape_undef.inc"

// The C-style cast drops both the pointer's type and any const in one step, so all these routines
// fit PtrFn. P is not needed for the row, as only the address is compared.
#define SC_PTR_ROW(fn, Rec, field, mark)                                                           \
    {#fn, sizeof(Rec), offsetof(Rec, field),                                                       \
     [](void* r) -> void* { return (void*)fn(static_cast<Rec*>(r)); }, mark},
#define PLX_PTR(fn, Rec, P, field) SC_PTR_ROW(fn, Rec, field, SC_NO_MARK)
#define PLX_PTR_BIT(fn, Rec, P, field, mask, bit)                                                  \
    SC_PTR_ROW(fn, Rec, field, SC_MARK(BIT, Rec, mask, bit))
#define PLX_PTR_FLAG(fn, Rec, P, field, flag)                                                      \
    SC_PTR_ROW(fn, Rec, field, SC_MARK(FLAG, Rec, flag, 1))
#include "shape_defaults.inc"
const PtrCase kPtrCases[] = {
#include "all_tables.inc"
};
#include "shape_undef.inc"

// No cast is needed here, because a pointer to a const or non-const object converts to const void*
// by itself.
#define SC_STORED_ROW(fn, Rec, field, mark)                                                        \
    {#fn, sizeof(Rec), offsetof(Rec, field),                                                       \
     [](const void* r) -> const void* { return fn(static_cast<const Rec*>(r)); }, mark},
#define PLX_STORED(fn, Rec, P, field) SC_STORED_ROW(fn, Rec, field, SC_NO_MARK)
#define PLX_STORED_FLAG(fn, Rec, P, field, flag)                                                   \
    SC_STORED_ROW(fn, Rec, field, SC_MARK(FLAG, Rec, flag, 1))
#include "shape_defaults.inc"
const StoredCase kStoredCases[] = {
#include "all_tables.inc"
};
#include "shape_undef.inc"

// StoreFn carries a const pointer, while the routine may want a plain P*. The const_cast bridges
// the two; where P is itself const, the static_cast puts the const back.
#define SC_STORE_ROW(fn, Rec, P, field, mark)                                                      \
    {#fn, sizeof(Rec), offsetof(Rec, field),                                                       \
     [](void* r, const void* p) -> BOOLEAN {                                                       \
         return fn(static_cast<Rec*>(r), static_cast<P*>(const_cast<void*>(p)));                   \
     },                                                                                            \
     mark},
#define PLX_STORE(fn, Rec, P, field) SC_STORE_ROW(fn, Rec, P, field, SC_NO_MARK)
// The companion is described as a TAG, so after the call it must hold otherv exactly, with nothing
// of the fill left.
#define PLX_STORE_SET(fn, Rec, P, field, other, otherv)                                            \
    SC_STORE_ROW(fn, Rec, P, field, SC_MARK(TAG, Rec, other, otherv))
#include "shape_defaults.inc"
const StoreCase kStoreCases[] = {
#include "all_tables.inc"
};
#include "shape_undef.inc"

// The part travels by address and is compared with memcmp, so unlike a value read through a
// uint64_t it may be wider than 8 octets.
#define SC_COPY_PART_ROW(fn, Rec, P, field, mark)                                                  \
    {#fn,       sizeof(Rec),          offsetof(Rec, field),                                        \
     sizeof(P), SC_WIDTH(Rec, field), SC_PART_COPIER(fn, Rec, P),                                  \
     mark},
#define PLX_COPY_PART(fn, Rec, P, field) SC_COPY_PART_ROW(fn, Rec, P, field, SC_NO_MARK)
#define PLX_COPY_PART_BIT(fn, Rec, P, field, mask, bit)                                            \
    SC_COPY_PART_ROW(fn, Rec, P, field, SC_MARK(BIT, Rec, mask, bit))
#define PLX_COPY_PART_FLAG(fn, Rec, P, field, flag)                                                \
    SC_COPY_PART_ROW(fn, Rec, P, field, SC_MARK(FLAG, Rec, flag, 1))
#define PLX_COPY_PART_TAGGED(fn, Rec, P, field, tag, tagv)                                         \
    SC_COPY_PART_ROW(fn, Rec, P, field, SC_MARK(TAG, Rec, tag, tagv))
#include "shape_defaults.inc"
const CopyPartCase kCopyPartCases[] = {
#include "all_tables.inc"
};
#include "shape_undef.inc"

// Rec serves as both the record and the part type, since source and destination are of the same
// type.
#define PLX_COPY(fn, Rec) {#fn, sizeof(Rec), SC_PART_COPIER(fn, Rec, Rec)},
#include "shape_defaults.inc"
const CopyCase kCopyCases[] = {
#include "all_tables.inc"
};
#include "shape_undef.inc"

// The lambda passes the routine's BOOLEAN on unchanged, so ShapeIsPresent can tell a raw mark from
// a result normalized to 1.
#define PLX_IS_BIT(fn, Rec, mask, bit)                                                             \
    {#fn, sizeof(Rec), [](const void* r) -> BOOLEAN { return fn(static_cast<const Rec*>(r)); },    \
     SC_MARK(BIT, Rec, mask, bit)},
#define PLX_IS_FLAG(fn, Rec, flag)                                                                 \
    {#fn, sizeof(Rec), [](const void* r) -> BOOLEAN { return fn(static_cast<const Rec*>(r)); },    \
     SC_MARK(FLAG, Rec, flag, 1)},
#include "shape_defaults.inc"
const IsCase kIsCases[] = {
#include "all_tables.inc"
};
#include "shape_undef.inc"

#define PLX_REMOVE_BIT(fn, Rec, mask, bit)                                                         \
    {#fn, sizeof(Rec), [](void* r) -> BOOLEAN { return fn(static_cast<Rec*>(r)); },                \
     SC_MARK(BIT, Rec, mask, bit)},
#define PLX_REMOVE_FLAG(fn, Rec, flag)                                                             \
    {#fn, sizeof(Rec), [](void* r) -> BOOLEAN { return fn(static_cast<Rec*>(r)); },                \
     SC_MARK(FLAG, Rec, flag, 1)},
#include "shape_defaults.inc"
const RemoveCase kRemoveCases[] = {
#include "all_tables.inc"
};
#include "shape_undef.inc"

// The tables name their rule by these words. The argument rule is not stringized in the row macro,
// so it is expanded to the enumerator before it lands in the initializer. The three names are
// undefined again after the array.
#define LIST_OPTIONAL OPTIONAL_LIST
#define LIST_REQUIRED REQUIRED_LIST
#define LIST_NONEMPTY NONEMPTY_LIST
// The count is narrowed to the type C of the routine, so one ListFn serves routines with counts of
// different widths. The tests pass only 0 and 3, which fit even a single octet.
#define PLX_SET_LIST(fn, Rec, E, list, count, C, rule)                                             \
    {#fn,                                                                                          \
     sizeof(Rec),                                                                                  \
     offsetof(Rec, list),                                                                          \
     offsetof(Rec, count),                                                                         \
     SC_WIDTH(Rec, count),                                                                         \
     rule,                                                                                         \
     [](void* r, void* l, uint32_t n) -> BOOLEAN {                                                 \
         return fn(static_cast<Rec*>(r), static_cast<E*>(l), static_cast<C>(n));                   \
     }},
#include "shape_defaults.inc"
const ListCase kListCases[] = {
#include "all_tables.inc"
};
#include "shape_undef.inc"
#undef LIST_OPTIONAL
#undef LIST_REQUIRED
#undef LIST_NONEMPTY

// The index is converted to I, the routine's own index type, and the C-style cast removes any
// const from the returned element pointer, so that one ElemFn fits every row.
#define PLX_ELEM(fn, Rec, E, list, count, I)                                                       \
    {#fn,                                                                                          \
     sizeof(Rec),                                                                                  \
     offsetof(Rec, list),                                                                          \
     offsetof(Rec, count),                                                                         \
     SC_WIDTH(Rec, count),                                                                         \
     sizeof(E),                                                                                    \
     [](const void* r, uint32_t i) -> void* {                                                      \
         return (void*)fn(static_cast<const Rec*>(r), static_cast<I>(i));                          \
     }},
#include "shape_defaults.inc"
const ElemCase kElemCases[] = {
#include "all_tables.inc"
};
#include "shape_undef.inc"

// failv is cast to T before its octets are taken, just as the lambda copies a T. A failv of -1
// with a 4-octet T is therefore 0xFFFFFFFF on both sides of the comparison, not sixty-four set
// bits.
#define PLX_COUNT_KIND(fn, Rec, T, capacity, actual, failv)                                        \
    {#fn,                                                                                          \
     sizeof(Rec),                                                                                  \
     offsetof(Rec, capacity),                                                                      \
     offsetof(Rec, actual),                                                                        \
     SC_WIDTH(Rec, capacity),                                                                      \
     sizeof(T),                                                                                    \
     bits_of<T>(static_cast<T>(failv)),                                                            \
     [](const void* r, uint32_t k, void* out) {                                                    \
         T v = fn(static_cast<const Rec*>(r), k);                                                  \
         std::memcpy(out, &v, sizeof(T));                                                          \
     }},
#include "shape_defaults.inc"
const CountCase kCountCases[] = {
#include "all_tables.inc"
};
#include "shape_undef.inc"

// The destination type is fixed, so P describes only the record that goes into its buffer, and
// sizeof(P) is the smallest buffer the copy must accept.
#define PLX_CONTENTS_COPY(fn, P, code, elements, recordfn)                                         \
    {#fn, code, elements, sizeof(P), [](void* c, const void* src) -> BOOLEAN {                     \
         return fn(static_cast<PELORIX_PROPERTY_CONTENTS*>(c), static_cast<const P*>(src));        \
     }},
#include "shape_defaults.inc"
const ContentsCopyCase kContentsCopyCases[] = {
#include "all_tables.inc"
};
#include "shape_undef.inc"

// SC_SETTER works unchanged with the contents structure in the place of the record.
#define PLX_CONTENTS_SET(fn, T, code)                                                              \
    {#fn, code, sizeof(T), SC_SETTER(fn, PELORIX_PROPERTY_CONTENTS, T)},
#include "shape_defaults.inc"
const ContentsSetCase kContentsSetCases[] = {
#include "all_tables.inc"
};
#include "shape_undef.inc"

// nullv is also the expected result when the buffer is one octet too small for T, not just when
// the structure pointer is NULL.
#define PLX_CONTENTS_GET(fn, T, nullv)                                                             \
    {#fn, sizeof(T), bits_of<T>(static_cast<T>(nullv)),                                            \
     SC_GETTER(fn, PELORIX_PROPERTY_CONTENTS, T)},
#include "shape_defaults.inc"
const ContentsGetCase kContentsGetCases[] = {
#include "all_tables.inc"
};
#include "shape_undef.inc"

#define PLX_CONTENTS_PTR(fn, P)                                                                    \
    {#fn, [](const void* c) -> const void* {                                                       \
         return fn(static_cast<const PELORIX_PROPERTY_CONTENTS*>(c));                              \
     }},
#include "shape_defaults.inc"
const ContentsPtrCase kContentsPtrCases[] = {
#include "all_tables.inc"
};
#include "shape_undef.inc"

// The tests compare only its address, never its octets, so they can all share it.
uint8_t g_target[64]; // what stored pointers point to

TEST(ShapeGet, ReadsItsFieldGivesTheNullResultAndTheAbsentValue) {
    for (const GetCase& c : kGetCases) {
        SCOPED_TRACE(c.name);
        // A fatal assertion is needed here: with a T wider than the member, the memcpy below would
        // overwrite the next field or run past the record. It ends the whole test, so later rows
        // are not run.
        ASSERT_EQ(c.width, c.fieldWidth);
        Octets rec = fresh(c.recSize);
        // For a width of 4 the octets are 11 12 13 14. All differ, so a read that is shifted by
        // one octet or too narrow does not match.
        const Octets value = pattern(c.width, 0x11);
        std::memcpy(rec.data() + c.offset, value.data(), c.width);
        make_present(rec, c.mark);
        uint64_t out = 0;
        c.call(rec.data(), &out);
        EXPECT_EQ(0, std::memcmp(&out, value.data(), c.width));
        // The call writes only c.width octets, and the comparison below looks at all 64 bits, so
        // octets left from the previous call would spoil it.
        out = 0;
        c.call(nullptr, &out);
        EXPECT_EQ(out, c.nullBits);
        // The field still holds the pattern at this point, so a routine that ignores its mark
        // returns the pattern instead of the absent value.
        if (c.mark.kind != Mark::NONE) {
            make_absent(rec, c.mark);
            out = 0;
            c.call(rec.data(), &out);
            EXPECT_EQ(out, c.absentBits);
        }
    }
}

TEST(ShapeSet, StoresOnlyItsFieldAndItsMark) {
    for (const SetCase& c : kSetCases) {
        SCOPED_TRACE(c.name);
        // Here a mismatch would make the setter lambda read past the end of value, which has just
        // c.width octets.
        ASSERT_EQ(c.width, c.fieldWidth);
        Octets rec = fresh(c.recSize);
        const Octets value = pattern(c.width, 0x21);
        EXPECT_TRUE(c.call(rec.data(), value.data()));
        EXPECT_EQ(0, std::memcmp(rec.data() + c.offset, value.data(), c.width));
        // The mark is compared with what the fill turns into, so setting the right bit while
        // clearing its neighbours also fails.
        if (c.mark.kind != Mark::NONE) {
            EXPECT_EQ(get(rec, c.mark.offset, c.mark.width), expected_mark(c.mark));
        }
        // The mark is passed along because its octets were changed on purpose; they have been
        // checked above.
        expect_untouched_except(rec, c.offset, c.width, c.mark);
        EXPECT_FALSE(c.call(nullptr, value.data()));
    }
}

TEST(ShapeSetConst, StoresItsValueOnly) {
    for (const ConstCase& c : kConstCases) {
        SCOPED_TRACE(c.name);
        Octets rec = fresh(c.recSize);
        EXPECT_TRUE(c.call(rec.data()));
        // The field reads back zero-extended, so the expected value is cut to the same width: for
        // 4 octets and a constant of -1 both sides are 0xFFFFFFFF.
        EXPECT_EQ(get(rec, c.offset, c.width), c.valueBits & width_mask(c.width));
        expect_untouched_except(rec, c.offset, c.width, SC_NO_MARK);
        EXPECT_FALSE(c.call(nullptr));
    }
}

// A pointer reader gives `expected` for a record holding its field, and NULL
// for a NULL record and for a record whose field is absent.
template <typename Call>
void expect_pointer_only_when_present(Octets& rec, const Mark& mark, const void* expected,
                                      Call call) {
    // Call is a template parameter because the two callers pass function pointers of different
    // types, one taking void* and the other const void*. The function changes the mark in rec and
    // leaves a marked record without its field.
    make_present(rec, mark);
    EXPECT_EQ(call(rec.data()), expected);
    EXPECT_EQ(call(nullptr), nullptr);
    // Without a mark there is no absent state, so such a routine has to return NULL only for a
    // NULL record.
    if (mark.kind != Mark::NONE) {
        make_absent(rec, mark);
        EXPECT_EQ(call(rec.data()), nullptr);
    }
}

TEST(ShapePtr, GivesTheFieldAddressOnlyWhenPresent) {
    for (const PtrCase& c : kPtrCases) {
        SCOPED_TRACE(c.name);
        Octets rec = fresh(c.recSize);
        // The field keeps its fill, so a routine that returned the pointer stored in the field,
        // instead of the field's address, would give 5A octets and fail.
        expect_pointer_only_when_present(rec, c.mark, rec.data() + c.offset, c.call);
    }
}

TEST(ShapeStored, GivesTheStoredPointerOnlyWhenPresent) {
    for (const StoredCase& c : kStoredCases) {
        SCOPED_TRACE(c.name);
        Octets rec = fresh(c.recSize);
        const void* target = g_target;
        // The pointer is copied in as octets, because the record is a plain octet vector. A
        // routine that returned the address of the field would not match g_target.
        std::memcpy(rec.data() + c.offset, &target, sizeof(target));
        expect_pointer_only_when_present(rec, c.mark, target, c.call);
    }
}

TEST(ShapeStore, StoresThePointerAndItsCompanion) {
    for (const StoreCase& c : kStoreCases) {
        SCOPED_TRACE(c.name);
        Octets rec = fresh(c.recSize);
        EXPECT_TRUE(c.call(rec.data(), g_target));
        const void* stored = nullptr;
        // Starting from null and copying the octets back reads the pointer without forming a typed
        // pointer into the vector.
        std::memcpy(&stored, rec.data() + c.offset, sizeof(stored));
        EXPECT_EQ(stored, g_target);
        // Rows with a companion use TAG, whose expected value is the tag itself, so nothing has to
        // be merged with the fill.
        if (c.mark.kind != Mark::NONE) {
            EXPECT_EQ(get(rec, c.mark.offset, c.mark.width), c.mark.value);
        }
        expect_untouched_except(rec, c.offset, sizeof(void*), c.mark);
        EXPECT_FALSE(c.call(nullptr, g_target));
    }
}

TEST(ShapeCopyPart, CopiesThePartAndMarksIt) {
    for (const CopyPartCase& c : kCopyPartCases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.partSize, c.fieldWidth);
        Octets rec = fresh(c.recSize);
        const Octets part = pattern(c.partSize, 0x31);
        // The refused call comes first, on an untouched record, so the comparison below proves
        // that a NULL part neither changes the field nor sets its mark. After a successful copy a
        // wrongly set mark could no longer be noticed.
        EXPECT_FALSE(c.call(rec.data(), nullptr));
        EXPECT_EQ(rec, fresh(c.recSize));
        EXPECT_FALSE(c.call(nullptr, part.data()));
        EXPECT_TRUE(c.call(rec.data(), part.data()));
        EXPECT_EQ(0, std::memcmp(rec.data() + c.offset, part.data(), c.partSize));
        if (c.mark.kind != Mark::NONE) {
            EXPECT_EQ(get(rec, c.mark.offset, c.mark.width), expected_mark(c.mark));
        }
        expect_untouched_except(rec, c.offset, c.partSize, c.mark);
    }
}

TEST(ShapeCopy, CopiesTheWholeRecord) {
    for (const CopyCase& c : kCopyCases) {
        SCOPED_TRACE(c.name);
        Octets dst = fresh(c.recSize);
        const Octets src = pattern(c.recSize, 0x41);
        // Both refusals run before the copy, so that dst must still be pure fill when it is
        // compared.
        EXPECT_FALSE(c.call(dst.data(), nullptr));
        EXPECT_FALSE(c.call(nullptr, src.data()));
        EXPECT_EQ(dst, fresh(c.recSize));
        EXPECT_TRUE(c.call(dst.data(), src.data()));
        // Comparing whole vectors covers padding as well, so the routine has to copy the record's
        // octets and not just its members.
        EXPECT_EQ(dst, src);
    }
}

TEST(ShapeIsPresent, GivesTheRawMark) {
    for (const IsCase& c : kIsCases) {
        SCOPED_TRACE(c.name);
        Octets rec = fresh(c.recSize);
        // A flag octet is given back as it stands, not as 1.
        const uint64_t raw = c.mark.kind == Mark::FLAG ? 2 : c.mark.value;
        // For a bit the mark field holds that bit alone, so the expected result is the bit's own
        // value: 4 for bit 4, not 1.
        put(rec, c.mark.offset, c.mark.width, raw);
        EXPECT_EQ(c.call(rec.data()), raw);
        // For a bit this sets all its neighbours, so the FALSE expected next shows that the
        // routine masks them out.
        make_absent(rec, c.mark);
        EXPECT_EQ(c.call(rec.data()), FALSE);
        EXPECT_EQ(c.call(nullptr), FALSE);
    }
}

TEST(ShapeRemove, ClearsOnlyTheMark) {
    for (const RemoveCase& c : kRemoveCases) {
        SCOPED_TRACE(c.name);
        Octets rec = fresh(c.recSize);
        // All bits start set, so the bit to be cleared is known to be there and any neighbour
        // cleared along with it is noticed.
        put(rec, c.mark.offset, c.mark.width, width_mask(c.mark.width));
        EXPECT_TRUE(c.call(rec.data()));
        // A flag is cleared whole. For bit 4 in a 4-octet mask, 0xFFFFFFFB must remain once the
        // upper half of the complement is masked off.
        const uint64_t left = c.mark.kind == Mark::FLAG ? 0 : ~c.mark.value;
        EXPECT_EQ(get(rec, c.mark.offset, c.mark.width), left & width_mask(c.mark.width));
        // The mark field is passed as the ordinary field, because here it is the only place that
        // may change.
        expect_untouched_except(rec, c.mark.offset, c.mark.width, SC_NO_MARK);
        EXPECT_FALSE(c.call(nullptr));
    }
}

TEST(ShapeSetList, StoresListAndCountByItsRule) {
    for (const ListCase& c : kListCases) {
        SCOPED_TRACE(c.name);
        Octets rec = fresh(c.recSize);
        EXPECT_TRUE(c.call(rec.data(), g_target, 3));
        // The pointer is read as an integer of pointer width, so it is compared with the address
        // cast to uintptr_t.
        EXPECT_EQ(get(rec, c.listOffset, sizeof(void*)), reinterpret_cast<uintptr_t>(g_target));
        EXPECT_EQ(get(rec, c.countOffset, c.countWidth), 3u);
        EXPECT_FALSE(c.call(nullptr, g_target, 3));

        // A separate record keeps these calls, some of which must be refused, apart from the one
        // whose list and count were checked above.
        Octets other = fresh(c.recSize);
        // A null list with count 3 passes only for OPTIONAL_LIST.
        EXPECT_EQ(c.call(other.data(), nullptr, 3), c.rule == OPTIONAL_LIST);
        // A real list with count 0 passes for both OPTIONAL_LIST and REQUIRED_LIST.
        EXPECT_EQ(c.call(other.data(), g_target, 0), c.rule != NONEMPTY_LIST);
    }
}

TEST(ShapeElement, GivesElementsOnlyWithinTheCount) {
    for (const ElemCase& c : kElemCases) {
        SCOPED_TRACE(c.name);
        Octets rec = fresh(c.recSize);
        // Room for exactly the three elements the count announces. With 8-octet elements, index 2
        // must give the address 16 octets past the start.
        std::vector<uint8_t> array(3 * c.elemSize);
        const uintptr_t base = reinterpret_cast<uintptr_t>(array.data());
        put(rec, c.listOffset, sizeof(void*), base);
        put(rec, c.countOffset, c.countWidth, 3);
        EXPECT_EQ(c.call(rec.data(), 0), array.data());
        EXPECT_EQ(c.call(rec.data(), 2), array.data() + 2 * c.elemSize);
        // Index 3 equals the count and is the first one out of range, so a test of the form index
        // <= count would fail here.
        EXPECT_EQ(c.call(rec.data(), 3), nullptr);
        EXPECT_EQ(c.call(nullptr, 0), nullptr);
        // The count is still 3, so index 0 is in range and only the null list can make the result
        // NULL.
        put(rec, c.listOffset, sizeof(void*), 0);
        EXPECT_EQ(c.call(rec.data(), 0), nullptr);
    }
}

TEST(ShapeCountKind, FollowsTheSelector) {
    for (const CountCase& c : kCountCases) {
        SCOPED_TRACE(c.name);
        Octets rec = fresh(c.recSize);
        // Zeroes out before each call, so that a T narrower than 8 octets gives a zero-extended
        // result comparable with the literals and failBits.
        auto count = [&](const void* r, uint32_t kind) {
            uint64_t out = 0;
            c.call(r, kind, &out);
            return out;
        };
        put(rec, c.capOffset, c.fieldWidth, 4);
        put(rec, c.actualOffset, c.fieldWidth, 10);
        EXPECT_EQ(count(rec.data(), PELORIX_COUNT_CAPACITY), 4u);
        EXPECT_EQ(count(rec.data(), PELORIX_COUNT_ACTUAL), 10u);
        // The held count is the smaller of the two: with capacity 4 and actual 10 it is 4.
        EXPECT_EQ(count(rec.data(), PELORIX_COUNT_HELD), 4u);
        // Selectors the routine does not serve must give the failing value, here for 3 and again
        // for 7.
        EXPECT_EQ(count(rec.data(), 3), c.failBits);
        EXPECT_EQ(count(rec.data(), 7), c.failBits);
        EXPECT_EQ(count(nullptr, PELORIX_COUNT_CAPACITY), c.failBits);
        // With the counters swapped, capacity 10 and actual 4, the held count must still be 4. A
        // routine that simply returned the capacity would pass the first check and fail this one.
        put(rec, c.capOffset, c.fieldWidth, 10);
        put(rec, c.actualOffset, c.fieldWidth, 4);
        EXPECT_EQ(count(rec.data(), PELORIX_COUNT_HELD), 4u);
    }
}

TEST(ShapeContentsSet, StoresTheValueOnlyInABufferLargeEnough) {
    for (const ContentsSetCase& c : kContentsSetCases) {
        SCOPED_TRACE(c.name);
        const Octets value = pattern(c.width, 0x61);
        Octets buffer(c.width, 0);
        // The buffer is declared one octet too small; for a 1-octet value that is a size of 0. The
        // 9 differs from the 1 that a successful call stores, so an early write of ElementsNum is
        // noticed.
        const PELORIX_PROPERTY_CONTENTS before{-5, buffer.data(), static_cast<DWORD>(c.width - 1),
                                               9};
        PELORIX_PROPERTY_CONTENTS contents = before;
        EXPECT_FALSE(c.call(&contents, value.data()));
        // A refused call must leave the structure as it was, so the routine has to check the size
        // before it stores the type or the count.
        EXPECT_EQ(0, std::memcmp(&contents, &before, sizeof(before)));
        // Now the size suffices but the buffer is null, so the routine must test the pointer
        // separately.
        contents.Buffer = nullptr;
        contents.BufferSize = static_cast<DWORD>(c.width);
        EXPECT_FALSE(c.call(&contents, value.data()));
        EXPECT_FALSE(c.call(nullptr, value.data()));
        contents.Buffer = buffer.data();
        // Both conditions hold at last, and the buffer has exactly c.width octets, so a size check
        // that demands more than the value needs would fail.
        EXPECT_TRUE(c.call(&contents, value.data()));
        EXPECT_EQ(contents.Type, c.code);
        EXPECT_EQ(contents.ElementsNum, 1);
        EXPECT_EQ(buffer, value);
    }
}

TEST(ShapeContentsGet, ReadsTheStartOfABufferLargeEnough) {
    for (const ContentsGetCase& c : kContentsGetCases) {
        SCOPED_TRACE(c.name);
        Octets buffer = pattern(c.width, 0x71);
        // The type is PELORIX_DT_NULL for all rows, yet the value is expected, so the reader goes
        // by buffer and size and not by Type.
        PELORIX_PROPERTY_CONTENTS contents{PELORIX_DT_NULL, buffer.data(),
                                           static_cast<DWORD>(c.width), 1};
        uint64_t out = 0;
        c.call(&contents, &out);
        EXPECT_EQ(0, std::memcmp(&out, buffer.data(), c.width));
        out = 0;
        c.call(nullptr, &out);
        EXPECT_EQ(out, c.nullBits);
        // The buffer still holds the value and only its stated size is short, so a reader that
        // skips the size check returns the pattern and fails.
        contents.BufferSize = static_cast<DWORD>(c.width - 1);
        out = 0;
        c.call(&contents, &out);
        EXPECT_EQ(out, c.nullBits);
    }
}

TEST(ShapeContentsPtr, GivesTheBuffer) {
    for (const ContentsPtrCase& c : kContentsPtrCases) {
        SCOPED_TRACE(c.name);
        // The buffer is expected back even though the type is PELORIX_DT_NULL, so this routine
        // must not make its answer depend on Type.
        PELORIX_PROPERTY_CONTENTS contents{PELORIX_DT_NULL, g_target, sizeof(g_target), 1};
        EXPECT_EQ(c.call(&contents), g_target);
        EXPECT_EQ(c.call(nullptr), nullptr);
    }
}

TEST(ShapeContentsCopy, CopiesTheRecordIntoABufferLargeEnough) {
    for (const ContentsCopyCase& c : kContentsCopyCases) {
        SCOPED_TRACE(c.name);
        const size_t size = c.recSize;
        const Octets src = pattern(size, 0x51);
        Octets buffer(size, 0);
        // As in ShapeContentsSet, the stated size is one octet short, so the first call has to be
        // refused.
        const PELORIX_PROPERTY_CONTENTS before{-5, buffer.data(), static_cast<DWORD>(size - 1), 9};
        PELORIX_PROPERTY_CONTENTS contents = before;
        EXPECT_FALSE(c.call(&contents, src.data()));
        EXPECT_EQ(0, std::memcmp(&contents, &before, sizeof(before)));
        // The vector really has size octets, so even a copy that ignored the stated size would
        // stay inside it and show up here as changed octets.
        EXPECT_EQ(buffer, Octets(size, 0));
        contents.BufferSize = static_cast<DWORD>(size);
        // With the size now sufficient, only the NULL source can be the reason for refusal.
        EXPECT_FALSE(c.call(&contents, nullptr));
        EXPECT_FALSE(c.call(nullptr, src.data()));
        EXPECT_TRUE(c.call(&contents, src.data()));
        EXPECT_EQ(contents.Type, c.code);
        // The count comes from the table row, since a copied record may stand for a number of
        // elements other than one.
        EXPECT_EQ(contents.ElementsNum, c.elements);
        EXPECT_EQ(buffer, src);
    }
}

} // namespace
