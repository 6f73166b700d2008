// The shapes most access routines share, expanded into exported definitions.
//
// The routine tables (*.def) name every routine in full with its shape and the
// field it works on; a source file defines the routines of one table by
// including this header and then the table. The tests include the same tables
// with their own expansions and run every routine of a shape through one table
// of cases.
//
// Conventions of every shape: a NULL record gives FALSE, NULL or the fixed
// NULL result; a FALSE result leaves the record unchanged. Fields of packed
// records are copied with memcpy where their address is taken.
#pragma once

#include <cstring>

#include "contents_buffer.h"
#include "plxaccess.h"

namespace plxaccess {

// Rules of the list setters.
enum ListRule {
    // PLX_SET_LIST takes one of these by its bare name and adds the namespace itself, so a table
    // row writes just LIST_NONEMPTY.
    LIST_OPTIONAL, // any pointer and count
    LIST_REQUIRED, // a NULL list is refused
    LIST_NONEMPTY, // a count of 0 or a NULL list is refused
};

// Decides whether a list setter may store the pointer and count it was given. LIST_OPTIONAL has no
// case of its own and falls to the default, so even a NULL list with a count of 3 passes.
// LIST_REQUIRED looks at the pointer alone, so a real pointer with a count of 0 is accepted as an
// empty list.
template <typename C> inline bool list_accepted(ListRule rule, const void* list, C count) {
    switch (rule) {
    case LIST_REQUIRED:
        return list != nullptr;
    case LIST_NONEMPTY:
        return list != nullptr && count != 0;
    default:
        return true;
    }
}

// The address of element index of a caller array of count elements, or NULL
// when the array is missing or the index lies beyond it.
template <typename E, typename I, typename C> inline E* element_at(E* list, C count, I index) {
    // Both sides are widened to 64 unsigned bits, so index and count may differ in type and a
    // negative index turns into a huge one and is refused. With a count of 3, index 2 passes while
    // 3 and -1 give NULL. This relies on a count that is not negative.
    if (list == nullptr || static_cast<uint64_t>(index) >= static_cast<uint64_t>(count))
        return nullptr;
    return list + index;
}

// A count reader with a PELORIX_COUNT_KIND selector.
template <typename T, typename C>
inline T count_of_kind(C capacity, C actual, PELORIX_COUNT_KIND kind, T failure) {
    // The result is picked in the counts' own type C and converted to T last. A selector outside
    // the three kinds yields the caller's failure value, not a count.
    switch (kind) {
    case PELORIX_COUNT_CAPACITY:
        return static_cast<T>(capacity);
    case PELORIX_COUNT_ACTUAL:
        return static_cast<T>(actual);
    // The number of elements really present in the array: the smaller of the two counts. A
    // capacity of 10 with an actual count of 14 gives 10, and with an actual count of 4 gives 4.
    case PELORIX_COUNT_HELD:
        return static_cast<T>(capacity < actual ? capacity : actual);
    default:
        return failure;
    }
}

} // namespace plxaccess

// The address of a field of a packed record, without forming a misaligned
// typed pointer.
#define PLX_FIELD_ADDR(Rec, rec, field)                                                            \
    (reinterpret_cast<unsigned char*>(rec) + offsetof(Rec, field))

// Expands a parenthesised argument list after a leading argument.
#define PLX_TAIL(...) __VA_OPT__(, ) __VA_ARGS__

// Reads a field by value. Both arms are cast to T so that the conditional has a single type. A
// caller can't tell a NULL record from a field that happens to hold nullv.
#define PLX_GET(fn, Rec, T, field, nullv)                                                          \
    PLX_EXPORT T fn(const Rec* rec) {                                                              \
        return rec ? static_cast<T>(rec->field) : static_cast<T>(nullv);                           \
    }

// Reads an optional field whose presence is a bit in a mask. absentv answers both for a NULL
// record and for a clear bit, and whatever the field still holds is then not shown. If bit
// combines several bits, one of them being set is enough.
#define PLX_GET_BIT(fn, Rec, T, field, mask, bit, absentv)                                         \
    PLX_EXPORT T fn(const Rec* rec) {                                                              \
        return rec && (rec->mask & (bit)) ? static_cast<T>(rec->field) : static_cast<T>(absentv);  \
    }

