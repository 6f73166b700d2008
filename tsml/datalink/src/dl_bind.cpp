// Binding port-table entries to data links, unbinding them, and the port
// parameters the network layer reads.
#include <cstdio>
#include <cstring>

#include "dl_internal.h"

namespace dl {
namespace {

// Turns a port-table entry into an open port and back. DlBind picks the first data link in list
// order that accepts the protocol, takes a zeroed record from the port pool, lets the data link
// open it and then puts it on the list of open ports. DlUnbind runs the same path backwards, and
// DlGetParam copies values out of an open record. The pool and list live in the shared frame, so
// DlInit has to come before a bind.
SubDlEntry* serving_entry(uint32_t protocol) {
    for (SubDlEntry* e = frame().first; e != nullptr; e = e->next)
        if (e->IsProtocol(protocol))
            return e;
    return nullptr;
}

// Label and entry index are not compared, so the same protocol, Nic and Secondary_Info under
// another label still count as a duplicate.
bool same_port_exists(uint32_t protocol, const char* nic, const char* secondaryInfo) {
    UTIL_POOL_AND_LIST* ports = &frame().ports;
    for (auto* p = static_cast<DL_PORT*>(PoolAndListMtGetFirst(ports)); p != nullptr;
         p = static_cast<DL_PORT*>(PoolAndListMtGetNext(ports, p)))
        if (p->Protocol == protocol && std::strcmp(p->Nic, nic) == 0 &&
            std::strcmp(p->Secondary_Info, secondaryInfo) == 0)
            return true;
    return false;
}

// The three texts in one block: label, Nic, Secondary_Info.
bool store_texts(DL_PORT* port, const char* label, const char* nic, const char* info) {
    const size_t l = std::strlen(label) + 1, n = std::strlen(nic) + 1, i = std::strlen(info) + 1;
    // OSAAlloc takes a 32-bit size, so a larger sum would be cut and the copies would overrun the
    // block.
    if (l + n + i > UINT32_MAX)
        return false;
    auto* block = static_cast<char*>(OSAAlloc(static_cast<uint32_t>(l + n + i)));
    if (block == nullptr)
        return false;
    // Each length includes its NUL. Label "<3>", Nic "eth0" and an empty info need 4 + 5 + 1 = 10
    // octets, with Nic at offset 4 and Secondary_Info at 9.
    port->Label = static_cast<char*>(std::memcpy(block, label, l));
    port->Nic = static_cast<char*>(std::memcpy(block + l, nic, n));
    port->Secondary_Info = static_cast<char*>(std::memcpy(block + l + n, info, i));
    return true;
}

void free_port(DL_PORT* port) {
    // Label points at the start of the shared block, so this one call releases all three texts.
    // The record must not be on the port list any more.
    OSAFree(port->Label);
    port->Label = port->Nic = port->Secondary_Info = nullptr;
    PoolAndListMtFree(&frame().ports, port);
}

DL_PORT* new_port(SubDlEntry* entry, uint32_t protocol, const char* label, const char* nic,
                  const char* info) {
    auto* port = static_cast<DL_PORT*>(PoolAndListMtAlloc(&frame().ports, nullptr));
    if (port == nullptr) {
        OSALogMessage(OSA_LOG_ERROR, "DlBind: %s: no more than %u data-link ports can be bound",
                      label, DL_MAX_PORTS);
        return nullptr;
    }
    // Pool records are reused and sized for the largest data link's record, so the whole slot is
    // cleared, including the part behind the common fields.
    std::memset(port, 0, frame().maxSizeofPort);
    if (!store_texts(port, label, nic, info)) {
        PoolAndListMtFree(&frame().ports, port);
        return nullptr;
    }
    port->magic = DL_PORT_MAGIC_OPEN;
    port->subDl = entry;
    port->Protocol = protocol;
    port->ownSap = DL_SAP;
    return port;
}

// A short buffer gets a cut value and still DL_OK; fullLength tells the caller. Nic "eth0" with
// size 3 copies "eth" without a NUL and reports 5. A null buf just asks for the length.
uint32_t copy_param(const void* value, uint32_t length, void* buf, uint32_t size,
                    uint32_t* fullLength) {
    if (buf != nullptr)
        std::memcpy(buf, value, length < size ? length : size);
    if (fullLength != nullptr)
        *fullLength = length;
    return DL_OK;
}

} // namespace

bool port_is_open(const DL_PORT* port) {
    if (port == nullptr)
        return false;
    // Pool membership is tested first, so magic is not read through a pointer from elsewhere;
    // magic then rejects records that were closed.
    return PoolAndListMtGetItemID(&frame().ports, const_cast<DL_PORT*>(port)) != 0 &&
           port->magic == DL_PORT_MAGIC_OPEN;
}

} // namespace dl

