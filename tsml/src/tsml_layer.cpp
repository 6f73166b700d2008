// Start and end of the transaction layer, and the wake-up other threads use.
#include "tsml_layer.h"
#include "tsml_user_end.h"

#include <cinttypes>
#include <ctime>
#include <mutex>
#include <new>

#include "osa.h"
#include "tl_conn_string.h"
#include "tsm_segment.h"
#include "tsm_server.h"
#include "tsml_config.h"
#include "tsml_dcc.h"
#include "tsml_idle.h"
#include "tsml_net.h"
#include "tsml_user.h"
#include "util_pdu.h"

namespace {

// Room of the APDU head in front of an outgoing APDU.
constexpr uint32_t kApduHeadRoom = 6;
// The most connection slots the server pipe takes.
constexpr uint32_t kMostProcesses = 0x7FFFFFE;

// Guards the pipe pointer that other threads wake the worker through, so that
// a late wake-up never reaches a closed pipe.
std::mutex g_wake_lock;
// Null while no pipe may be signalled; TsmlWake then has nothing to do and reports success.
SRV_PIPE* g_wake_pipe = nullptr;

void publish_pipe(SRV_PIPE* pipe) {
    // TsmlWake holds the same lock while it signals, so once null is published no signal is still
    // under way and the pipe can be closed.
    std::lock_guard lock(g_wake_lock);
    g_wake_pipe = pipe;
}

// Fits TsmlWake to the callback type of the network layer, which has no use for its result.
void wake_for_network(void) {
    TsmlWake();
}

// The part of the start that follows the configuration: the process table,
// the server pipe and the communication-control table.
uint32_t open_pipe_and_tables(const TSML_CONFIG& config) {
    if (config.max_processes == 0 || config.max_processes > kMostProcesses) {
        OSALogMessage(OSA_LOG_ERROR,
                      "TSML: Max_Processes=%" PRIu32 " is outside 1 to %" PRIu32
                      "; the service cannot start",
                      config.max_processes, kMostProcesses);
        return TSML_STATUS_BAD_CONFIG;
    }
    try {
        // Sets the table to its full size at once, since user identifiers serve as indexes from 0
        // to max_processes - 1.
        g_tsml.users.assign(config.max_processes, nullptr);
    } catch (const std::bad_alloc&) {
        return TSML_STATUS_NO_RESOURCES;
    } catch (const std::length_error&) {
        return TSML_STATUS_NO_RESOURCES;
    }
    g_tsml.timers = nullptr;
    char* name = TlReadConnString();
    // A std::string must not be built from null; a missing name becomes an empty one, which then
    // counts as a failed pipe creation.
    g_tsml.pipe_name = name != nullptr ? name : "";
    OSAFree(name);
    g_tsml.pipe = g_tsml.pipe_name.empty()
                      ? nullptr
                      : CreateSrvPipe(g_tsml.pipe_name.c_str(), config.max_processes);
    if (g_tsml.pipe == nullptr) {
        OSALogMessage(OSA_LOG_ERROR, "TSML(Low): CreateSrvPipe failed");
        return TSML_STATUS_NO_RESOURCES;
    }
    // A slot counts as registered when the user table has an entry under the same number.
    SetSrvPipeRegisteredCheck(g_tsml.pipe,
                              [](uint32_t slot) { return TsmlGetUser(slot) != nullptr; });
    // Clears what an earlier run left behind; otherwise the main loop would end in its first
    // round.
    g_tsml.stop = false;
    g_tsml.fatal = false;
    if (!TsmlDccCreate(config.max_processes))
        return TSML_STATUS_NO_RESOURCES;
    return TSML_STATUS_OK;
}

// Undoes open_pipe_and_tables from whatever point it reached, which is why the pipe may still be
// null here.
void release_pipe_and_tables(void) {
    publish_pipe(nullptr);
    TsmlDccFree();
    if (g_tsml.pipe != nullptr)
        CloseSrvPipe(g_tsml.pipe);
    g_tsml.pipe = nullptr;
    // Swapping with an empty vector gives the memory back, which clear() need not do.
    std::vector<TSML_USER*>().swap(g_tsml.users);
}

} // namespace

