/*
 * Receives each call from the host and passes it to the handler for its operation code. XdiMain
 * checks the call and the code, looks the handler up in a table built at compile time and returns
 * the handler's result unchanged. Refused codes are logged through the shared client, if there is
 * one.
 */
#include <array>

#include "BacGeneral.h"
#include "operations.h"
#include "shared_client.h"

namespace xdi {

namespace {

using Handler = int (*)(XDI_CALL*);

constexpr uint32_t kLastOperation = 17;
constexpr int kUnknownOperation = 1;
constexpr int kEmptyOperation = 2;

// Indexed by operation code; empty slots answer 2.
constexpr std::array<Handler, kLastOperation + 1> kOperations = [] {
    // The braces set every slot to null, so a code that is not assigned below reaches the
    // empty-slot answer in XdiMain.
    std::array<Handler, kLastOperation + 1> table{};
    table[XDI_OP_COLD_START] = ColdStart;
    table[XDI_OP_WARM_START] = WarmStart;
    table[XDI_OP_PARSE] = SingleAddressParser;
    table[XDI_OP_READ] = SingleRead;
    table[XDI_OP_WRITE] = SingleWrite;
    table[XDI_OP_END] = EndXdi;
    table[XDI_OP_INFO] = GetXdiInfo;
    table[XDI_OP_BROWSE] = BrowseAdress17;
    return table;
}();

constexpr uint32_t kInfoValue82 = 82;
constexpr uint32_t kInfoValue16 = 16;
constexpr uint32_t kInfoValue2 = 2;
constexpr uint32_t kInfoValue36 = 36;
constexpr char kTitle[] = "BACnet Client";
constexpr char kBanner[] = "+--------------------------------+\n"
                           "|  Pelorix BACnet client driver  |\n"
                           "|  xdidriver for the host        |\n"
                           "+--------------------------------+";

} // namespace

void DriverLogErr(const char* text) {
    CBacGeneral* client = HoldClient();
    if (client == nullptr)
        return;
    // The client is held for the length of the call and must be dropped afterwards; without a
    // client the text is lost.
    client->LogErr(text);
    DropClient(client);
}

int XdiMain(XDI_CALL* call) {
    if (call == nullptr)
        return kUnknownOperation;
    // This has to come before the lookup, because the array's operator[] does not check its index.
    if (call->operation > kLastOperation) {
        DriverLogErr("XdiwnBac: Exited XdiMain() #1");
        return kUnknownOperation;
    }
    const Handler handler = kOperations[call->operation];
    if (handler == nullptr) {
        DriverLogErr("XdiwnBac: Exited XdiMain() #2");
        return kEmptyOperation;
    }
    return handler(call);
}

// Having a handler that does nothing makes a warm start succeed with 0, where an empty slot would
// answer 2.
int WarmStart(XDI_CALL*) {
    return 0;
}

int GetXdiInfo(XDI_CALL* call) {
    LogDebugInfo("BACnet: Info, XDIDRIVER, GetXdiInfo enter");
    auto* info = static_cast<XDI_INFO*>(call->data);
    if (info == nullptr)
        return 0;
    info->value82 = kInfoValue82;
    // The title and banner have static storage, so pointers to them stay valid after the call.
    info->title = kTitle;
    info->banner = kBanner;
    info->value16 = kInfoValue16;
    info->value2 = kInfoValue2;
    info->value36 = kInfoValue36;
    return 0;
}

} // namespace xdi
