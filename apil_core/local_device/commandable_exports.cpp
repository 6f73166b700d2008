// The exports of commandable values and list elements; their results are
// the database's small codes.
#include <memory>

#include "apil_codec.h"
#include "apil_rv.h"
#include "core_state.h"
#include "object_database.h"
#include "osa.h"
#include "property_storage.h"

namespace {

// Room for one encoded value to command. A longer encoding ends as PELORIX_DB_BAD_ARGUMENTS in the
// write export.
constexpr uint32_t kCommandRoom = 10;
constexpr uint32_t kReadRoom = 1500;

// The small code of an internal result, the error stored where asked.
int db_result(APIL_RV rv, const uint8_t* area, DWORD* error_class, DWORD* error_code) {
    // The caller's class and code are written for a BACnet error only; with the other results they
    // keep what they held.
    if (rv == APIL_RV_OK)
        return PELORIX_DB_DONE;
    if (rv == APIL_RV_NO_VALUE_NOW)
        return PELORIX_DB_NO_VALUE_NOW;
    if (rv != APIL_RV_BACNET_ERROR)
        return PELORIX_DB_FAILURE;
    // area holds two enumerated values of one octet each, tag, class, tag, code, so the class is
    // at 1 and the code at 3.
    if (error_class != nullptr)
        *error_class = area[1];
    if (error_code != nullptr)
        *error_code = area[3];
    return PELORIX_DB_BACNET_ERROR;
}

// Errors found in this layer are put into the same four octets as those of the database, so that
// db_result alone deals with null pointers.
int bacnet_error(uint8_t cls, uint8_t code, DWORD* error_class, DWORD* error_code) {
    uint8_t area[4] = {0x91, cls, 0x91, code};
    return db_result(APIL_RV_BACNET_ERROR, area, error_class, error_code);
}

enum class ListChange { Add, Remove };

// The common body of the two list exports: the elements are encoded into a temporary buffer and
// then added or removed in that form. name is the export's own, handed to the handle lookup.
int change_list(PELORIX_HOBJECT handle, DWORD property, int32_t index,
                const PELORIX_PROPERTY_CONTENTS* elements, DWORD* error_class, DWORD* error_code,
                WORD* failed, ListChange change, const char* name) {
    APIL_HOLD_LIBRARY(PELORIX_DB_BAD_ARGUMENTS);
    // -1 stands for no index and is the lowest value let through.
    if (handle == nullptr || elements == nullptr || index < -1)
        return PELORIX_DB_BAD_ARGUMENTS;
    // Held until the return, as the object, its device and the property's storage are used up to
    // the last step.
    ApilDataLock lock;
    ApilObjectRecord* object = ApilObjectOfHandle(handle, name);
    if (object == nullptr)
        return PELORIX_DB_BAD_ARGUMENTS;
    // The property's full storage size bounds the buffer, so elements whose encoding is larger
    // than the property could hold fail in the encoder.
    const uint32_t size =
        ApilPropertyStorageSize(ApilObjectType(object), property, object->device->object_capacity);
    // No storage size means that the object type has no such property.
    if (size == 0)
        return bacnet_error(PLX_ERR_CLASS_PROPERTY, PLX_ERR_UNKNOWN_PROPERTY, error_class,
                            error_code);
    // The buffer comes from OSAAlloc, so it needs the matching deleter; every return below then
    // frees it.
    std::unique_ptr<uint8_t, ApilHeapDelete> buffer(static_cast<uint8_t*>(OSAAlloc(size)));
    if (!buffer)
        return PELORIX_DB_FAILURE;
    uint32_t length = 0;
    APIL_RV rv = ApilEncodeValue(elements, buffer.get(), size, &length);
    // These results blame the caller's contents; any other failure is reported as the library's.
    if (rv == APIL_RV_NO_DATATYPE || rv == APIL_RV_OUT_OF_RANGE || rv == APIL_RV_TOO_SMALL ||
        rv == APIL_RV_SOURCE_SHORT || rv == APIL_RV_INVALID_ARGUMENT)
        return PELORIX_DB_BAD_ARGUMENTS;
    if (rv != APIL_RV_OK)
        return PELORIX_DB_FAILURE;
    // The tags are in place beforehand and the class and code are zero until a BACnet error fills
    // them.
    uint8_t area[4] = {0x91, 0, 0x91, 0};
    uint16_t number = 0;
    rv = change == ListChange::Add
             ? ApilAddListElements(object, property, index, buffer.get(), length, area, &number)
             : ApilRemoveListElements(object, property, index, buffer.get(), length, area, &number);
    // Stored after success as well as failure, but not by the earlier returns, so the caller's
    // number is untouched when the arguments were refused.
    if (failed != nullptr)
        *failed = number;
    return db_result(rv, area, error_class, error_code);
}

} // namespace

