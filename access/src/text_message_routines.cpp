// TextMessage records: the message and the optional class are caller texts
// stored by pointer with their character set.
#include "plxaccess.h"

namespace {

// Copies the device identifier but keeps the message by pointer, so the text must outlive the
// record. A null message is stored as it is. The pointer is untyped, which makes charset the only
// record of what it points at.
BOOLEAN init_message(PELORIX_MSG_INFO* rec, const PELORIX_OBJECT_ID* device, const void* message,
                     DWORD charset) {
    if (rec == nullptr || device == nullptr)
        return FALSE;
    rec->Device = *device;
    // Drops any earlier class by clearing the mark; the other class fields keep their old
    // contents. A class must therefore be set after the initialiser, not before.
    rec->ClassPresent = 0;
    rec->Priority = 0;
    rec->CharacterSet = charset;
    rec->Message = message;
    return TRUE;
}

// Shared by the text class setters. The class has its own character set, so it may differ from
// that of the message. A null text still marks the class as present.
BOOLEAN class_string(PELORIX_MSG_INFO* rec, const void* text, DWORD charset) {
    if (rec == nullptr)
        return FALSE;
    rec->ClassPresent = 1;
    rec->ClassType = PELORIX_MSG_CLASS_TEXT;
    rec->ClassCharacterSet = charset;
    rec->ClassString = text;
    return TRUE;
}

} // namespace

extern "C" {

PLX_EXPORT BOOLEAN PelorixInitMsgInfo(PELORIX_MSG_INFO* rec, const PELORIX_OBJECT_ID* device,
                                      const char* message) {
    return init_message(rec, device, message, PELORIX_CHARSET_ANSI);
}

// Here the stored pointer leads to a PELORIX_DBCS_STRING and not to characters, so a reader must
// look at CharacterSet before casting Message.
PLX_EXPORT BOOLEAN PelorixInitMsgInfoDBCS(PELORIX_MSG_INFO* rec, const PELORIX_OBJECT_ID* device,
                                          const PELORIX_DBCS_STRING* message) {
    return init_message(rec, device, message, PELORIX_CHARSET_DBCS);
}

PLX_EXPORT BOOLEAN PelorixInitMsgInfoJISC6226(PELORIX_MSG_INFO* rec,
                                              const PELORIX_OBJECT_ID* device,
                                              const char* message) {
    return init_message(rec, device, message, PELORIX_CHARSET_JISC6226);
}

PLX_EXPORT BOOLEAN PelorixInitMsgInfoUCS4(PELORIX_MSG_INFO* rec, const PELORIX_OBJECT_ID* device,
                                          const char32_t* message) {
    return init_message(rec, device, message, PELORIX_CHARSET_UCS4);
}

PLX_EXPORT BOOLEAN PelorixInitMsgInfoUCS2(PELORIX_MSG_INFO* rec, const PELORIX_OBJECT_ID* device,
                                          const char16_t* message) {
    return init_message(rec, device, message, PELORIX_CHARSET_UCS2);
}

PLX_EXPORT BOOLEAN PelorixInitMsgInfo88591(PELORIX_MSG_INFO* rec, const PELORIX_OBJECT_ID* device,
                                           const char* message) {
    return init_message(rec, device, message, PELORIX_CHARSET_88591);
}

// Turns the class into a number, replacing a text class if there was one. ClassCharacterSet keeps
// its old value, so ClassType must be read first to know which class fields apply.
PLX_EXPORT BOOLEAN PelorixSetMsgInfoNumericClassValue(PELORIX_MSG_INFO* rec, DWORD value) {
    if (rec == nullptr)
        return FALSE;
    rec->ClassPresent = 1;
    rec->ClassType = PELORIX_MSG_CLASS_NUMERIC;
    rec->NumericClassValue = value;
    return TRUE;
}

// Stores the pointer and makes no copy, in spite of the name; the caller's text must stay alive.
// The five variants below differ only in text type and character set.
PLX_EXPORT BOOLEAN PelorixCloneMsgInfoClassString(PELORIX_MSG_INFO* rec, const char* text) {
    return class_string(rec, text, PELORIX_CHARSET_ANSI);
}

PLX_EXPORT BOOLEAN PelorixCloneMsgInfoClassStringDBCS(PELORIX_MSG_INFO* rec,
                                                      const PELORIX_DBCS_STRING* text) {
    return class_string(rec, text, PELORIX_CHARSET_DBCS);
}

PLX_EXPORT BOOLEAN PelorixCloneMsgInfoClassStringJISC6226(PELORIX_MSG_INFO* rec, const char* text) {
    return class_string(rec, text, PELORIX_CHARSET_JISC6226);
}

PLX_EXPORT BOOLEAN PelorixCloneMsgInfoClassStringUCS4(PELORIX_MSG_INFO* rec, const char32_t* text) {
    return class_string(rec, text, PELORIX_CHARSET_UCS4);
}

PLX_EXPORT BOOLEAN PelorixCloneMsgInfoClassStringUCS2(PELORIX_MSG_INFO* rec, const char16_t* text) {
    return class_string(rec, text, PELORIX_CHARSET_UCS2);
}

PLX_EXPORT BOOLEAN PelorixCloneMsgInfoClassString88591(PELORIX_MSG_INFO* rec, const char* text) {
    return class_string(rec, text, PELORIX_CHARSET_88591);
}

} // extern "C"