// The same reading for a field whose presence is kept in a member of its own; a nonzero flag
// counts as present, not just 1.
#define PLX_GET_FLAG(fn, Rec, T, field, flag, absentv)                                             \
    PLX_EXPORT T fn(const Rec* rec) {                                                              \
        return rec && rec->flag ? static_cast<T>(rec->field) : static_cast<T>(absentv);            \
    }

// Stores the value without a range check. The assignment converts from T to the field's type, so a
// field narrower than T keeps only what fits.
#define PLX_SET(fn, Rec, T, field)                                                                 \
    PLX_EXPORT BOOLEAN fn(Rec* rec, T value) {                                                     \
        if (rec == nullptr)                                                                        \
            return FALSE;                                                                          \
        rec->field = value;                                                                        \
        return TRUE;                                                                               \
    }

// Writes the value and marks it present in one call, so that PLX_GET_BIT on the same mask and bit
// returns it afterwards. The OR leaves the other presence bits alone: a mask of 0x01 with bit 0x04
// becomes 0x05.
#define PLX_SET_BIT(fn, Rec, T, field, mask, bit)                                                  \
    PLX_EXPORT BOOLEAN fn(Rec* rec, T value) {                                                     \
        if (rec == nullptr)                                                                        \
            return FALSE;                                                                          \
        rec->field = value;                                                                        \
        rec->mask |= (bit);                                                                        \
        return TRUE;                                                                               \
    }

// Counterpart of PLX_SET_BIT for a separate presence member, which is set to exactly 1 whatever
// nonzero value it had before.
#define PLX_SET_FLAG(fn, Rec, T, field, flag)                                                      \
    PLX_EXPORT BOOLEAN fn(Rec* rec, T value) {                                                     \
        if (rec == nullptr)                                                                        \
            return FALSE;                                                                          \
        rec->field = value;                                                                        \
        rec->flag = 1;                                                                             \
        return TRUE;                                                                               \
    }

// Stores a value together with a constant in a second field, so the two can't get out of step. The
// previous tag is overwritten without being looked at, and no other field is cleared.
#define PLX_SET_TAGGED(fn, Rec, T, field, tag, tagv)                                               \
    PLX_EXPORT BOOLEAN fn(Rec* rec, T value) {                                                     \
        if (rec == nullptr)                                                                        \
            return FALSE;                                                                          \
        rec->tag = (tagv);                                                                         \
        rec->field = value;                                                                        \
        return TRUE;                                                                               \
    }

// The value is fixed where the macro is expanded, so the exported function takes the record alone
// and can fail on a NULL record only.
#define PLX_SET_CONST(fn, Rec, field, value)                                                       \
    PLX_EXPORT BOOLEAN fn(Rec* rec) {                                                              \
        if (rec == nullptr)                                                                        \
            return FALSE;                                                                          \
        rec->field = (value);                                                                      \
        return TRUE;                                                                               \
    }

// Hands out the address of a part inside the record, not a copy. The pointer is good only as long
// as the record is, and writes through it change the record. P is not checked against the field's
// type here, so the table row must name the right one.
#define PLX_PTR(fn, Rec, P, field)                                                                 \
    PLX_EXPORT P* fn(Rec* rec) {                                                                   \
        return rec ? reinterpret_cast<P*>(PLX_FIELD_ADDR(Rec, rec, field)) : nullptr;              \
    }

// Gives the part's address only while its presence bit is set, so a part marked absent can't be
// filled in through this pointer; PLX_COPY_PART_BIT writes the part and sets the bit. A pointer
// obtained earlier does not become NULL when the bit is cleared later.
#define PLX_PTR_BIT(fn, Rec, P, field, mask, bit)                                                  \
    PLX_EXPORT P* fn(Rec* rec) {                                                                   \
        return rec && (rec->mask & (bit)) ? reinterpret_cast<P*>(PLX_FIELD_ADDR(Rec, rec, field))  \
                                          : nullptr;                                               \
    }

