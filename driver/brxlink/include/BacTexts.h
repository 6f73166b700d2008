// The text module of the driver: names of codes and enumerations, the
// standard property lists of the object types, value printing to a console
// and the text parser. Every returned text is a constant owned by the module.
// Code linked with the module calls these directly; CBacGeneral (BacGeneral.h)
// carries the exported part.
#pragma once

#include <string>
#include <vector>

#include "BacGeneral.h"

// Names of codes and enumerations.
const char* TxtErrorClassString(const PELORIX_ERROR* error);
const char* TxtObjTypeString(PELORIX_OBJECT_TYPE type);
const char* TxtPropIDString(PELORIX_PROPERTY_ID property);
const char* TxtDataTypeString(PELORIX_DATA_TYPE type);
const char* TxtEnumString(int32_t value, PELORIX_PROPERTY_ID key);
const char* TxtDayOfWeekString(int32_t value);
const char* TxtMonthString(int32_t value);
const char* TxtWeekdayBitString(int32_t value);
const char* TxtBinaryPVString(int32_t value);
const char* TxtLifeSafetyOperationString(int32_t value);
const char* TxtLifeSafetyStateString(int32_t value);
const char* TxtMaintenanceString(int32_t value);
const char* TxtSilencedStateString(int32_t value);
const char* TxtAccumulatorStatusString(int32_t value);
uint32_t TxtEnumFirstProprietary(uint32_t table);
uint32_t TxtEnumLimit(uint32_t table);
bool TxtIsNonStandard(int32_t value, PELORIX_PROPERTY_ID key);
bool TxtIsOutOfRange(uint32_t table, int32_t value);
int32_t TxtTableLookup(int32_t index, const int32_t* table, int32_t last);
uint32_t TxtTextLength(const char* text, uint32_t n);

// Standard property lists of the object types.
uint32_t TxtObjectTypesNumber();
uint32_t TxtObjectPropsNumber(PELORIX_OBJECT_TYPE type);
const PELORIX_PROPERTY_ID* TxtObjectPropList(PELORIX_OBJECT_TYPE type);
PELORIX_PROPERTY_ID TxtObjectPropAt(PELORIX_OBJECT_TYPE type, uint32_t position);
uint32_t TxtMaxObjectPropsNumber();
bool TxtCopyObjectPropList(int32_t type, uint32_t* out, uint32_t capacity, uint32_t* count);
bool TxtCopyCommonPropList(uint32_t* out, uint32_t capacity, uint32_t* count);
bool TxtBuildPropList(int32_t type, PELORIX_PROP_LIST_ITEM* list, uint32_t capacity,
                      uint32_t* count);
void GetObjectDefaultProps(int32_t type, std::vector<uint32_t>& out);

// The names of the object-tree texts.
const char* GetObjTypeName(int32_t type);
const char* GetPropName(int32_t property);
void GetObjTypeNameStr(int32_t type, std::string& out);
void GetPropNameStr(int32_t property, std::string& out);

// Console output: a status report, and a value printed without a line end
// (one buffer for the process: not for two threads at once).
void TxtPrintStatus(PELORIX_STATUS status, const PELORIX_ERROR* error, const char* caption);
void TxtPrintContents(const PELORIX_PROPERTY_CONTENTS* value, PELORIX_PROPERTY_ID property,
                      BYTE verbose);

// The text parser: fills value (whose buffer the caller set) with the text
// read by the property's data type, or by the type the text looks like.
void TxtParseContents(const char* text, PELORIX_PROPERTY_CONTENTS* value, PELORIX_OBJECT_TYPE type,
                      PELORIX_PROPERTY_ID property, BYTE byProperty);
PELORIX_DATA_TYPE TxtGuessDataType(const char* text);
bool TxtIsNullText(const char* text);
bool TxtIsBooleanText(const char* text);
bool TxtParseBoolean(const char* text);
uint32_t TxtParseUnsigned(const char* text);
int32_t TxtParseSigned(const char* text);
double TxtParseReal(const char* text);
bool TxtParseOctets(const char* text, PELORIX_OCTET_STRING* record);
void TxtParseQuoted(const char* text, char* destination, uint32_t size);
int32_t TxtParseEnum(const char* text, PELORIX_PROPERTY_ID property);
