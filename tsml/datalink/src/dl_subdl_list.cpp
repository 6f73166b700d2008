// The list of data links: the built-in ones, the libraries named in
// Dl\Auto_Load_subDLs, and the checks every entry must pass before it is used.
#include <string>

#include "bip_entry.h"
#include "dl_internal.h"
#include "eth_entry.h"
#include "ptp_entry.h"

namespace dl {
namespace {

// The caller keeps the tail in last; a null tail means an empty list, so the entry becomes
// frame().first. Both links are overwritten, so a record that is already listed must not be passed
// again: its next would become null and cut off whatever followed it.
void append(SubDlEntry** last, SubDlEntry* entry) {
    entry->prev = *last;
    entry->next = nullptr;
    if (*last != nullptr)
        (*last)->next = entry;
    else
        frame().first = entry;
    *last = entry;
}

bool listed(const SubDlEntry* entry) {
    for (const SubDlEntry* e = frame().first; e != nullptr; e = e->next)
        if (e == entry)
            return true;
    return false;
}

// The record must carry everything the frame calls without asking.
bool compatible(const SubDlEntry* entry) {
    // The version must match exactly, while any level from the minimum upwards is accepted.
    // Connect and Disconnect are not demanded, because DlConnect and DlDisconnect test them for
    // null.
    return entry != nullptr && entry->version == DL_ENTRY_VERSION &&
           entry->level >= DL_MIN_INTERFACE_LEVEL && entry->name != nullptr &&
           entry->Init != nullptr && entry->Close != nullptr && entry->IsProtocol != nullptr &&
           entry->OpenPort != nullptr && entry->ClosePort != nullptr && entry->Send != nullptr;
}

void load_library(const char* file, SubDlEntry** last) {
    void* module = OSAOpenDl(file);
    if (module == nullptr) {
        OSALogMessage(OSA_LOG_ERROR, "DL: Cannot load DLL: %s", file);
        return;
    }
    auto get = reinterpret_cast<DL_GET_ENTRY_FUNC>(OSAGetProcAddress(module, DL_ENTRY_EXPORT));
    if (get == nullptr) {
        OSALogMessage(OSA_LOG_ERROR, "DL: %s is not valid subDL", file);
        OSACloseDl(module);
        return;
    }
    SubDlEntry* entry = get(DL_ENTRY_VERSION);
    if (!compatible(entry)) {
        OSALogMessage(OSA_LOG_ERROR, "DL: %s is incomaptible with this Pelorix version", file);
        OSACloseDl(module);
        return;
    }
    // A library named twice hands out the same record, which can be listed once.
    if (listed(entry)) {
        OSALogMessage(OSA_LOG_ERROR, "DL: %s is loaded already", file);
        OSACloseDl(module);
        return;
    }
    // From here the entry owns the handle, and drop_entry closes it. A non-null module also makes
    // drops_when_full count this link's failed allocations as drops.
    entry->module = module;
    append(last, entry);
}

// The built-in data links in the order a protocol is looked up.
SubDlEntry* const kBuiltins[] = {eth::entry(), bip::entry(), ptp::entry()};

void load_libraries(SubDlEntry** last) {
    uint32_t size = 0;
    // Called without a buffer to learn the size; 1 byte or less cannot hold a name and its
    // terminator.
    if (!CfgReadMultiString(CFG_DL_AUTO_LOAD_SUBDLS, nullptr, &size, "") || size <= 1)
        return;
    std::string names;
    try {
        names.assign(size, '\0');
    } catch (...) {
        OSALogMessage(OSA_LOG_ERROR, "No memory to read subDls list");
        return;
    }
    if (!CfgReadMultiString(CFG_DL_AUTO_LOAD_SUBDLS, names.data(), &size, ""))
        return;
    names.resize(size < names.size() ? size : names.size());
    // Each name ends with a zero byte and an empty name ends the list. With "a.so" and "b.so", at
    // goes from 0 to 5 to 10, where the closing zero stops the loop.
    for (size_t at = 0; at < names.size() && names[at] != '\0';) {
        const std::string file = names.c_str() + at;
        load_library(file.c_str(), last);
        at += file.size() + 1;
    }
}

} // namespace

void build_list() {
    SubDlEntry* last = nullptr;
    frame().first = nullptr;
    for (SubDlEntry* entry : kBuiltins) {
        entry->module = nullptr;
        append(&last, entry);
    }
    load_libraries(&last);
}

bool entry_is_usable(const SubDlEntry* entry) {
    if (entry->maxMAC > DL_MAX_MAC) {
        OSALogMessage(OSA_LOG_ERROR, "DL: subDL(\"%s\") load failed: maxMAC too large: %d",
                      entry->name, entry->maxMAC);
        return false;
    }
    // clone_message copies exactly sizeofMsg bytes, so the size must cover the fixed part and the
    // longest address the link declares.
    if (entry->sizeofMsg < DL_MSG_MIN_SIZE + entry->maxMAC) {
        OSALogMessage(OSA_LOG_ERROR, "DL: subDL(\"%s\") load failed: Invalid sizeofMsg: %d",
                      entry->name, entry->sizeofMsg);
        return false;
    }
    if (entry->sizeofPort < DL_PORT_MIN_SIZE + entry->maxMAC) {
        OSALogMessage(OSA_LOG_ERROR, "DL: subDL(\"%s\") load failed: Invalid sizeofPort: %d",
                      entry->name, entry->sizeofPort);
        return false;
    }
    return true;
}

void drop_entry(SubDlEntry* entry) {
    if (entry->prev != nullptr)
        entry->prev->next = entry->next;
    else
        frame().first = entry->next;
    if (entry->next != nullptr)
        entry->next->prev = entry->prev;
    entry->prev = entry->next = nullptr;
    // The handle is taken out and cleared first because the record may lie inside the library:
    // once OSACloseDl has run, entry must not be touched. A caller walking the list has to fetch
    // next before this call.
    void* module = entry->module;
    entry->module = nullptr;
    if (module != nullptr)
        OSACloseDl(module);
}

} // namespace dl
