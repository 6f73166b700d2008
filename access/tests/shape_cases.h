// Case records of the shaped routines: each routine table is read once per
// shape, and every row becomes a case that knows where its field lies and how
// to call the routine on raw record octets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "plxaccess.h"

namespace shapecases {

// How a routine marks or tests the presence of its field.
struct Mark {
    // BIT ors value into the mark field and keeps its other bits, FLAG stores 1 there, TAG stores
    // value whole; NONE has no mark field at all.
    enum Kind { NONE, BIT, FLAG, TAG } kind;
    size_t offset;
    size_t width;
    uint64_t value;
};

// T must fit in 8 octets, or memcpy would run past bits. Octets beyond sizeof(T) stay 0, so a
// 4-octet -1 gives 0x00000000FFFFFFFF on a little-endian machine, not a sign-extended value.
template <typename T> inline uint64_t bits_of(T value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(T));
    return bits;
}

using GetFn = void (*)(const void* rec, void* out);
using SetFn = BOOLEAN (*)(void* rec, const void* in);
using PtrFn = void* (*)(void* rec);
using StoredFn = const void* (*)(const void* rec);
using StoreFn = BOOLEAN (*)(void* rec, const void* ptr);
using CopyFn = BOOLEAN (*)(void* dst, const void* src);
using TestFn = BOOLEAN (*)(const void* rec);
using ChangeFn = BOOLEAN (*)(void* rec);
using ListFn = BOOLEAN (*)(void* rec, void* list, uint32_t count);
using ElemFn = void* (*)(const void* rec, uint32_t index);
using CountFn = void (*)(const void* rec, uint32_t kind, void* out);

// The row macros fill these records by position, so reordering the size_t members would still
// compile and swap their values unnoticed.
struct GetCase {
    const char* name;
    // width is the size of the type the routine returns, fieldWidth that of the member in the
    // record; the test requires them equal before it copies.
    size_t recSize, offset, width, fieldWidth;
    GetFn call;
    uint64_t nullBits;
    Mark mark;
    // Compared only when mark.kind is not NONE.
    uint64_t absentBits;
};

struct SetCase {
    const char* name;
    size_t recSize, offset, width, fieldWidth;
    SetFn call;
    Mark mark;
};

struct ConstCase {
    const char* name;
    size_t recSize, offset, width;
    // The constant widened to 64 bits; the test cuts it to the field's width before comparing.
    uint64_t valueBits;
    ChangeFn call;
};

struct PtrCase {
    const char* name;
    size_t recSize, offset;
    PtrFn call;
    Mark mark;
};

struct StoredCase {
    const char* name;
    size_t recSize, offset;
    StoredFn call;
    Mark mark;
};

struct StoreCase {
    const char* name;
    size_t recSize, offset;
    StoreFn call;
    Mark mark;
};

struct CopyPartCase {
    const char* name;
    size_t recSize, offset, partSize, fieldWidth;
    CopyFn call;
    Mark mark;
};

struct CopyCase {
    const char* name;
    size_t recSize;
    CopyFn call;
};

struct IsCase {
    const char* name;
    size_t recSize;
    TestFn call;
    Mark mark;
};

struct RemoveCase {
    const char* name;
    size_t recSize;
    ChangeFn call;
    Mark mark;
};

// OPTIONAL_LIST accepts a null list; REQUIRED_LIST refuses it but accepts a count of 0;
// NONEMPTY_LIST refuses both.
enum ListRuleCase { OPTIONAL_LIST, REQUIRED_LIST, NONEMPTY_LIST };

struct ListCase {
    const char* name;
    size_t recSize, listOffset, countOffset, countWidth;
    ListRuleCase rule;
    ListFn call;
};

struct ElemCase {
    const char* name;
    size_t recSize, listOffset, countOffset, countWidth, elemSize;
    ElemFn call;
};

struct CountCase {
    const char* name;
    // One fieldWidth serves both counters, so they must have the same size in the record; width is
    // that of the returned type.
    size_t recSize, capOffset, actualOffset, fieldWidth, width;
    uint64_t failBits;
    CountFn call;
};

struct ContentsCopyCase {
    const char* name;
    int32_t code;
    size_t elements, recSize;
    CopyFn call;
};

struct ContentsSetCase {
    const char* name;
    int32_t code;
    size_t width;
    SetFn call;
};

struct ContentsGetCase {
    const char* name;
    size_t width;
    uint64_t nullBits;
    GetFn call;
};

struct ContentsPtrCase {
    const char* name;
    StoredFn call;
};

} // namespace shapecases

// sizeof does not evaluate its operand, so no record is built here.
#define SC_WIDTH(Rec, field) sizeof(std::declval<Rec&>().field)
// The commas inside the braces would split the mark if a row macro passed it on, once expanded, to
// another macro; the row macros therefore put it straight into the initializer.
#define SC_NO_MARK                                                                                 \
    shapecases::Mark {                                                                             \
        shapecases::Mark::NONE, 0, 0, 0                                                            \
    }
#define SC_MARK(kind, Rec, field, value)                                                           \
    shapecases::Mark {                                                                             \
        shapecases::Mark::kind, offsetof(Rec, field), SC_WIDTH(Rec, field),                        \
            static_cast<uint64_t>(value)                                                           \
    }
// Writes only sizeof(T) octets, so the caller must zero out before comparing all 64 bits.
#define SC_GETTER(fn, Rec, T)                                                                      \
    [](const void* r, void* out) {                                                                 \
        T v = fn(static_cast<const Rec*>(r));                                                      \
        std::memcpy(out, &v, sizeof(T));                                                           \
    }
// Copying into a local T lets the tests pass raw octets of any alignment.
#define SC_SETTER(fn, Rec, T)                                                                      \
    [](void* r, const void* in) -> BOOLEAN {                                                       \
        T v;                                                                                       \
        std::memcpy(&v, in, sizeof(T));                                                            \
        return fn(static_cast<Rec*>(r), v);                                                        \
    }
#define SC_PART_COPIER(fn, Rec, P)                                                                 \
    [](void* r, const void* src) -> BOOLEAN {                                                      \
        return fn(static_cast<Rec*>(r), static_cast<const P*>(src));                               \
    }
