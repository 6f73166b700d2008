// The writers behind the printers: each appends one value's text to a
// TextOut. Record pointers may be NULL: the access routines then give the
// record's neutral values, which print like any other.
#pragma once

#include "BacGeneral.h"
#include "text_out.h"

namespace brxlink {

void WriteUnsigned(TextOut& out, uint32_t value);
void WriteSigned(TextOut& out, int32_t value);
void WriteReal(TextOut& out, double value);
void WriteBoolean(TextOut& out, BYTE value);
void WriteEnumerated(TextOut& out, int32_t value, PELORIX_PROPERTY_ID property, BYTE verbose);
void WriteBitString(TextOut& out, const PELORIX_BIT_STRING* bits, PELORIX_PROPERTY_ID property,
                    BYTE verbose);
void WriteOctetString(TextOut& out, const PELORIX_OCTET_STRING* octets);
void WriteObjectID(TextOut& out, const PELORIX_OBJECT_ID* id);
void WriteDate(TextOut& out, const PELORIX_DATE* date);
void WriteTime(TextOut& out, const PELORIX_TIME* time);
void WriteDateTime(TextOut& out, const PELORIX_DATE_TIME* dateTime);
void WriteDateRange(TextOut& out, const PELORIX_DATE_RANGE* range);
void WriteWeekNDay(TextOut& out, const PELORIX_WEEK_N_DAY* value);
void WriteCalendarEntry(TextOut& out, const PELORIX_CALENDAR_ENTRY* entry);
void WriteAddress(TextOut& out, const PELORIX_ADDRESS* address);
void WriteRecipient(TextOut& out, const PELORIX_RECIPIENT* recipient);

// The property of a reference as an enumerated value, then ",index" unless
// the index means the whole property.
void WritePropertyAndIndex(TextOut& out, uint32_t property, int32_t index, BYTE verbose);
void WriteObjPropReference(TextOut& out, const PELORIX_OBJ_PROP_REFERENCE* reference, BYTE verbose);
void WriteDevObjPropReference(TextOut& out, const PELORIX_DEV_OBJ_PROP_REFERENCE* reference,
                              BYTE verbose);
void WritePropertyStates(TextOut& out, const PELORIX_PROP_STATES* states, BYTE verbose);
void WriteEventParameter(TextOut& out, const PELORIX_EVENT_PARAMETER* parameters,
                         PELORIX_PROPERTY_ID property, BYTE verbose);
void WriteEventParameter2(TextOut& out, const PELORIX_EVENT_PARAMETER2* parameters,
                          PELORIX_PROPERTY_ID property, BYTE verbose);

// A value of a descriptor, through PrintContents, at the current end.
void WriteContents(TextOut& out, const PELORIX_PROPERTY_CONTENTS* value,
                   PELORIX_PROPERTY_ID property, BYTE verbose);

// Writes "{" each of count elements separated by "," "}".
template <typename WriteElement>
void WriteBraced(TextOut& out, uint32_t count, WriteElement&& write) {
    out.Put("{");
    for (uint32_t i = 0; i < count; ++i) {
        if (i > 0)
            out.Put(",");
        write(i);
    }
    out.Put("}");
}

} // namespace brxlink
