/* The encoded-PDU checker. The API libraries run every incoming request,
 * every answer to their own confirmed requests and every property value they
 * store through these checks before they decode anything.
 *
 * Results: 0 passed; PRS_REJECTED (-72) with a reject reason in octet 0 of
 * the caller's 4-octet area; PRS_ERROR (-71) with the error class in octet 1
 * and the error code in octet 3 (the caller puts the Enumerated tags 0x91 in
 * octets 0 and 2); PRS_INTERNAL (-150) when the checker cannot check. An area
 * given as NULL is never written. */
#ifndef PLXPARSER_H
#define PLXPARSER_H

#include "plxtypes.h"

PLX_BEGIN_C

#define PRS_PASSED 0
#define PRS_ERROR (-71)
#define PRS_REJECTED (-72)
#define PRS_INTERNAL (-150)

/* Results of TestPropertyValue for a property that has no descriptor. */
#define PRS_NO_STANDARD_DESCRIPTOR 4
#define PRS_NO_PROPRIETARY_DESCRIPTOR 5

#pragma pack(push, 1)

/* One property value to check, filled by the caller. ArrayIndex -1 is the
 * whole value, 0 the size of an array, n its element n. Consumed is written
 * by the checker. NullAllowed accepts a Null octet where the property's
 * datatype is Unsigned, Real or Enumerated of a commandable value. */
typedef struct {
    DWORD ObjectType;
    DWORD Property;
    int32_t ArrayIndex;
    const BYTE* Data;
    DWORD Length;
    DWORD Consumed;
    BYTE* Area;
    BOOLEAN NullAllowed;
} PRS_PROPERTY_VALUE;

/* One item of a list property: the first seven fields of the record above. */
typedef struct {
    DWORD ObjectType;
    DWORD Property;
    int32_t ArrayIndex;
    const BYTE* Data;
    DWORD Length;
    DWORD Consumed;
    BYTE* Area;
} PRS_LIST_ITEM;

#pragma pack(pop)

/* Stores the API version pair of the application; 3.0 selects the older
 * forms of three property descriptors. */
PLX_EXPORT void ParserInit(BYTE major, BYTE minor);

/* Parameters of a confirmed request (mode "request"); octets left over after
 * the parameters are a reject with reason too-many-arguments. */
PLX_EXPORT int32_t TestConfServRequest(BYTE serviceChoice, const BYTE* data, DWORD length,
                                       BYTE* area);

/* Parameters of an unconfirmed request; no reason is returned. */
PLX_EXPORT int32_t TestUnconfServRequest(BYTE serviceChoice, const BYTE* data, DWORD length);

/* Parameters of a complex ACK answering one of our confirmed requests. */
PLX_EXPORT int32_t TestConfServACK(BYTE serviceChoice, const BYTE* data, DWORD length);

/* Parameters of an Error PDU answering one of our confirmed requests. */
PLX_EXPORT int32_t TestError(BYTE serviceChoice, const BYTE* data, DWORD length);

/* A value of a property against the property's datatype; PRS_PASSED with
 * Consumed set, or PRS_NO_STANDARD_DESCRIPTOR / PRS_NO_PROPRIETARY_DESCRIPTOR
 * for a property the table does not describe. */
PLX_EXPORT int32_t TestPropertyValue(PRS_PROPERTY_VALUE* value);

/* One element of a list property (or of the list inside one element of an
 * array of lists). */
PLX_EXPORT int32_t TestListItem(PRS_LIST_ITEM* item);

/* Octets taken by one element of a list property, checked as TestListItem
 * does, or up to where the check failed; 0 when there is nothing to take.
 * A caller stepping through a list with it must stop on 0. */
PLX_EXPORT DWORD GetListItemLength(PRS_LIST_ITEM* item);

PLX_END_C

#endif
