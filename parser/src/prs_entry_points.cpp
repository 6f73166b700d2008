// The exports: each fills the working record of one check, runs it and
// judges what is left of the caller's octets.
#include <cstddef>

#include "prs_engine.h"
#include "prs_tables.h"

// Implements the exported checks of requests, ACKs, errors, property values and list items. Each
// check builds its own PRS_CONTEXT, so no state is carried from one call to the next, and lets the
// engine walk the octets along a descriptor table. The service checks then demand that nothing is
// left over, whereas the value and item checks report how many octets were taken. The mode given
// to NewContext decides how PrsFail answers a failure, and a null area keeps details from being
// written.
static_assert(sizeof(PRS_PROPERTY_VALUE) == 21 + 2 * sizeof(void*));
static_assert(offsetof(PRS_PROPERTY_VALUE, Data) == 12);
// The record is laid out without padding. With 8-byte pointers Length is at 20, Area at 28,
// NullAllowed at 36 and the size is 37; with 4-byte pointers these are 16, 24, 28 and 29.
static_assert(offsetof(PRS_PROPERTY_VALUE, Length) == 12 + sizeof(void*));
static_assert(offsetof(PRS_PROPERTY_VALUE, Area) == 20 + sizeof(void*));
static_assert(offsetof(PRS_PROPERTY_VALUE, NullAllowed) == 20 + 2 * sizeof(void*));
// A list item has the size of a property value cut off before NullAllowed, 36 octets with 8-byte
// pointers.
static_assert(sizeof(PRS_LIST_ITEM) == offsetof(PRS_PROPERTY_VALUE, NullAllowed));

namespace {

// Reject reason too-many-arguments: octets follow the last parameter.
constexpr uint8_t kTooManyArguments = 7;
// Properties below this are the standard's own; up to kLastProperty proprietary.
constexpr uint32_t kFirstProprietaryProperty = 512;
constexpr uint32_t kLastProperty = 4194302;

PRS_CONTEXT NewContext(const BYTE* data, DWORD length, BYTE* area, uint32_t mode) {
    PRS_CONTEXT ctx{};
    // Zero would mean the size of the array to PrsCheckPropertyValue, so the neutral start is -1,
    // the whole array.
    ctx.arrayIndex = -1;
    ctx.data = data;
    ctx.remaining = length;
    ctx.area = area;
    ctx.mode = mode;
    return ctx;
}

// Runs the service's production over the parameter block; the caller
// judges the octets left over.
int32_t CheckParameters(PRS_CONTEXT* ctx, BYTE serviceChoice, const PRS_KEYED_TABLE& table) {
    // A null pointer is accepted only with length 0, which stands for an empty parameter block.
    // Otherwise the caller is at fault, not the peer, hence PRS_INTERNAL.
    if (ctx->data == nullptr && ctx->remaining != 0)
        return PRS_INTERNAL;
    return PrsCheckKeyed(ctx, serviceChoice, &table, 0);
}

struct ElementDesc {
    uint16_t type;
    const PRS_ELEMENT_TABLE* sub;
    uint32_t limit;
};

// The descriptor of one item of a list property. An array of lists (such as
// action or weekly-schedule) describes its element by a table whose first
// entry is the inner list.
bool FindListItemDesc(const PRS_LIST_ITEM* item, ElementDesc* desc) {
    const PRS_PROPERTY_DESC* row = PrsFindPropertyDesc(item->ObjectType, item->Property);
    if (row == nullptr)
        return false;
    *desc = {row->type, row->sub, row->limit};
    // For an array of lists, the first entry of the sub table replaces the row. PrsElementType
    // below then reduces the list type to the type of one item. A row of this kind with no entry
    // to step into yields no descriptor.
    if ((row->type >> 8) == (PRS_PROPERTY_VALUE_OF >> 8)) {
        if (row->sub == nullptr || row->sub->count == 0)
            return false;
        const PRS_ELEMENT_DESC& inner = row->sub->entries[0];
        *desc = {inner.type, inner.sub, inner.limit};
    }
    desc->type = PrsElementType(desc->type);
    return true;
}

// Checks one list item with the given area; returns the result and stores
// the octets taken.
int32_t CheckListItem(const PRS_LIST_ITEM* item, const ElementDesc& desc, BYTE* area,
                      DWORD* consumed) {
    PRS_CONTEXT ctx = NewContext(item->Data, item->Length, area, PRS_MODE_VALUE);
    ctx.objectType = item->ObjectType;
    ctx.property = item->Property;
    ctx.arrayIndex = item->ArrayIndex;
    const int32_t result =
        PrsCheckElement(&ctx, PRS_APPLICATION, desc.type, desc.sub, desc.limit, 0, PRS_SINGLE);
    *consumed = item->Length - ctx.remaining;
    return result;
}

} // namespace

