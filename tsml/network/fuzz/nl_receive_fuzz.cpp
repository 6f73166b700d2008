// Fuzz target of the network layer's receive path, from the data-link frame's
// receive queue up to the APDU receiver: a router with three ports on the
// sink variant of the loopback data link, applications on two of them. The
// input is a series of frames, each received at one port; whatever the
// router sends goes into the sink. Every delivered APDU comes with a port and
// its PDU, and once the layer is closed every PDU is back in the pool, which
// lives as long as the process.
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "nl_api.h"
#include "osa.h"
#include "plx_fuzz_store.h"
#include "plx_string_writer.h"
#include "plxtools.h"

namespace {

constexpr uint32_t kPorts = 3;
constexpr uint32_t kPduCount = 64;
constexpr uint32_t kPduSize = 1600;
constexpr uint32_t kMaxFrames = 16;

void require(bool holds) {
    if (!holds)
        std::abort();
}

std::string dword(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "dword:%08x", v);
    return text;
}

// Port N (1 to 3) of network 10 N, MAC N on the loopback sink.
std::string store_text() {
    const std::string params = std::string("[") + plxtest::kParametersKey;
    std::string s = params + "\\Dl]\n\"Auto_Load_subDLs\"=" + plxtest::hex7({LOOPDL_SINK_LIBRARY}) +
                    "\n\n" + params + "\\Nl\\Port_Table]\n\"Num_Entries\"=" + dword(kPorts) +
                    "\n\n";
    for (uint32_t n = 1; n <= kPorts; ++n) {
        const std::string id = std::to_string(n);
        s += params + "\\Nl\\Port_Table\\Entry" + std::to_string(n - 1) +
             "]\n\"Port\"=" + dword(n) + "\n\"Dnet\"=" + dword(10 * n) +
             "\n\"Type\"=dword:00000000\n\"Protocol\"=dword:000000c8\n\"Nic\"=\"fuzz" + id +
             "\"\n\"Secondary_Info\"=\"/MAC:" + id + "\"\n\n";
    }
    return s;
}

void wake() {}

// The sink's entry that receives a frame (link header included) at the port
// of a MAC, from the copy of the library the data-link frame loaded.
using ReceiveFunc = bool (*)(uint8_t mac, const uint8_t* frame, uint32_t size);
struct Sink {
    Sink() : module(dlopen(LOOPDL_SINK_LIBRARY, RTLD_NOW | RTLD_NOLOAD)) {
        require(module != nullptr);
        receive = reinterpret_cast<ReceiveFunc>(dlsym(module, "LoopDlReceive"));
        require(receive != nullptr);
    }
    ~Sink() { dlclose(module); }
    void* module;
    ReceiveFunc receive;
};

void receive(const NL_DATA_UNIT* unit, void*) {
    require(unit->port != nullptr && unit->pdu != PDU_NO_HANDLE);
    require(PDUGetDataSize(unit->pdu) >= 0 && NlGetPortId(unit->port) > 0);
    PDUDereference(unit->pdu);
}

// A management request of the network layer's codes (64 and up) with `argc`
// values; the answer starts with its result.
void manage(uint32_t code, uint32_t argc, const uint8_t* values, uint32_t length) {
    IO_READER request{values, length};
    plxtest::StringWriter answer;
    if (NlIoctl(code, &request, &answer.base, argc) == 0)
        require(!answer.octets.empty());
}

} // namespace

// Each step: an octet whose low bits choose the port (MAC 1 to 3), whose bit
// 2 makes it a broadcast and whose bit 3 makes it a management request
// instead of a frame; then the sender's MAC (for a request: its code above
// 64, with the octet's high bits as the count of values), a length and that
// many octets of NPDU or request values.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFF)
        return 0;
    plxfuzz::use_private_store(store_text());
    static const bool pool_ready = OSAInit() && PDUFirstInit(kPduCount, kPduSize);
    require(pool_ready);
    NlSetApduReceiver(receive, nullptr);
    UTIL_TIMER_QUEUE timers = nullptr;
    uint32_t room = 0;
    require(NlInit(wake, &timers, -1, &room) == 0);
    for (uint32_t id = 1; id <= 2; ++id) {
        NL_PORT* port = nullptr;
        NADDRESS own{};
        uint32_t max_apdu = 0;
        require(NlOpenPort(id, &port, &own, &max_apdu, &room) == 0);
    }
    NlProcess();
    Sink sink;
    size_t at = 0;
    for (uint32_t n = 0; n < kMaxFrames && at + 3 <= size; ++n) {
        const uint8_t kind = data[at];
        const uint8_t mac = static_cast<uint8_t>(1 + kind % kPorts);
        uint8_t frame[2 + 255] = {static_cast<uint8_t>(kind & 4 ? 0 : mac), data[at + 1]};
        const size_t length = std::min<size_t>(data[at + 2], size - at - 3);
        std::memcpy(frame + 2, data + at + 3, length);
        at += 3 + length;
        if (kind & 8)
            manage(64u + frame[1], kind >> 4, frame + 2, static_cast<uint32_t>(length));
        else
            require(sink.receive(mac, frame, static_cast<uint32_t>(2 + length)));
        NlProcess();
        UtilProceedTimerQueue(&timers);
    }
    NlClose();
    UtilCancelTimerQueue(&timers);
    require(PDUGetFreeCount() == PDUGetCount());
    return 0;
}
