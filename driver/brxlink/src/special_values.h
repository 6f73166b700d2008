// The special values the API core's records carry: the classes of a REAL
// that is not a plain number, and the unspecified fields of a date.
#pragma once

#include "plxclient.h"

// Floating-point classes of the API core.
inline constexpr DWORD kPlusInfinity = 0;
inline constexpr DWORD kMinusInfinity = 1;
inline constexpr DWORD kNotANumber = 2;

inline constexpr WORD kUnspecifiedYear = 0xFFFF;
inline constexpr BYTE kUnspecifiedField = 0xFF;

// The year struct tm counts from.
inline constexpr int kTmYearBase = 1900;