extern "C" PLX_EXPORT uint32_t DlBind(uint32_t protocol, const char* label, const char* nic,
                                      const char* secondaryInfo, uint32_t entryIndex,
                                      int32_t xmtQueueSize, DL_PORT** port) {
    if (port == nullptr)
        return DL_ST_REFUSED;
    *port = nullptr;
    if (!dl::frame().started)
        return DL_ST_NO_SUBDL;
    SubDlEntry* entry = dl::serving_entry(protocol);
    if (entry == nullptr) {
        OSALogMessage(OSA_LOG_ERROR, "DlBind: Unknown protocol: %d", static_cast<int>(protocol));
        return DL_ST_NO_SUBDL;
    }
    char defaultLabel[16];
    if (label == nullptr) {
        // The longest result, "<4294967295>", takes 13 octets with its NUL and fits.
        std::snprintf(defaultLabel, sizeof defaultLabel, "<%u>", entryIndex);
        label = defaultLabel;
    }
    // Null and empty texts become the same, both for the duplicate check and in the record, so
    // later strlen and strcmp calls never meet a null.
    nic = nic != nullptr ? nic : "";
    secondaryInfo = secondaryInfo != nullptr ? secondaryInfo : "";
    if (dl::same_port_exists(protocol, nic, secondaryInfo))
        return DL_ST_PORT_EXISTS;
    DL_PORT* p = dl::new_port(entry, protocol, label, nic, secondaryInfo);
    if (p == nullptr)
        return DL_ST_NO_RESOURCES;
    // -1 selects the configured default, which may itself be -1 and is then stored as 4294967295.
    p->xmtQueueSize =
        static_cast<uint32_t>(xmtQueueSize == -1 ? dl::frame().defXmtQueue : xmtQueueSize);
    p->entryIndex = entryIndex;
    uint32_t status = entry->OpenPort(p);
    if (status != DL_OK) {
        p->magic = DL_PORT_MAGIC_CLOSED;
        dl::free_port(p);
        return status;
    }
    // The port joins the list after OpenPort has succeeded, so DlClose, which unbinds what is
    // listed, never meets a half-open one.
    PoolAndListMtAddLast(&dl::frame().ports, p);
    *port = p;
    return DL_OK;
}

extern "C" PLX_EXPORT void DlUnbind(DL_PORT* port) {
    if (!dl::port_is_open(port))
        return;
    // The data link closes the port while the record is still intact. Queued messages of the port
    // are purged before the record is freed, or they would refer to a slot that the next bind may
    // reuse.
    port->subDl->ClosePort(port);
    port->magic = DL_PORT_MAGIC_CLOSED;
    PoolAndListMtRemove(&dl::frame().ports, port);
    dl::purge_queue(port);
    dl::free_port(port);
}

extern "C" PLX_EXPORT uint32_t DlGetParam(DL_PORT* port, uint32_t param, void* buf, uint32_t size,
                                          uint32_t* fullLength) {
    if (!dl::port_is_open(port))
        return DL_ST_REFUSED;
    switch (param) {
    case DL_PARAM_NIC:
        return dl::copy_param(port->Nic, static_cast<uint32_t>(std::strlen(port->Nic) + 1), buf,
                              size, fullLength);
    case DL_PARAM_PROTOCOL:
        return dl::copy_param(&port->Protocol, 4, buf, size, fullLength);
    case DL_PARAM_OWN_ADDRESS: {
        DL_ADDRESS own{};
        own.sap = port->ownSap;
        // A length above the data link's maxMAC is reported as no address, which also bounds the
        // copy below.
        own.macLen = port->ownMacLen <= port->subDl->maxMAC ? port->ownMacLen : 0;
        std::memcpy(own.mac, port->ownMac, own.macLen);
        return dl::copy_param(&own, sizeof own, buf, size, fullLength);
    }
    case DL_PARAM_MAX_NPDU:
        return dl::copy_param(&port->maxNpduLen, 4, buf, size, fullLength);
    case DL_PARAM_HEADER_ROOM:
        return dl::copy_param(&port->headerRoom, 4, buf, size, fullLength);
    case DL_PARAM_SECONDARY_INFO:
        return dl::copy_param(port->Secondary_Info,
                              static_cast<uint32_t>(std::strlen(port->Secondary_Info) + 1), buf,
                              size, fullLength);
    default:
        return DL_ST_REFUSED;
    }
}
