// Creation, deletion and cloning of request objects, their completion routine
// and user data.
#include <cstring>

#include "ioreq.h"

namespace {

using ioctl::IoReq;
using ioctl::Taken;

// A copy of a buffer with the same capacity; false when it cannot be made.
bool copy_buffer(const TL_BUFFER& from, TL_BUFFER& to) {
    // Set up first, so the target is an initialised, empty buffer even when the source has none or
    // the allocation fails.
    TlBufferInit(&to);
    if (from.pipe_buf == nullptr)
        return true;
    if (!TlBufferAlloc(from.capacity, &to))
        return false;
    std::memcpy(to.data, from.data, from.length);
    to.length = from.length;
    return true;
}

// False leaves the target partly filled; PelorixIoReqClone then deletes it, so no caller gets half
// a copy.
bool copy_contents(const IoReq& from, IoReq& to) {
    to.destination = from.destination;
    to.service_choice = from.service_choice;
    to.check_head = from.check_head;
    to.routine = from.routine;
    to.user_data = from.user_data;
    to.status = from.status;
    if (!copy_buffer(from.request, to.request) || !copy_buffer(from.answer, to.answer))
        return false;
    to.read = from.read;
    // The read position points into the source's own answer, so it is moved to the same offset in
    // the copy: 5 octets in stays 5 octets in. Copied as it is, it would read on in the source's
    // buffer.
    if (from.read.next != nullptr)
        to.read.next = to.answer.data + (from.read.next - from.answer.data);
    return true;
}

} // namespace

extern "C" {

PLX_EXPORT PELORIX_IOREQ PelorixCreateIoctl(void) {
    if (!ioctl::ensure_started())
        return 0;
    Taken t = Taken::create(IOREQ_STATE_BUILT);
    if (!t)
        return 0;
    t->check_head = true;
    if (!ioctl::put_block_head(t->request)) {
        ioctl::delete_handle(t->handle);
        return 0;
    }
    return t->handle;
}

PLX_EXPORT BOOLEAN PelorixIoReqDelete(PELORIX_IOREQ handle) {
    Taken t(handle, IOREQ_STATE_DELETE);
    return t && ioctl::delete_handle(handle);
}

PLX_EXPORT PELORIX_IOREQ PelorixIoReqClone(PELORIX_IOREQ handle) {
    Taken from(handle, IOREQ_STATE_CLONE);
    if (!from)
        return 0;
    // The clone starts in the state of its source, so one made of an answered request is an
    // answered request too.
    Taken to = Taken::create(from->state, &from);
    if (!to)
        return 0;
    if (!copy_contents(*from, *to)) {
        ioctl::delete_handle(to->handle);
        return 0;
    }
    return to->handle;
}

PLX_EXPORT BOOLEAN PelorixIoSetACR(PELORIX_IOREQ handle, PelorixIoACR routine,
                                   uintptr_t user_data) {
    Taken t(handle, 0);
    // The state has to be exactly the built one, because the presence of a routine decides how
    // PelorixIoctlRemoteExec runs the request.
    if (!t || t->state != IOREQ_STATE_BUILT)
        return FALSE;
    t->routine = routine;
    t->user_data = user_data;
    return TRUE;
}

PLX_EXPORT uintptr_t PelorixIoGetUserData(PELORIX_IOREQ handle) {
    Taken t(handle, 0);
    return t ? t->user_data : 0;
}

} // extern "C"