extern "C" {

// The effective value is fetched in encoded form and then decoded into out. Where there is none at
// the moment, the result is PELORIX_DB_NO_VALUE_NOW and out is not written here.
PLX_EXPORT int PelorixReadCommandableValue(PELORIX_HOBJECT handle, DWORD priority_array,
                                           DWORD relinquish_default, PELORIX_PROPERTY_CONTENTS* out,
                                           DWORD* error_class, DWORD* error_code) {
    APIL_HOLD_LIBRARY(PELORIX_DB_BAD_ARGUMENTS);
    if (handle == nullptr || out == nullptr)
        return PELORIX_DB_BAD_ARGUMENTS;
    ApilDataLock lock;
    ApilObjectRecord* object = ApilObjectOfHandle(handle, "PelorixReadCommandableValue");
    if (object == nullptr)
        return PELORIX_DB_BAD_ARGUMENTS;
    uint8_t value[kReadRoom];
    uint32_t length = 0;
    uint8_t area[4] = {0x91, 0, 0x91, 0};
    APIL_RV rv = ApilEffectiveValue(object, priority_array, relinquish_default, value, sizeof value,
                                    &length, area);
    if (rv != APIL_RV_OK)
        return db_result(rv, area, error_class, error_code);
    // The value is decoded under the relinquish default's identifier, with no index: the effective
    // value is of that property's datatype, whichever priority it came from.
    rv = ApilDecodeValue(ApilObjectType(object), relinquish_default, -1, value, length, out);
    return rv == APIL_RV_OK ? PELORIX_DB_DONE : PELORIX_DB_FAILURE;
}

// The value is encoded before the lock is taken, since that needs no object. A bad value is
// therefore reported ahead of an unknown handle.
PLX_EXPORT int PelorixWriteCommandableValue(PELORIX_HOBJECT handle, DWORD property,
                                            DWORD priority_array, DWORD relinquish_default,
                                            const PELORIX_PROPERTY_CONTENTS* value,
                                            int32_t priority, DWORD* error_class,
                                            DWORD* error_code) {
    APIL_HOLD_LIBRARY(PELORIX_DB_BAD_ARGUMENTS);
    // A command carries exactly one value; lists and empty contents are refused.
    if (handle == nullptr || value == nullptr || value->ElementsNum != 1)
        return PELORIX_DB_BAD_ARGUMENTS;
    // -1 means that no priority was given and passes. 0 or 17 gives services and other, not bad
    // arguments.
    if (priority != -1 && !ApilIsWritePriority(priority))
        return bacnet_error(PLX_ERR_CLASS_SERVICES, PLX_ERR_OTHER, error_class, error_code);
    uint8_t encoded[kCommandRoom];
    uint32_t length = 0;
    APIL_RV rv = ApilEncodeValue(value, encoded, sizeof encoded, &length);
    // Unlike in the list exports, a value out of range is a BACnet error here, with class and code
    // for the caller.
    if (rv == APIL_RV_OUT_OF_RANGE)
        return bacnet_error(PLX_ERR_CLASS_PROPERTY, PLX_ERR_VALUE_OUT_OF_RANGE, error_class,
                            error_code);
    if (rv == APIL_RV_TOO_SMALL || rv == APIL_RV_MALFORMED || rv == APIL_RV_SOURCE_SHORT ||
        rv == APIL_RV_INVALID_ARGUMENT)
        return PELORIX_DB_BAD_ARGUMENTS;
    if (rv != APIL_RV_OK)
        return PELORIX_DB_FAILURE;
    ApilDataLock lock;
    ApilObjectRecord* object = ApilObjectOfHandle(handle, "PelorixWriteCommandableValue");
    if (object == nullptr)
        return PELORIX_DB_BAD_ARGUMENTS;
    uint8_t area[4] = {0x91, 0, 0x91, 0};
    // No index is passed. The database is given the identifiers of all three properties that make
    // up a commandable value.
    rv = ApilCommandValue(object, property, -1, priority_array, relinquish_default, priority,
                          encoded, length, area);
    return db_result(rv, area, error_class, error_code);
}

// True needs a property marked commandable and a priority of 1 to 16, save for -1.
PLX_EXPORT BOOLEAN PelorixIsWritePriorityValid(PELORIX_HOBJECT handle, DWORD property,
                                               int32_t priority) {
    // The lock below needs the mutex, so its absence is answered before the lock is tried.
    if (handle == nullptr || ApilCore().data_mutex == nullptr)
        return FALSE;
    // No priority is valid for any property, so the handle is not even looked up.
    if (priority == -1)
        return TRUE;
    ApilDataLock lock;
    ApilObjectRecord* object = ApilObjectOfHandle(handle, "PelorixIsWritePriorityValid");
    ApilPropertySlot* slot = object ? ApilFindPropertySlot(object, property) : nullptr;
    return slot != nullptr && (slot->flags & APIL_SLOT_COMMANDABLE) != 0 &&
           ApilIsWritePriority(priority);
}

// Success means the elements were taken by the database; failed receives the element number it
// reported.
PLX_EXPORT int PelorixAddElement(PELORIX_HOBJECT handle, DWORD property, int32_t index,
                                 const PELORIX_PROPERTY_CONTENTS* elements, DWORD* error_class,
                                 DWORD* error_code, WORD* failed) {
    return change_list(handle, property, index, elements, error_class, error_code, failed,
                       ListChange::Add, "PelorixAddElement");
}

// The elements are matched in encoded form, so they have to be given as contents just as for
// adding.
PLX_EXPORT int PelorixRemoveElement(PELORIX_HOBJECT handle, DWORD property, int32_t index,
                                    const PELORIX_PROPERTY_CONTENTS* elements, DWORD* error_class,
                                    DWORD* error_code, WORD* failed) {
    return change_list(handle, property, index, elements, error_class, error_code, failed,
                       ListChange::Remove, "PelorixRemoveElement");
}

} // extern "C"
