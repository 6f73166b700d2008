// A point-to-point port: its opening and closing with the comm port and four
// threads, and what the machines do through it (frames, the trigger, the
// modem, the receive-message slot, events to the network layer).
#include "ptp_port.h"

#include <chrono>
#include <cstring>
#include <vector>

#include "comm_port.h"
#include "dl_frame.h"
#include "dl_status.h"
#include "util_config.h"

namespace ptp {
namespace {

// Bounds each wait for room, so a closing port is noticed promptly.
constexpr uint32_t kRoomWaitMs = 100;
// Limits how long stop_thread waits for room in a machine's full queue before it goes on to wait
// for the thread itself.
constexpr uint32_t kStopPostMs = 1000;

} // namespace

// The count is cut to 32 bits and wraps after about 49.7 days. Callers must therefore compare
// times only by unsigned subtraction, which stays right across the wrap: 5 - 0xFFFFFFFB gives 10.
uint32_t Port::now() {
    using namespace std::chrono;
    return static_cast<uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The outgoing password: at most kPasswordMax characters. A longer one is
// refused (never cut), and the port does not open; the text is never logged.
bool Port::read_password() {
    // The first call passes no buffer and only asks for the size, so an overlong password is
    // noticed before any text is read.
    uint32_t size = 0;
    const uint32_t entry = dlPort_->entryIndex;
    if (!CfgReadPortString(entry, CFG_PORT_PTP_PASSWORD, nullptr, &size, "")) {
        OSALogMessage(OSA_LOG_ERROR, "Cannot read PTP password");
        // A failed read is no refusal: the port goes on opening with the password left as it was.
        return true;
    }
    // The size includes the terminating null, so a password of exactly kPasswordMax characters
    // still passes.
    if (size > kPasswordMax + 1) {
        OSALogMessage(OSA_LOG_ERROR,
                      "PTP: the Ptp_Password of port %s is longer than %u characters; the port "
                      "is not opened",
                      dlPort_->Label, kPasswordMax);
        return false;
    }
    char text[kPasswordMax + 1] = {};
    size = sizeof text;
    if (!CfgReadPortString(entry, CFG_PORT_PTP_PASSWORD, text, &size, ""))
        OSALogMessage(OSA_LOG_ERROR, "Cannot read PTP password");
    else
        password.assign(text, strnlen(text, kPasswordMax));
    return true;
}

// Runs on the connection thread before its machine takes a first step, so the list is complete
// before that machine can look at it. A missing or empty setting adds nothing.
void Port::read_in_passwords() {
    uint32_t size = 0;
    const uint32_t entry = dlPort_->entryIndex;
    if (!CfgReadPortMultiString(entry, CFG_PORT_PTP_IN_PASSWORDS, nullptr, &size, "") || size == 0)
        return;
    // The extra zero octet ends the last string inside the vector even if the stored value lacks
    // its terminator.
    std::vector<char> list(size + 1, '\0');
    if (!CfgReadPortMultiString(entry, CFG_PORT_PTP_IN_PASSWORDS, list.data(), &size, ""))
        return;
    // The strings lie one after another, each ended by a null, and an empty one ends the list.
    // With "ab", "cde" and the end mark, the position goes 0, 3, 7 and stops there.
    for (size_t at = 0; at < size && list[at] != '\0';) {
        inPasswords.emplace_back(list.data() + at);
        at += inPasswords.back().size() + 1;
    }
}

bool Port::open() {
    if (!read_password())
        return false;
    comm_ = CommCreatePort(dlPort_->Nic, dlPort_->Secondary_Info);
    if (comm_ == nullptr)
        return false;
    // The receive thread begins by filling buffer 0, so that one is taken before the thread
    // exists; buffer 1 stays free for the first swap in complete_frame.
    buffers_[0].free = false;
    if (!start_threads()) {
        // close() skips every thread whose handle is invalid, so it also clears up after a start
        // that failed halfway.
        close();
        return false;
    }
    dlPort_->maxNpduLen = kMaxData;
    dlPort_->headerRoom = 0;
    return true;
}

void Port::conn_thread(void* arg) {
    auto* port = static_cast<Port*>(arg);
    port->read_in_passwords();
    ConnMachine machine(*port);
    while (machine.step()) {
    }
}

void Port::xmit_thread(void* arg) {
    auto* port = static_cast<Port*>(arg);
    XmitMachine machine(*port);
    while (machine.step()) {
    }
    // Heartbeats call hold_message, so this thread too can have filled the receive-message slot.
    port->drop_message();
}

void Port::recv_thread(void* arg) {
    auto* port = static_cast<Port*>(arg);
    RecvMachine machine(*port);
    while (machine.step()) {
    }
    port->drop_message();
}

void Port::receive_thread(void* arg) {
    static_cast<Port*>(arg)->receive_loop();
}

// Each thread is created only if the one before it was. A failure leaves all later handles
// invalid, so testing the last handle answers for all four.
bool Port::start_threads() {
    connThread_ = OSACreateThread(conn_thread, this);
    if (connThread_ != OSA_INVALID_HANDLE)
        xmitThread_ = OSACreateThread(xmit_thread, this);
    if (xmitThread_ != OSA_INVALID_HANDLE)
        recvThread_ = OSACreateThread(recv_thread, this);
    if (recvThread_ != OSA_INVALID_HANDLE)
        receiveThread_ = OSACreateThread(receive_thread, this);
    return receiveThread_ != OSA_INVALID_HANDLE;
}

// Ends one machine's thread: posts its end event, waits for it to finish, then releases the
// handle. Marking the handle invalid makes a second call do nothing.
void Port::stop_thread(OSA_HANDLE& thread, Machine m, uint32_t event) {
    if (thread == OSA_INVALID_HANDLE)
        return;
    // The queue may be full for a moment; the event is what ends the thread.
    queue(m).push(event, kStopPostMs);
    if (OSAWaitForThread(thread, kThreadStopMs) != OSA_WAIT_OK)
        OSALogMessage(OSA_LOG_ERROR, "PTP: a machine of port %s did not end", dlPort_->Label);
    OSATerminateThread(thread);
    thread = OSA_INVALID_HANDLE;
}

// Every wait of the port ends promptly once it closes: the comm port is
// cancelled first, so a dial in progress returns, and every thread ends on
// its own event.
void Port::close() {
    // Set before anything is waited for: a machine caught in post_dl's retry loop leaves it only
    // on this flag, and could not reach its end event otherwise.
    closing_ = true;
    {
        // The flag is atomic but is still set under the lock. Otherwise the receive thread could
        // test it in complete_frame, find it false, and go to sleep just after the notification.
        std::lock_guard lock(bufferLock_);
        stopReceive_ = true;
    }
    bufferFreed_.notify_all();
    if (comm_ != nullptr)
        CommCancel(comm_);
    // This thread has no queue and ends on stopReceive_. It goes first because it feeds the
    // machines' queues.
    if (receiveThread_ != OSA_INVALID_HANDLE) {
        if (OSAWaitForThread(receiveThread_, kThreadStopMs) != OSA_WAIT_OK)
            OSALogMessage(OSA_LOG_ERROR, "PTP: the receive thread of port %s did not end",
                          dlPort_->Label);
        OSATerminateThread(receiveThread_);
        receiveThread_ = OSA_INVALID_HANDLE;
    }
    stop_thread(recvThread_, Machine::kReception, kEvRxEnd);
    stop_thread(xmitThread_, Machine::kTransmission, kEvTxEnd);
    stop_thread(connThread_, Machine::kConnection, kEvConnEnd);
    // send() may have queued a message after the transmission machine emptied the queue for the
    // last time.
    complete_queued(DL_ST_ABANDONED);
    drop_message();
    CommClosePort(comm_);
    comm_ = nullptr;
}

// State test and queueing share one lock, so no message slips in after set_state has left
// kConnected. A refused message is neither queued nor freed here and stays with the caller.
uint32_t Port::send(DL_MSG* msg) {
    std::lock_guard lock(stateLock_);
    if (state_ != ConnState::kConnected)
        return DL_ST_NOT_REGISTERED;
    txQueue_.put(msg, entry_);
    return DL_OK;
}

// Must follow each frame event, once the machine no longer reads frame(). Until then lastDone_
// cannot move on, because complete_frame waits for this buffer before it swaps.
void Port::release_frame() {
    {
        std::lock_guard lock(bufferLock_);
        buffers_[lastDone_].free = true;
    }
    bufferFreed_.notify_one();
}

bool Port::wait_event(Machine m, uint32_t ms, uint32_t* event) {
    return queue(m).pop(ms, event);
}

// Does not wait for room, so machines that post to each other cannot block one another; an event
// for a full queue is logged and lost.
void Port::post(Machine m, uint32_t event) {
    if (!queue(m).push(event))
        OSALogMessage(OSA_LOG_ERROR, "PTP: event %u of port %s lost: queue full", event,
                      dlPort_->Label);
}

// Tries at least once and repeats until the event is accepted or the port closes, so only a
// closing port drops it.
void Port::post_dl(uint32_t code, uint32_t value) {
    while (!entry_->PostEvent(dlPort_, code, value) && !closing_)
        DlWaitMessageFreed(kRoomWaitMs);
}

bool Port::send_frame(uint8_t type, const uint8_t* data, uint16_t length) {
    uint32_t sent = 0;
    const bool ok = ptp::send_frame(comm_, type, length, data, &sent, now());
    // Stored after a failure too: the transmission machine counts its heartbeat interval from
    // here.
    lastTx = sent;
    if (!ok)
        post(Machine::kConnection, kEvLineError);
    return ok;
}

bool Port::send_trigger() {
    return ptp::send_trigger(comm_);
}

bool Port::dial() {
    return CommDialOut(comm_, kDialOutLimitMs) != FALSE;
}

void Port::hang_up() {
    CommHangUp(comm_);
}

// Going to kDisconnected also turns trigger mode on, under the lock the receive loop reads it
// with. Other states leave the mode alone; set_trigger_mode switches it off.
void Port::set_state(ConnState state) {
    std::lock_guard lock(stateLock_);
    state_ = state;
    if (state == ConnState::kDisconnected)
        triggerMode_ = true;
}

void Port::set_trigger_mode(bool on) {
    std::lock_guard lock(stateLock_);
    triggerMode_ = on;
}

// Allocates only when the slot is empty, so repeated calls are harmless. The result decides
// whether the machines tell the peer XON or XOFF.
bool Port::hold_message() {
    std::lock_guard lock(messageLock_);
    if (held_ == nullptr)
        held_ = entry_->AllocMsg(entry_, 0);
    return held_ != nullptr;
}

// Needs a held message, so hold_message must have returned true just before. The result tells
// whether a message is held for the next frame, not what became of this one.
bool Port::deliver(const uint8_t* data, uint16_t length) {
    std::lock_guard lock(messageLock_);
    DL_MSG* msg = held_;
    held_ = nullptr;
    if (msg->ops->DataSpace(msg) < length) {
        msg->ops->Free(msg, 0);
    } else {
        std::memcpy(msg->ops->DataPtr(msg), data, length);
        msg->ops->SetDataSize(msg, length);
        msg->port = dlPort_;
        msg->peerSap = DL_SAP;
        msg->ops->Indicate(msg);
    }
    held_ = entry_->AllocMsg(entry_, 0);
    return held_ != nullptr;
}

// Clearing the slot under the lock lets both machine threads and close() call this without freeing
// a message twice.
void Port::drop_message() {
    std::lock_guard lock(messageLock_);
    if (held_ != nullptr)
        held_->ops->Free(held_, 0);
    held_ = nullptr;
}

void Port::complete_queued(uint32_t status) {
    for (DL_MSG* msg = txQueue_.take(entry_); msg != nullptr; msg = txQueue_.take(entry_))
        complete(msg, status);
}

} // namespace ptp