// As PLX_PTR_BIT, with a separate presence member deciding whether the address is given.
#define PLX_PTR_FLAG(fn, Rec, P, field, flag)                                                      \
    PLX_EXPORT P* fn(Rec* rec) {                                                                   \
        return rec && rec->flag ? reinterpret_cast<P*>(PLX_FIELD_ADDR(Rec, rec, field)) : nullptr; \
    }

// Returns the pointer held in the field, where PLX_PTR returns the address of the field itself.
// The static_cast lets a field declared as void* come back typed. NULL means either no record or a
// stored NULL.
#define PLX_STORED(fn, Rec, P, field)                                                              \
    PLX_EXPORT P* fn(const Rec* rec) {                                                             \
        return rec ? static_cast<P*>(rec->field) : nullptr;                                        \
    }

// The flag outranks the stored pointer: once PLX_REMOVE_FLAG has cleared it, the result is NULL
// although the field still holds the old address.
#define PLX_STORED_FLAG(fn, Rec, P, field, flag)                                                   \
    PLX_EXPORT P* fn(const Rec* rec) {                                                             \
        return rec && rec->flag ? static_cast<P*>(rec->field) : nullptr;                           \
    }

// Keeps the pointer only; nothing is copied, and the pointer replaced is not freed. The target
// must therefore outlive its use through the record. A NULL value is accepted and empties the
// field.
#define PLX_STORE(fn, Rec, P, field)                                                               \
    PLX_EXPORT BOOLEAN fn(Rec* rec, P* value) {                                                    \
        if (rec == nullptr)                                                                        \
            return FALSE;                                                                          \
        rec->field = value;                                                                        \
        return TRUE;                                                                               \
    }

// Stores a pointer and sets a companion field to a constant. The companion is written even when
// value is NULL, so it does not by itself show that there is a target.
#define PLX_STORE_SET(fn, Rec, P, field, other, otherv)                                            \
    PLX_EXPORT BOOLEAN fn(Rec* rec, P* value) {                                                    \
        if (rec == nullptr)                                                                        \
            return FALSE;                                                                          \
        rec->field = value;                                                                        \
        rec->other = (otherv);                                                                     \
        return TRUE;                                                                               \
    }

// Copies a whole part into the record. The static_assert stops a row that pairs a field with a
// type of another size, though two types of equal size still pass. Its sizeof does not evaluate
// rec, so it may stand before the NULL check. memmove allows src to be the very field, for
// instance a pointer from PLX_PTR. Pointers inside the part are copied as they are, so both sides
// then share their targets.
#define PLX_COPY_PART(fn, Rec, P, field)                                                           \
    PLX_EXPORT BOOLEAN fn(Rec* rec, const P* src) {                                                \
        static_assert(sizeof(rec->field) == sizeof(P));                                            \
        if (rec == nullptr || src == nullptr)                                                      \
            return FALSE;                                                                          \
        std::memmove(PLX_FIELD_ADDR(Rec, rec, field), src, sizeof(P));                             \
        return TRUE;                                                                               \
    }

// The bit is set only once the part is in place. A NULL src is refused and leaves the bit as it
// was, so it is not a way to mark the part absent; PLX_REMOVE_BIT does that.
#define PLX_COPY_PART_BIT(fn, Rec, P, field, mask, bit)                                            \
    PLX_EXPORT BOOLEAN fn(Rec* rec, const P* src) {                                                \
        static_assert(sizeof(rec->field) == sizeof(P));                                            \
        if (rec == nullptr || src == nullptr)                                                      \
            return FALSE;                                                                          \
        std::memmove(PLX_FIELD_ADDR(Rec, rec, field), src, sizeof(P));                             \
        rec->mask |= (bit);                                                                        \
        return TRUE;                                                                               \
    }

// The same order with a separate presence member, which PLX_GET_FLAG, PLX_PTR_FLAG and PLX_IS_FLAG
// then read.
#define PLX_COPY_PART_FLAG(fn, Rec, P, field, flag)                                                \
    PLX_EXPORT BOOLEAN fn(Rec* rec, const P* src) {                                                \
        static_assert(sizeof(rec->field) == sizeof(P));                                            \
        if (rec == nullptr || src == nullptr)                                                      \
            return FALSE;                                                                          \
        std::memmove(PLX_FIELD_ADDR(Rec, rec, field), src, sizeof(P));                             \
        rec->flag = 1;                                                                             \
        return TRUE;                                                                               \
    }

