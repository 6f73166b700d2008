// The property lists of images: the built-in Device object list, the
// default list of each object type and the list of objects learnt from an
// I-Have.
#pragma once

#include <cstdint>
#include <span>

#include "plxclient.h"

std::span<const PELORIX_PROP_LIST_ITEM> ApilCliBuiltInDeviceList();
std::span<const PELORIX_PROP_LIST_ITEM> ApilCliIHaveList();
// Empty for a type above the last standard one.
std::span<const PELORIX_PROP_LIST_ITEM> ApilCliDefaultList(uint32_t object_type);
