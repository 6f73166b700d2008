#pragma once

#include <cstdint>

// True only for the present value of an object type whose present value has
// a priority array.
bool IsCommandableProperty(uint32_t objectType, uint32_t propertyId);
