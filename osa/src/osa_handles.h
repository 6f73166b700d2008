// The synchronisation objects behind OSA handles. Each record type T holds
// `magic`, equal to T::kMagic while the object lives, so a handle of another
// type or of a deleted object is refused instead of used.
#pragma once

#include <new>

#include "osa.h"
#include "osa_internal.h"

namespace osa {

template <class T> T* live_object(OSA_HANDLE handle) {
    auto* object = static_cast<T*>(handle);
    return object != nullptr && object->magic == T::kMagic ? object : nullptr;
}

// A new object, counted under the resource counter stat; nullptr without memory.
template <class T> T* create_counted(uint32_t stat) {
    auto* object = new (std::nothrow) T;
    if (object != nullptr)
        count(stat, 1);
    return object;
}

// Deletes the live object of the handle and uncounts it; FALSE for any other handle.
template <class T> BOOLEAN delete_counted(OSA_HANDLE handle, uint32_t stat) {
    T* object = live_object<T>(handle);
    if (object == nullptr)
        return FALSE;
    object->magic = 0;
    delete object;
    count(stat, -1);
    return TRUE;
}

} // namespace osa
