// Arguments put into a request and values got from its answer, one at a time
// through the tag codec.
#include <cstring>

#include "ioreq.h"

namespace {

using ioctl::Taken;

// With 8 unused bits the last octet would hold no bit of the string at all.
constexpr uint8_t kMaxUnusedBits = 7;

// Takes the object, then has put_value run the encoder on its request; when the object cannot be
// taken, the encoder does not run.
template <typename F> BOOLEAN put(PELORIX_IOREQ handle, F&& encode) {
    Taken t(handle, IOREQ_STATE_PUT);
    return t && ioctl::put_value(t->request, encode) ? TRUE : FALSE;
}

// The decoder works on the reader kept in the object, so a get goes on where the last successful
// one ended, and gets have to follow the order of the values in the answer.
template <typename F> BOOLEAN get(PELORIX_IOREQ handle, F&& decode) {
    Taken t(handle, IOREQ_STATE_GET);
    return t && decode(&t->read) ? TRUE : FALSE;
}

// The 4 is the size of the integer behind the pointer: callers hand over a DWORD or an int32_t,
// and another width would need another number here.
BOOLEAN put_integer(PELORIX_IOREQ handle, const void* value, uint16_t tag, BOOLEAN is_signed) {
    return put(handle, [&](IO_WRITER* w) { return IoPutAnyInteger(w, 4, value, tag, is_signed); });
}

BOOLEAN get_integer(PELORIX_IOREQ handle, void* value, uint16_t tag, BOOLEAN is_signed) {
    if (value == nullptr)
        return FALSE;
    return get(handle, [&](IO_READER* r) { return IoGetAnyInteger(r, 4, value, tag, is_signed); });
}

} // namespace

extern "C" {

PLX_EXPORT BOOLEAN PelorixIoPutBoolean(PELORIX_IOREQ handle, BOOLEAN value) {
    // A Boolean has no contents octets: its value sits in the tag itself. Any non-zero value
    // becomes 1, so that 5, for example, cannot spill into other bits of the tag.
    const uint16_t tag = static_cast<uint16_t>(IO_TAG_BOOLEAN | (value != 0 ? 1 : 0));
    return put(handle, [&](IO_WRITER* w) { return IoPutTag(w, tag, 0); });
}

PLX_EXPORT BOOLEAN PelorixIoPutUnsigned(PELORIX_IOREQ handle, DWORD value) {
    return put_integer(handle, &value, IO_TAG_UNSIGNED, FALSE);
}

PLX_EXPORT BOOLEAN PelorixIoPutSigned(PELORIX_IOREQ handle, int32_t value) {
    return put_integer(handle, &value, IO_TAG_SIGNED, TRUE);
}

PLX_EXPORT BOOLEAN PelorixIoPutEnum(PELORIX_IOREQ handle, DWORD value) {
    return put_integer(handle, &value, IO_TAG_ENUMERATED, FALSE);
}

PLX_EXPORT BOOLEAN PelorixIoPutAsciiStr(PELORIX_IOREQ handle, int32_t length, const char* text) {
    // Length -1 asks for a terminated text to be measured, so "abc" gives 3. A null text passes
    // only with length 0; length -2, or 3 with a null text, is refused before strlen or the codec
    // sees it.
    if (length < -1 || (length == -1 && text == nullptr) || (text == nullptr && length != 0))
        return FALSE;
    const uint32_t n =
        length == -1 ? static_cast<uint32_t>(std::strlen(text)) : static_cast<uint32_t>(length);
    return put(handle, [&](IO_WRITER* w) { return IoPutAsciiStr(w, n, text); });
}

PLX_EXPORT BOOLEAN PelorixIoPutOctetStr(PELORIX_IOREQ handle, DWORD length, const BYTE* data) {
    if (data == nullptr && length != 0)
        return FALSE;
    return put(handle, [&](IO_WRITER* w) { return IoPutOctetStr(w, length, data); });
}

// The count is in octets, and unused_bits tells how many low bits of the last one do not belong to
// the string: count 1 with 4 unused carries four bits.
PLX_EXPORT BOOLEAN PelorixIoPutBitStr(PELORIX_IOREQ handle, DWORD count, BYTE unused_bits,
                                      const BYTE* data) {
    if (unused_bits > kMaxUnusedBits)
        return FALSE;
    // An empty bit string has no unused bits (20.2.10).
    if ((data == nullptr || count == 0) && (count != 0 || unused_bits != 0))
        return FALSE;
    return put(handle, [&](IO_WRITER* w) { return IoPutBitStr(w, count, unused_bits, data); });
}

PLX_EXPORT BOOLEAN PelorixIoGetBoolean(PELORIX_IOREQ handle, BOOLEAN* value) {
    if (value == nullptr)
        return FALSE;
    return get(handle, [&](IO_READER* r) { return IoGetBoolean(r, value); });
}

PLX_EXPORT BOOLEAN PelorixIoGetUnsigned(PELORIX_IOREQ handle, DWORD* value) {
    return get_integer(handle, value, IO_TAG_UNSIGNED, FALSE);
}

PLX_EXPORT BOOLEAN PelorixIoGetSigned(PELORIX_IOREQ handle, int32_t* value) {
    return get_integer(handle, value, IO_TAG_SIGNED, TRUE);
}

PLX_EXPORT BOOLEAN PelorixIoGetEnum(PELORIX_IOREQ handle, DWORD* value) {
    return get_integer(handle, value, IO_TAG_ENUMERATED, FALSE);
}

PLX_EXPORT BOOLEAN PelorixIoGetAsciiStr(PELORIX_IOREQ handle, DWORD* length, const char** text) {
    if (length == nullptr || text == nullptr)
        return FALSE;
    return get(handle, [&](IO_READER* r) { return IoGetAsciiStr(r, length, text); });
}

PLX_EXPORT BOOLEAN PelorixIoGetOctetStr(PELORIX_IOREQ handle, DWORD* length, const BYTE** data) {
    if (length == nullptr || data == nullptr)
        return FALSE;
    return get(handle, [&](IO_READER* r) { return IoGetOctetStr(r, length, data); });
}

PLX_EXPORT BOOLEAN PelorixIoGetBitStr(PELORIX_IOREQ handle, DWORD* count, BYTE* unused_bits,
                                      const BYTE** data) {
    // Missing output pointers are refused before the object is taken, so such a call leaves the
    // read position where it was.
    if (count == nullptr || unused_bits == nullptr || data == nullptr)
        return FALSE;
    return get(handle, [&](IO_READER* r) { return IoGetBitStr(r, count, unused_bits, data); });
}

} // extern "C"