int32_t TestConfServRequest(BYTE serviceChoice, const BYTE* data, DWORD length, BYTE* area) {
    PRS_CONTEXT ctx = NewContext(data, length, area, PRS_MODE_REQUEST);
    if (int32_t result = CheckParameters(&ctx, serviceChoice, PrsConfirmedRequestTable))
        return result;
    // Leftover octets are judged only after every parameter has passed, so an earlier failure
    // keeps its own reason in the area.
    return ctx.remaining == 0 ? PRS_PASSED : PrsReject(&ctx, kTooManyArguments);
}

int32_t TestUnconfServRequest(BYTE serviceChoice, const BYTE* data, DWORD length) {
    PRS_CONTEXT ctx = NewContext(data, length, nullptr, PRS_MODE_REQUEST);
    if (int32_t result = CheckParameters(&ctx, serviceChoice, PrsUnconfirmedRequestTable))
        return result;
    // There is no area to write a reason to, so the plain result is returned without PrsReject.
    return ctx.remaining == 0 ? PRS_PASSED : PRS_REJECTED;
}

int32_t TestConfServACK(BYTE serviceChoice, const BYTE* data, DWORD length) {
    PRS_CONTEXT ctx = NewContext(data, length, nullptr, PRS_MODE_ANSWER);
    if (int32_t result = CheckParameters(&ctx, serviceChoice, PrsComplexAckTable))
        return result;
    // In an answer, surplus octets count as an error, whereas the request checks reject them.
    return ctx.remaining == 0 ? PRS_PASSED : PRS_ERROR;
}

int32_t TestError(BYTE serviceChoice, const BYTE* data, DWORD length) {
    PRS_CONTEXT ctx = NewContext(data, length, nullptr, PRS_MODE_ANSWER);
    if (int32_t result = CheckParameters(&ctx, serviceChoice, PrsErrorTable))
        return result;
    return ctx.remaining == 0 ? PRS_PASSED : PRS_ERROR;
}

int32_t TestPropertyValue(PRS_PROPERTY_VALUE* value) {
    if (value == nullptr || (value->Data == nullptr && value->Length != 0))
        return PRS_INTERNAL;
    PRS_CONTEXT ctx = NewContext(value->Data, value->Length, value->Area, PRS_MODE_VALUE);
    const PRS_PROPERTY_DESC* row = PrsFindPropertyDesc(value->ObjectType, value->Property);
    if (row == nullptr) {
        // Without a row, the number alone decides: 511 lacks a standard descriptor, 512 and
        // 4194302 lack a proprietary one, and 4194303 is refused as a bad property.
        if (value->Property < kFirstProprietaryProperty)
            return PRS_NO_STANDARD_DESCRIPTOR;
        if (value->Property <= kLastProperty)
            return PRS_NO_PROPRIETARY_DESCRIPTOR;
        return PrsFail(&ctx, PRS_BAD_PROPERTY);
    }
    ctx.objectType = value->ObjectType;
    ctx.property = value->Property;
    ctx.arrayIndex = value->ArrayIndex;
    ctx.nullAllowed = value->NullAllowed;
    const int32_t result =
        PrsCheckElement(&ctx, PRS_APPLICATION, row->type, row->sub, row->limit, 0, PRS_SINGLE);
    // Set after a failure too, when it tells how far the cursor had come. The early returns above
    // leave Consumed untouched. Octets beyond the value are not an error here; the caller compares
    // Consumed with Length.
    value->Consumed = value->Length - ctx.remaining;
    return result;
}

int32_t TestListItem(PRS_LIST_ITEM* item) {
    ElementDesc desc{};
    if (item == nullptr || (item->Data == nullptr && item->Length != 0) ||
        !FindListItemDesc(item, &desc))
        return PRS_INTERNAL;
    DWORD consumed = 0;
    const int32_t result = CheckListItem(item, desc, item->Area, &consumed);
    // Written on success and failure alike, but not when the arguments or the descriptor lookup
    // fail.
    item->Consumed = consumed;
    return result;
}

DWORD GetListItemLength(PRS_LIST_ITEM* item) {
    ElementDesc desc{};
    if (item == nullptr || (item->Data == nullptr && item->Length != 0) ||
        !FindListItemDesc(item, &desc))
        return 0;
    DWORD consumed = 0;
    // The result is dropped and the area is null, so a failing item leaves no details and the
    // octets passed before the failure are returned. A return of 0 also covers bad arguments and a
    // missing descriptor.
    CheckListItem(item, desc, nullptr, &consumed);
    return consumed;
}
