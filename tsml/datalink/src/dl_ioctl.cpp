// Management requests for one port: the port description, answered here, and
// the codes of the data links' ranges, passed to the data link that serves
// them.
#include <cstring>

#include "dl_internal.h"
#include "dl_ioctl_result.h"

namespace dl {
namespace {

constexpr uint32_t kPortDescription = 66;

bool in_ranges(const SubDlEntry* entry, uint32_t code) {
    if (entry->ioctlRanges == nullptr || entry->Ioctl == nullptr)
        return false;
    for (const DL_IOCTL_RANGE* r = entry->ioctlRanges; r->first != 0; ++r)
        if (code >= r->first && code <= r->last)
            return true;
    return false;
}

bool put_text(IO_WRITER* answer, const char* text) {
    return IoPutAsciiStr(answer, static_cast<uint32_t>(std::strlen(text)), text) != FALSE;
}

bool describe_port(DL_PORT* port, IO_WRITER* answer, uint32_t argc) {
    if (argc != 0)
        return put_result(answer, kIoctlInvalidNumArg);
    return put_result(answer, kIoctlOk) &&
           IoPutAnyInteger(answer, sizeof port->Protocol, &port->Protocol, IO_TAG_ENUMERATED,
                           FALSE) &&
           put_text(answer, port->Nic) && put_text(answer, port->Secondary_Info) &&
           put_text(answer, port->Label);
}

// Another data link serving the code means the port is of the wrong kind.
uint32_t refusal_for(uint32_t code) {
    for (const SubDlEntry* e = frame().first; e != nullptr; e = e->next)
        if (in_ranges(e, code))
            return kIoctlInvalidPortType;
    return kIoctlNotSupported;
}

} // namespace
} // namespace dl

extern "C" PLX_EXPORT uint32_t DlIoctl(DL_PORT* port, uint32_t code, IO_READER* request,
                                       IO_WRITER* answer, uint32_t argc) {
    if (!dl::port_is_open(port) || answer == nullptr)
        return DL_ST_REFUSED;
    if (code == dl::kPortDescription)
        return dl::describe_port(port, answer, argc) ? DL_OK : DL_ST_NO_RESOURCES;
    if (dl::in_ranges(port->subDl, code))
        return port->subDl->Ioctl(port, code, request, answer, argc);
    return dl::put_result(answer, dl::refusal_for(code)) ? DL_OK : DL_ST_NO_RESOURCES;
}