uint32_t TsmlNow(void) {
    // Seconds in 32 bits last until the year 2106.
    return static_cast<uint32_t>(std::time(nullptr));
}

uint32_t TsmlInit(void) {
    TSML_CONFIG config = TsmlReadConfig();
    g_tsml.apdu_max_segs_present = config.apdu_max_segs_present;
    g_tsml.vendor_id = config.vendor_id;
    StoreSetSharedRoom(config.reassembly_octets);
    ServerSetRequesterShare(config.requester_share);
    ServerSetHostShare(config.host_share);
    if (config.pdu_pool_size == 0) {
        OSALogMessage(OSA_LOG_ERROR, "Parameter 'Pdu_Pool_Size' must be greater then zero\n");
        return TSML_STATUS_BAD_CONFIG;
    }
    // The first step with something to undo here: the returns above it leave no pool behind, while
    // a later failure must also call PDUClose.
    if (!PDUFirstInit(config.pdu_pool_size, kTsmlPduSize)) {
        OSALogMessage(OSA_LOG_ERROR,
                      "TSML: no memory for a pool of Pdu_Pool_Size=%" PRIu32
                      " PDUs; the service cannot start",
                      config.pdu_pool_size);
        return TSML_STATUS_NO_RESOURCES;
    }
    g_tsml.registrations = 0;
    g_tsml.connections_gone = 0;
    uint32_t status = open_pipe_and_tables(config);
    if (status == TSML_STATUS_OK) {
        // Must precede the network start, whose threads may ask for a wake-up at once; with no
        // pipe published it would be lost.
        publish_pipe(g_tsml.pipe);
        uint32_t room = 0;
        status = TsmlNetStart(wake_for_network, &g_tsml.timers, &room);
        // An outgoing APDU needs both rooms in front: 20 octets for the network layer would make
        // 26.
        g_tsml.header_room = room + kApduHeadRoom;
    }
    if (status != TSML_STATUS_OK) {
        release_pipe_and_tables();
        PDUClose();
        return status;
    }
    g_tsml.start_time = TsmlNow();
    TsmlIdleStart(config.register_timeout_ms);
    return TSML_STATUS_OK;
}

uint32_t TsmlClose(void) {
    // Users go first, while their ports and the pipe still exist.
    for (uint32_t id = 0; id < g_tsml.users.size(); ++id)
        TsmlCloseUser(id);
    TsmlNetStop();
    TsmlIdleStop();
    UtilCancelTimerQueue(&g_tsml.timers);
    // From here a late wake-up from another thread finds no pipe instead of one being closed.
    publish_pipe(nullptr);
    uint32_t result = 0;
    // A failure is only noted, so that the tables and the PDU pool are still released.
    if (!CloseSrvPipe(g_tsml.pipe)) {
        OSALogMessage(OSA_LOG_ERROR, "TSML(Low): CloseSrvPipe failed");
        result = TSML_STATUS_IOCTL_FAILED;
    }
    g_tsml.pipe = nullptr;
    std::vector<TSML_USER*>().swap(g_tsml.users);
    PDUClose();
    TsmlDccFree();
    return result;
}

bool TsmlWake(void) {
    std::lock_guard lock(g_wake_lock);
    return g_wake_pipe == nullptr || SignalSrvPipe(g_wake_pipe);
}

// Once the layer met a fatal error the loop has ended or ends by itself.
void TsmlRequestStop(void) {
    // Set before the wake-up, so the worker finds it when it comes round to loop_ends.
    g_tsml.stop = true;
    if (g_tsml.fatal)
        return;
    if (!TsmlWake()) {
        OSALogMessage(OSA_LOG_ERROR, "TSML(Low): SignalSrvPipe failed");
        // The worker could not be woken; the flag ends the loop whenever its next round starts.
        g_tsml.fatal = true;
    }
}
