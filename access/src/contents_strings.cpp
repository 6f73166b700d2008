// Character strings in property contents: each is copied with its terminator
// into the descriptor's buffer, whose size bounds what may be written.
#include <cstring>

#include "contents_buffer.h"
#include "plxaccess.h"

namespace {

template <typename Unit> size_t octets_with_terminator(const Unit* text) {
    size_t units = 0;
    while (text[units] != 0)
        ++units;
    return (units + 1) * sizeof(Unit);
}

template <typename Unit>
BOOLEAN copy_string(PELORIX_PROPERTY_CONTENTS* c, PELORIX_DATA_TYPE type, const Unit* text) {
    if (text == nullptr)
        return FALSE;
    const size_t size = octets_with_terminator(text);
    if (!plxaccess::contents_take(c, type, 1, size))
        return FALSE;
    std::memmove(c->Buffer, text, size);
    return TRUE;
}

} // namespace

extern "C" {

// Callers rely on the type and count being set even when there is no buffer
// for the empty string.
PLX_EXPORT BOOLEAN PelorixInitInContentsString(PELORIX_PROPERTY_CONTENTS* c) {
    if (c == nullptr)
        return FALSE;
    c->Type = PELORIX_DT_STRING;
    c->ElementsNum = 1;
    if (c->Buffer == nullptr || c->BufferSize == 0)
        return FALSE;
    static_cast<char*>(c->Buffer)[0] = '\0';
    return TRUE;
}

PLX_EXPORT BOOLEAN PelorixCopyContentsString(PELORIX_PROPERTY_CONTENTS* c, const char* text) {
    return copy_string(c, PELORIX_DT_STRING, text);
}

PLX_EXPORT BOOLEAN PelorixCopyContentsStringJISC6226(PELORIX_PROPERTY_CONTENTS* c,
                                                     const char* text) {
    return copy_string(c, PELORIX_DT_STRING_JISC6226, text);
}

PLX_EXPORT BOOLEAN PelorixCopyContentsStringUCS4(PELORIX_PROPERTY_CONTENTS* c,
                                                 const char32_t* text) {
    return copy_string(c, PELORIX_DT_STRING_UCS4, text);
}

PLX_EXPORT BOOLEAN PelorixCopyContentsStringUCS2(PELORIX_PROPERTY_CONTENTS* c,
                                                 const char16_t* text) {
    return copy_string(c, PELORIX_DT_STRING_UCS2, text);
}

PLX_EXPORT BOOLEAN PelorixCopyContentsString88591(PELORIX_PROPERTY_CONTENTS* c, const char* text) {
    return copy_string(c, PELORIX_DT_STRING_88591, text);
}

} // extern "C"
