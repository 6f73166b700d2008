// The password areas of ReinitializeDevice and DeviceCommunicationControl:
// the password is copied into the record in the form its character set
// names, and never past the 164-octet area.
#include <cstring>

#include "plxaccess.h"

namespace {

using Area = BYTE[PELORIX_PASSWORD_AREA];

// Octets an ANSI password keeps: 41 for ReinitializeDevice, 40 for
// DeviceCommunicationControl.
constexpr size_t kReinitLength = 41;
constexpr size_t kDCCLength = 40;

// The text up to its terminator, at most `length` octets, zero-filled to
// `length` and followed by a zero octet; the area's last word is cleared so
// that a reader looking for the end of the area finds one.
void copy_ansi(Area& area, const char* text, size_t length) {
    const size_t used = text != nullptr ? strnlen(text, length) : 0;
    std::memcpy(area, text != nullptr ? text : "", used);
    std::memset(area + used, 0, length + 1 - used);
    std::memset(area + sizeof(Area) - 4, 0, 4);
}

// Units are copied while one more unit and the zero unit still fit; a longer
// text is cut so that the zero unit is the area's last.
template <typename Unit> void copy_units(Area& area, const Unit* text) {
    constexpr size_t kMaxUnits = sizeof(Area) / sizeof(Unit) - 1;
    size_t n = 0;
    for (; n < kMaxUnits && text[n] != 0; ++n)
        std::memcpy(area + n * sizeof(Unit), &text[n], sizeof(Unit));
    std::memset(area + n * sizeof(Unit), 0, sizeof(Unit));
}

template <typename Rec> BOOLEAN copy_dbcs(Rec* rec, const PELORIX_DBCS_STRING* password) {
    if (rec == nullptr || password == nullptr)
        return FALSE;
    std::memcpy(rec->Password, password, sizeof(*password));
    rec->PasswordType = PELORIX_CHARSET_DBCS;
    return TRUE;
}

template <typename Rec, typename Unit>
BOOLEAN copy_wide(Rec* rec, const Unit* password, DWORD charset) {
    if (rec == nullptr || password == nullptr)
        return FALSE;
    copy_units(rec->Password, password);
    rec->PasswordType = charset;
    return TRUE;
}

} // namespace

extern "C" {

PLX_EXPORT BOOLEAN PelorixInitReinitDevInfo(PELORIX_REINIT_DEV_INFO* rec, PELORIX_REINIT_TYPE type,
                                            const char* password) {
    if (rec == nullptr)
        return FALSE;
    rec->Type = type;
    rec->PasswordType = PELORIX_CHARSET_ANSI;
    copy_ansi(rec->Password, password, kReinitLength);
    return TRUE;
}

// A NULL text leaves the request without a password.
PLX_EXPORT BOOLEAN PelorixCopyReinitDevInfoPassword(PELORIX_REINIT_DEV_INFO* rec,
                                                    const char* password) {
    if (rec == nullptr)
        return FALSE;
    copy_ansi(rec->Password, password, kReinitLength);
    return TRUE;
}

PLX_EXPORT BOOLEAN PelorixCopyReinitDevInfoPasswordDBCS(PELORIX_REINIT_DEV_INFO* rec,
                                                        const PELORIX_DBCS_STRING* password) {
    return copy_dbcs(rec, password);
}

PLX_EXPORT BOOLEAN PelorixCopyReinitDevInfoPasswordUCS2(PELORIX_REINIT_DEV_INFO* rec,
                                                        const char16_t* password) {
    return copy_wide(rec, password, PELORIX_CHARSET_UCS2);
}

PLX_EXPORT BOOLEAN PelorixCopyReinitDevInfoPasswordUCS4(PELORIX_REINIT_DEV_INFO* rec,
                                                        const char32_t* password) {
    return copy_wide(rec, password, PELORIX_CHARSET_UCS4);
}

PLX_EXPORT BOOLEAN PelorixInitDCCInfo(PELORIX_DCC_INFO* rec, PELORIX_DCC_VALUE value) {
    if (rec == nullptr)
        return FALSE;
    rec->Duration = 0;
    rec->Value = value;
    rec->PasswordType = PELORIX_CHARSET_ANSI;
    rec->Password[0] = 0;
    return TRUE;
}

PLX_EXPORT BOOLEAN PelorixCopyDCCInfoPassword(PELORIX_DCC_INFO* rec, const char* password) {
    if (rec == nullptr || password == nullptr)
        return FALSE;
    copy_ansi(rec->Password, password, kDCCLength);
    return TRUE;
}

PLX_EXPORT BOOLEAN PelorixCopyDCCInfoPasswordDBCS(PELORIX_DCC_INFO* rec,
                                                  const PELORIX_DBCS_STRING* password) {
    return copy_dbcs(rec, password);
}

PLX_EXPORT BOOLEAN PelorixCopyDCCInfoPasswordUCS2(PELORIX_DCC_INFO* rec, const char16_t* password) {
    return copy_wide(rec, password, PELORIX_CHARSET_UCS2);
}

PLX_EXPORT BOOLEAN PelorixCopyDCCInfoPasswordUCS4(PELORIX_DCC_INFO* rec, const char32_t* password) {
    return copy_wide(rec, password, PELORIX_CHARSET_UCS4);
}

} // extern "C"
