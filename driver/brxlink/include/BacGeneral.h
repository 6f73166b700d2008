// The driver's protocol client layer. This declaration holds the static
// operations of the text module (code and name texts, value printers); the
// client object itself adds its members here.
#pragma once

#include "plxaccess.h"
#include "plxclient.h"

class PLX_EXPORT CBacGeneral {
public:
    // Code and name texts: constants owned by the module, never freed.
    static const char* GetStatusString(PELORIX_STATUS status);
    static const char* GetErrorCodeString(const PELORIX_ERROR* error);
    static const char* GetAbortReasonString(const PELORIX_ERROR* error);
    static const char* GetRejectReasonString(const PELORIX_ERROR* error);
    static const char* GetObjTypeString(PELORIX_OBJECT_TYPE type);
    static const char* GetPropIDString(PELORIX_PROPERTY_ID property);
    static const char* GetDataTypeString(PELORIX_DATA_TYPE type);

    // The enumeration table: the row of a property, a name of a row by
    // index ("?" outside the row) and a row's count of standard values.
    static uint32_t MapPropIDToTableID(PELORIX_PROPERTY_ID property);
    static const char* GetTableEntry(uint32_t table, int32_t index);
    static uint32_t GetEnumNStandard(uint32_t table);
    static PELORIX_DATA_TYPE GetPropertyDataType(PELORIX_OBJECT_TYPE type,
                                                 PELORIX_PROPERTY_ID property);

    static BYTE SetBitStringBit(PELORIX_BIT_STRING* bits, unsigned bit, BYTE value);
    static BYTE TestBitStringBit(const PELORIX_BIT_STRING* bits, unsigned bit);

    // Printers: each writes a zero-terminated text at the start of buffer,
    // never more than size bytes, and returns the characters written. A piece
    // that does not fit whole is left out.
    static int32_t PrintContents(char* buffer, int32_t size, const PELORIX_PROPERTY_CONTENTS* value,
                                 PELORIX_PROPERTY_ID property, BYTE verbose);
    static int32_t PrintDate(char* buffer, int32_t size, const PELORIX_DATE* date);
    static int32_t PrintTime(char* buffer, int32_t size, const PELORIX_TIME* time);
    static int32_t PrintDateRange(char* buffer, int32_t size, const PELORIX_DATE_RANGE* range);
    static int32_t PrintWeekNDay(char* buffer, int32_t size, const PELORIX_WEEK_N_DAY* value);
    static int32_t PrintCalendarEntry(char* buffer, int32_t size,
                                      const PELORIX_CALENDAR_ENTRY* entry);
    static int32_t PrintBitString(char* buffer, int32_t size, const PELORIX_BIT_STRING* bits,
                                  PELORIX_PROPERTY_ID property, BYTE verbose);
    static int32_t PrintUnsigned(char* buffer, int32_t size, uint32_t value);
    static int32_t PrintSigned(char* buffer, int32_t size, int32_t value);
    static int32_t PrintReal(char* buffer, int32_t size, double value);
    static int32_t PrintBoolean(char* buffer, int32_t size, BYTE value);
    static int32_t PrintObjectID(char* buffer, int32_t size, const PELORIX_OBJECT_ID* id);
    static int32_t PrintAddress(char* buffer, int32_t size, const PELORIX_ADDRESS* address);
    static int32_t PrintRecipient(char* buffer, int32_t size, const PELORIX_RECIPIENT* recipient);
    static int32_t PrintObjPropReference(char* buffer, int32_t size,
                                         const PELORIX_OBJ_PROP_REFERENCE* reference, BYTE verbose);
    static int32_t PrintDevObjPropReference(char* buffer, int32_t size,
                                            const PELORIX_DEV_OBJ_PROP_REFERENCE* reference,
                                            BYTE verbose);
    static int32_t PrintEventParameter2(char* buffer, int32_t size,
                                        const PELORIX_EVENT_PARAMETER2* parameters,
                                        PELORIX_PROPERTY_ID property, BYTE verbose);
};