// Copies a part and records the constant that goes with it. A refused call leaves both the old tag
// and the old part, so they still match each other.
#define PLX_COPY_PART_TAGGED(fn, Rec, P, field, tag, tagv)                                         \
    PLX_EXPORT BOOLEAN fn(Rec* rec, const P* src) {                                                \
        static_assert(sizeof(rec->field) == sizeof(P));                                            \
        if (rec == nullptr || src == nullptr)                                                      \
            return FALSE;                                                                          \
        std::memmove(PLX_FIELD_ADDR(Rec, rec, field), src, sizeof(P));                             \
        rec->tag = (tagv);                                                                         \
        return TRUE;                                                                               \
    }

// Copies the record byte for byte, including presence bits, flags and stored pointers, so both
// records afterwards refer to the same lists and targets. Copying a record onto itself is harmless
// because of memmove.
#define PLX_COPY(fn, Rec)                                                                          \
    PLX_EXPORT BOOLEAN fn(Rec* dst, const Rec* src) {                                              \
        if (dst == nullptr || src == nullptr)                                                      \
            return FALSE;                                                                          \
        std::memmove(dst, src, sizeof(Rec));                                                       \
        return TRUE;                                                                               \
    }

// Returns the masked bits cast to BOOLEAN, with no comparison to turn them into 0 or 1. The bit
// must be one that BOOLEAN can represent, and callers should test the result for nonzero.
#define PLX_IS_BIT(fn, Rec, mask, bit)                                                             \
    PLX_EXPORT BOOLEAN fn(const Rec* rec) {                                                        \
        return rec ? static_cast<BOOLEAN>(rec->mask & (bit)) : FALSE;                              \
    }

// The member's value is passed through the cast. It is 1 after the setters here, but a record
// filled in by other means may hold another nonzero value.
#define PLX_IS_FLAG(fn, Rec, flag)                                                                 \
    PLX_EXPORT BOOLEAN fn(const Rec* rec) {                                                        \
        return rec ? static_cast<BOOLEAN>(rec->flag) : FALSE;                                      \
    }

// Marks a field absent without erasing it: a mask of 0x05 with bit 0x04 becomes 0x01, and
// PLX_GET_BIT then answers absentv. Removing a field that is already absent succeeds too.
#define PLX_REMOVE_BIT(fn, Rec, mask, bit)                                                         \
    PLX_EXPORT BOOLEAN fn(Rec* rec) {                                                              \
        if (rec == nullptr)                                                                        \
            return FALSE;                                                                          \
        rec->mask &= ~(bit);                                                                       \
        return TRUE;                                                                               \
    }

// Only the flag is cleared; the field keeps its contents, and setting the flag again by hand would
// bring the old value back into view.
#define PLX_REMOVE_FLAG(fn, Rec, flag)                                                             \
    PLX_EXPORT BOOLEAN fn(Rec* rec) {                                                              \
        if (rec == nullptr)                                                                        \
            return FALSE;                                                                          \
        rec->flag = 0;                                                                             \
        return TRUE;                                                                               \
    }

// Stores the caller's array and its count as a pair. The rule is checked before either is written,
// so a refused call leaves the former pair intact. The elements are not copied: the array stays
// the caller's and must live as long as the record refers to it.
#define PLX_SET_LIST(fn, Rec, E, list, count, C, rule)                                             \
    PLX_EXPORT BOOLEAN fn(Rec* rec, E* items, C n) {                                               \
        if (rec == nullptr || !plxaccess::list_accepted(plxaccess::rule, items, n))                \
            return FALSE;                                                                          \
        rec->list = items;                                                                         \
        rec->count = n;                                                                            \
        return TRUE;                                                                               \
    }

