// Bit strings: bit i is bit 7 - (i mod 8) of octet i / 8, so bit 0 is the most
// significant bit of the first octet, as in the BACnet encoding.
#include <cstring>

#include "plxaccess.h"

namespace {

BYTE bit_mask(DWORD index) {
    return static_cast<BYTE>(0x80u >> (index % 8));
}

// A bit the string holds; a stored count above the record's capacity does not
// open the way past the ten octets.
bool holds_bit(const PELORIX_BIT_STRING* rec, DWORD index) {
    return index < rec->BitCount && index < PELORIX_BIT_STRING_MAX_BITS;
}

} // namespace

extern "C" {

PLX_EXPORT BOOLEAN PelorixInitBitString(PELORIX_BIT_STRING* rec, DWORD bitCount) {
    if (rec == nullptr || bitCount > PELORIX_BIT_STRING_MAX_BITS)
        return FALSE;
    rec->BitCount = bitCount;
    std::memset(rec->Bits, 0, sizeof(rec->Bits));
    return TRUE;
}

PLX_EXPORT BOOLEAN PelorixSetBitStringBitCount(PELORIX_BIT_STRING* rec, DWORD bitCount) {
    if (rec == nullptr || bitCount > PELORIX_BIT_STRING_MAX_BITS)
        return FALSE;
    rec->BitCount = bitCount;
    return TRUE;
}

// Takes the octets that hold the record's current BitCount bits and clears the
// unused bits of the last one.
PLX_EXPORT BOOLEAN PelorixCopyBitStringBits(PELORIX_BIT_STRING* rec, const BYTE* bits) {
    if (rec == nullptr || bits == nullptr || rec->BitCount > PELORIX_BIT_STRING_MAX_BITS)
        return FALSE;
    const DWORD count = rec->BitCount;
    const DWORD octets = (count + 7) / 8;
    std::memmove(rec->Bits, bits, octets);
    if (count % 8 != 0)
        rec->Bits[octets - 1] &= static_cast<BYTE>(0xFFu << (8 - count % 8));
    return TRUE;
}

PLX_EXPORT BOOLEAN PelorixSetBitStringBit(PELORIX_BIT_STRING* rec, DWORD index, BOOLEAN value) {
    if (rec == nullptr || !holds_bit(rec, index))
        return FALSE;
    if (value)
        rec->Bits[index / 8] |= bit_mask(index);
    else
        rec->Bits[index / 8] &= static_cast<BYTE>(~bit_mask(index));
    return TRUE;
}

PLX_EXPORT BOOLEAN PelorixTestBitStringBit(const PELORIX_BIT_STRING* rec, DWORD index) {
    if (rec == nullptr || !holds_bit(rec, index))
        return FALSE;
    return (rec->Bits[index / 8] & bit_mask(index)) != 0;
}

} // extern "C"
