// Reading the parameters of an answer: context-tagged fields in order, each
// checked against the octets left before it is taken.
#pragma once

#include <cstdint>

#include "pelorix_records.h"
#include "pelorix_status.h"
#include "plxtools.h"

// True when the next octet is context tag n (of the given form: 0 a value,
// 6 opening, 7 closing).
bool ApilNextIs(const IO_READER& r, uint32_t n, uint8_t form = 0);

bool ApilReadContextUnsigned(IO_READER& r, uint32_t n, uint32_t* value);
bool ApilReadContextSigned(IO_READER& r, uint32_t n, int32_t* value);
bool ApilReadEnumerated(IO_READER& r, uint32_t* value);
// A context-tagged Boolean: one content octet, 0 or 1.
bool ApilReadContextBoolean(IO_READER& r, uint32_t n, uint8_t* value);
// A context-tagged REAL, widened to the double the API records carry.
bool ApilReadContextReal(IO_READER& r, uint32_t n, double* value);
// The optional array index of context n: -1 when absent; false for one the
// API cannot carry (2^31 or more).
bool ApilReadOptionalIndex(IO_READER& r, uint32_t n, int32_t* index);
// A context-tagged object identifier, also in its 4 transmitted octets.
bool ApilReadContextObjectId(IO_READER& r, uint32_t n, PELORIX_OBJECT_ID* id);
bool ApilReadOpening(IO_READER& r, uint32_t n);
bool ApilReadClosing(IO_READER& r, uint32_t n);

// An application-tagged element of the tag number with at most `most`
// content octets; the reader passes it and *at gets its first octet.
bool ApilTakeApplication(IO_READER& r, uint8_t number, uint32_t most, const uint8_t** at);

// The octets between opening tag n and its closing tag, which the reader
// passes; false when they are not there whole.
bool ApilReadEnclosed(IO_READER& r, uint32_t n, const uint8_t** value, uint32_t* length);

// The error class and code between opening and closing tag 0 that begin the
// error forms of the services with their own errors.
APIL_RV ApilReadErrorPair(IO_READER& r, PELORIX_ERROR_TYPE* error);

// One ReadAccessResult: the object, then its results into `items` while
// `capacity` lasts; *actual gets the number of results in the answer.
APIL_RV ApilDecodeReadAccessResult(IO_READER& r, PELORIX_OBJECT_ID* object,
                                   PELORIX_RPM_RESULT_ITEM* items, uint32_t capacity,
                                   uint32_t* actual);
