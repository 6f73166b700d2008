// Broadcast distribution tables: Bip\Num_Bdt_Entries and the
// strings Bip\Bdt_EntryI of a port-table entry, each holding the switches
// /IP, /UDP and /SUBNET with quoted values.
#include "cfg_paths.h"
#include "osa.h"
#include "util_internal.h"

#include <array>
#include <cstring>

namespace {

constexpr uint32_t kEntryCapacity = 80; // 79 characters and the NUL

struct Field {
    const char* key;
    size_t offset;
    size_t size;
};

constexpr std::array<Field, 3> kFields = {{
    {"IP", offsetof(BDT_ENTRY, Ip), BDT_IP_SIZE},
    {"UDP", offsetof(BDT_ENTRY, Udp), BDT_UDP_SIZE},
    {"SUBNET", offsetof(BDT_ENTRY, Subnet), BDT_SUBNET_SIZE},
}};

const char* field_of(const BDT_ENTRY* e, const Field& f) {
    return reinterpret_cast<const char*>(e) + f.offset;
}

char* field_of(BDT_ENTRY* e, const Field& f) {
    return reinterpret_cast<char*>(e) + f.offset;
}

// The fields of an entry from its text; switches that are missing leave their
// field empty, longer values are cut to the field.
void parse_entry(const char* text, BDT_ENTRY* e) {
    std::memset(e, 0, sizeof *e);
    for (const Field& f : kFields)
        CmdLineGetString(text, f.key, field_of(e, f), static_cast<uint32_t>(f.size));
}

// The text of an entry: /IP:"..." /UDP:"..." /SUBNET:"...", a double quote
// inside a value doubled. False when a field lacks its NUL, the text would not
// fit its 79 characters, or it would not read back as the same entry.
bool format_entry(const BDT_ENTRY* e, char (&text)[kEntryCapacity]) {
    size_t n = 0;
    auto put = [&](char c) {
        if (n + 1 >= kEntryCapacity)
            return false;
        text[n++] = c;
        return true;
    };
    for (size_t i = 0; i < kFields.size(); ++i) {
        const Field& f = kFields[i];
        const char* value = field_of(e, f);
        const size_t len = strnlen(value, f.size);
        if (len >= f.size)
            return false;
        if (i > 0 && !put(' '))
            return false;
        if (!put('/'))
            return false;
        for (const char* k = f.key; *k != '\0'; ++k)
            if (!put(*k))
                return false;
        if (!put(':') || !put('"'))
            return false;
        for (size_t j = 0; j < len; ++j)
            if (!put(value[j]) || (value[j] == '"' && !put('"')))
                return false;
        if (!put('"'))
            return false;
    }
    text[n] = '\0';
    BDT_ENTRY back;
    parse_entry(text, &back);
    for (const Field& f : kFields)
        if (std::strcmp(field_of(&back, f), field_of(e, f)) != 0)
            return false;
    return true;
}

} // namespace

extern "C" {

BDT_ENTRY* CfgReadBDT(uint32_t entry, int32_t* count) {
    if (count == nullptr)
        return nullptr;
    *count = -1;
    plxtools::CfgPath num_path;
    if (!num_path.entry(entry, "Bip\\Num_Bdt_Entries"))
        return nullptr;
    int32_t num = 0;
    OSAReadLong(num_path.c_str(), &num, 0);
    if (num < 0)
        return nullptr; // a count that would wrap is unreadable
    *count = num;
    if (num == 0)
        return nullptr;
    uint32_t bytes;
    if (!plxtools::size_fits(static_cast<uint64_t>(num), sizeof(BDT_ENTRY), 0, &bytes)) {
        *count = -1;
        return nullptr;
    }
    auto* table = static_cast<BDT_ENTRY*>(OSAAlloc(bytes));
    if (table == nullptr) {
        *count = -1;
        return nullptr;
    }
    for (int32_t i = 0; i < num; ++i) {
        plxtools::CfgPath path;
        char text[kEntryCapacity + 1] = {};
        uint32_t size = kEntryCapacity;
        if (!path.bdt_entry(entry, static_cast<uint32_t>(i)) ||
            !OSAReadString(path.c_str(), text, &size, nullptr) ||
            strnlen(text, kEntryCapacity) >= kEntryCapacity) {
            OSAFree(table);
            *count = -1;
            return nullptr;
        }
        parse_entry(text, &table[i]);
    }
    return table;
}

BOOLEAN CfgWriteBDT(uint32_t entry, const BDT_ENTRY* entries, int32_t count) {
    if (count < 0 || (entries == nullptr && count > 0))
        return FALSE;
    // Every entry is checked before anything is written.
    char text[kEntryCapacity];
    for (int32_t i = 0; i < count; ++i)
        if (!format_entry(&entries[i], text))
            return FALSE;
    plxtools::CfgPath num_path;
    if (!num_path.entry(entry, "Bip\\Num_Bdt_Entries") || !OSAWriteLong(num_path.c_str(), count))
        return FALSE;
    for (int32_t i = 0; i < count; ++i) {
        plxtools::CfgPath path;
        format_entry(&entries[i], text);
        if (!path.bdt_entry(entry, static_cast<uint32_t>(i)) || !OSAWriteString(path.c_str(), text))
            return FALSE;
    }
    return TRUE;
}

} // extern "C"
