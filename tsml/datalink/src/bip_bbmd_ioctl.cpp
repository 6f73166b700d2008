// The management requests on a BBMD's tables, executed on the distribution
// thread while the worker waits: read and replace the BDT, send it to peers
// as a Write-BDT, and read the FDT.
#include <arpa/inet.h>
#include <cstring>

#include "bip_bbmd.h"
#include "bvll.h"
#include "dl_ioctl_result.h"

namespace bip {
namespace {

// Each request goes from run_request to one handler, which checks argc, reads its arguments, works
// on the port's table and then writes the answer. The handler's return value becomes
// request->result, while request->written tells whether the answer was fully encoded; a handler
// that stops early leaves written untouched. Tables pass through stack buffers as packed 10-octet
// entries, bounded by kMaxNpdu. The rules for a table's content are kept by parse_bdt and
// replace_bdt, not here.
constexpr uint32_t kMaxEntries = kMaxNpdu / kBdtEntrySize;

// Result 0, the count, and the 10-octet entries.
bool write_entries(IO_WRITER* answer, const uint8_t* entries, uint32_t count) {
    if (!dl::put_result(answer, dl::kIoctlOk) ||
        !IoPutAnyInteger(answer, sizeof count, &count, IO_TAG_UNSIGNED, FALSE))
        return false;
    for (uint32_t i = 0; i < count; ++i)
        if (!IoPutOctetStr(answer, kBdtEntrySize, entries + i * kBdtEntrySize))
            return false;
    return true;
}

// The result is kIoctlOk even when encoding failed: only written tells of that, and for a set or a
// send the work is already done by then.
uint32_t finish(MgmtRequest* request, bool written) {
    request->written = written;
    return dl::kIoctlOk;
}

// count Octet Strings of `size` octets each into `out`.
bool read_strings(IO_READER* reader, uint32_t count, uint32_t size, uint8_t* out) {
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t length = 0;
        const uint8_t* octets = nullptr;
        // The length must match exactly, since out is packed in steps of size and the caller has
        // sized it for count such strings.
        if (!IoGetOctetStr(reader, &length, &octets) || length != size)
            return false;
        std::memcpy(out + i * size, octets, size);
    }
    return true;
}

uint32_t bdt_get(BbmdPort* port, MgmtRequest* request) {
    if (request->argc != 0)
        return dl::kIoctlInvalidNumArg;
    uint8_t table[kMaxNpdu];
    const uint32_t size = put_table(port, table, sizeof table);
    // An empty BDT still gives the own entry's 10 octets, so 0 can only mean that the table does
    // not fit.
    if (size == 0)
        return dl::kIoctlTooBig;
    return finish(request, write_entries(request->answer, table, size / kBdtEntrySize));
}

uint32_t bdt_set(BbmdPort* port, MgmtRequest* request) {
    if (request->argc == 0)
        return dl::kIoctlInvalidNumArg;
    // argc is the number of entries here. The bound has to come before read_strings, because
    // entries holds just kMaxEntries of them.
    if (request->argc > kMaxEntries)
        return dl::kIoctlInvalidParam;
    uint8_t entries[kMaxEntries * kBdtEntrySize];
    if (!read_strings(request->request, request->argc, kBdtEntrySize, entries))
        return dl::kIoctlInvalidParam;
    NewBdt table;
    switch (parse_bdt(port->bip, entries, request->argc, &table)) {
    case BdtCheck::kInvalid:
        return dl::kIoctlInvalidParam;
    case BdtCheck::kNoMemory:
        return dl::kIoctlOutOfMemory;
    case BdtCheck::kOk:
        break;
    }
    // replace_bdt takes over table.entries in both cases: the port keeps them on success and they
    // are freed on failure, so nothing is freed here.
    if (!replace_bdt(port, &table))
        return dl::kIoctlInvalidParam;
    return finish(request, dl::put_result(request->answer, dl::kIoctlOk));
}

// The Write-BDT's payload: the entries given, else the port's own table.
uint32_t bdt_send_payload(BbmdPort* port, MgmtRequest* request, uint8_t* at, uint32_t* size) {
    // With no argument or only a destination, the port's own table is sent. From two arguments on
    // they are the destination, a count and that many entries.
    if (request->argc < 2) {
        *size = put_table(port, at, kMaxNpdu);
        return *size == 0 ? dl::kIoctlTooBig : dl::kIoctlOk;
    }
    uint32_t count = 0;
    if (!IoGetAnyInteger(request->request, sizeof count, &count, IO_TAG_UNSIGNED, FALSE))
        return dl::kIoctlInvalidParam;
    // Three entries need argc 5. A count so large that count + 2 wraps gives 0 or 1, which cannot
    // equal an argc of at least 2.
    if (request->argc != count + 2)
        return dl::kIoctlInvalidNumArg;
    if (count > kMaxEntries)
        return dl::kIoctlTooBig;
    *size = count * kBdtEntrySize;
    return read_strings(request->request, count, kBdtEntrySize, at) ? dl::kIoctlOk
                                                                    : dl::kIoctlInvalidParam;
}

uint32_t bdt_send(BbmdPort* port, MgmtRequest* request) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    if (request->argc > 0) {
        uint8_t address[bvll::kAddressSize];
        // The destination comes first in the request, so it must be read before bdt_send_payload
        // goes on to the count.
        if (!read_strings(request->request, 1, sizeof address, address))
            return dl::kIoctlInvalidParam;
        bvll::get_address(address, &to.sin_addr.s_addr, &to.sin_port);
    }
    uint8_t frame[bvll::kHeaderSize + kMaxNpdu];
    uint32_t size = 0;
    const uint32_t result = bdt_send_payload(port, request, frame + bvll::kHeaderSize, &size);
    if (result != dl::kIoctlOk)
        return result;
    size += bvll::kHeaderSize;
    // The header carries the total length, which is known only once the payload stands behind the
    // space left for it.
    bvll::put_header(frame, bvll::kWriteBdt, static_cast<uint16_t>(size));
    if (request->argc > 0)
        send_datagram(port->bip, frame, size, to);
    else
        for (uint32_t i = 0; i < port->bdtCount; ++i) {
            // Without a destination each peer gets the frame at its own address, not at its
            // forwarding address, which may be a subnet broadcast.
            to.sin_addr.s_addr = port->bdt[i].ip;
            to.sin_port = port->bdt[i].udp;
            send_datagram(port->bip, frame, size, to);
        }
    return finish(request, dl::put_result(request->answer, dl::kIoctlOk));
}

uint32_t fdt_get(BbmdPort* port, MgmtRequest* request) {
    if (request->argc != 0)
        return dl::kIoctlInvalidNumArg;
    uint8_t table[kMaxNpdu];
    uint32_t size = 0;
    // Size 0 is a valid answer here, an empty FDT, so the failure needs its own return value,
    // unlike with put_table.
    if (!put_fdt(port, table, sizeof table, &size))
        return dl::kIoctlTooBig;
    return finish(request, write_entries(request->answer, table, size / kFdtEntrySize));
}

} // namespace

void run_request(BbmdPort* port, uint32_t kind, MgmtRequest* request) {
    switch (kind) {
    case kBdtGet:
        request->result = bdt_get(port, request);
        break;
    case kBdtSet:
        request->result = bdt_set(port, request);
        break;
    case kBdtSend:
        request->result = bdt_send(port, request);
        break;
    case kFdtGet:
        // The null check must stay ahead of fdt_get, because put_fdt walks the queue without
        // checking that there is one.
        request->result = port->fdt != nullptr ? fdt_get(port, request) : dl::kIoctlNotFound;
        break;
    default:
        request->result = dl::kIoctlNotSupported;
    }
}

} // namespace bip