// Looks up one element of a stored list. The fields are passed to element_at by value, so no
// reference to a misaligned field of a packed record is formed. The result points into the
// caller's own array and can be written through, although the record is const.
#define PLX_ELEM(fn, Rec, E, list, count, I)                                                       \
    PLX_EXPORT E* fn(const Rec* rec, I index) {                                                    \
        return rec ? plxaccess::element_at(rec->list, rec->count, index) : nullptr;                \
    }

// failv answers for a NULL record as well as for an unknown selector. The capacity and actual
// fields must have the same type, since count_of_kind deduces a single C from both.
#define PLX_COUNT_KIND(fn, Rec, T, capacity, actual, failv)                                        \
    PLX_EXPORT T fn(const Rec* rec, PELORIX_COUNT_KIND kind) {                                     \
        return rec ? plxaccess::count_of_kind<T>(rec->capacity, rec->actual, kind,                 \
                                                 static_cast<T>(failv))                            \
                   : static_cast<T>(failv);                                                        \
    }

// Stores one value of type T as the contents. contents_take must succeed for a single element of
// sizeof(T) bytes before the buffer is touched. memcpy is used so that the buffer need not be
// aligned for T.
#define PLX_CONTENTS_SET(fn, T, code)                                                              \
    PLX_EXPORT BOOLEAN fn(PELORIX_PROPERTY_CONTENTS* c, T value) {                                 \
        if (!plxaccess::contents_take(c, code, 1, sizeof(T)))                                      \
            return FALSE;                                                                          \
        std::memcpy(c->Buffer, &value, sizeof(T));                                                 \
        return TRUE;                                                                               \
    }

// Starts from nullv and overwrites it only if the buffer holds at least sizeof(T) bytes. For a
// four-byte T, a BufferSize of 2 gives nullv and one of 8 gives the first four bytes. The
// data-type code is not consulted, so the caller must know what the contents are.
#define PLX_CONTENTS_GET(fn, T, nullv)                                                             \
    PLX_EXPORT T fn(const PELORIX_PROPERTY_CONTENTS* c) {                                          \
        T value = static_cast<T>(nullv);                                                           \
        if (c != nullptr && c->Buffer != nullptr && c->BufferSize >= sizeof(T))                    \
            std::memcpy(&value, c->Buffer, sizeof(T));                                             \
        return value;                                                                              \
    }

// Gives the buffer itself as a P*. Unlike PLX_CONTENTS_GET it looks at neither size nor type, so
// the caller must have established that a P is there. The pointer serves only while the contents
// keep this buffer.
#define PLX_CONTENTS_PTR(fn, P)                                                                    \
    PLX_EXPORT P* fn(const PELORIX_PROPERTY_CONTENTS* c) {                                         \
        return c ? static_cast<P*>(c->Buffer) : nullptr;                                           \
    }

// Fills the contents with one record by way of that record's own copy routine. src is tested
// first, so a NULL source never reaches contents_take. The buffer is read from c only after
// contents_take has succeeded, and the copy routine's result becomes the function's result.
#define PLX_CONTENTS_COPY(fn, P, code, elements, recordfn)                                         \
    PLX_EXPORT BOOLEAN fn(PELORIX_PROPERTY_CONTENTS* c, const P* src) {                            \
        if (src == nullptr || !plxaccess::contents_take(c, code, elements, sizeof(P)))             \
            return FALSE;                                                                          \
        return recordfn(static_cast<P*>(c->Buffer), src);                                          \
    }

// Builds a record directly in the contents buffer. params and args are parenthesised lists, and
// args must repeat the names declared in params. With (DWORD a, DWORD b) and (a, b) the function
// takes c, a and b and calls recordfn with the buffer, a and b. With () for both, PLX_TAIL adds no
// comma and recordfn gets the buffer alone.
#define PLX_CONTENTS_INIT(fn, P, code, elements, recordfn, params, args)                           \
    PLX_EXPORT BOOLEAN fn(PELORIX_PROPERTY_CONTENTS* c PLX_TAIL params) {                          \
        if (!plxaccess::contents_take(c, code, elements, sizeof(P)))                               \
            return FALSE;                                                                          \
        return recordfn(static_cast<P*>(c->Buffer) PLX_TAIL args);                                 \
    }
