/*
 * Lists network ports, shows their connection state and connects or disconnects them through ioctl
 * requests. Each request passes through Run, which gives back two things: the status of the
 * exchange and the result code in the answer. Check judges both in that order and shows failures
 * in a message box, while Tick puts its failures in the row instead. Open fills the rows that Tick
 * then keeps up to date.
 */
#include "IoNlControl.h"

#include <array>

#include "BacGeneral.h"
#include "ErrorMeaning.h"

namespace objscout {
namespace {

// Indexed by the result code, so the order is fixed: 8 gives "Busy", and 15, one past the end,
// gives "Unknown error" in IoctlResultText.
constexpr std::array<const char*, 15> kResultTexts = {"OK",
                                                      "No permission",
                                                      "Invalid num arg",
                                                      "Invalid app id",
                                                      "Invalid port id",
                                                      "Invalid port type",
                                                      "Invalid param",
                                                      "Not supported",
                                                      "Busy",
                                                      "Already exists",
                                                      "Out of memory",
                                                      "Too many ports",
                                                      "No PDU",
                                                      "Too big",
                                                      "Not found"};
constexpr std::array<const char*, 4> kStateTexts = {"Disconnected", "In progress", "Connected",
                                                    "Permanent"};
constexpr uint32_t kNoNetwork = 0;

// Reads a count, then at most limit Unsigned values, stopping at the first
// that cannot be read.
std::vector<uint32_t> CountedValues(IoctlAnswer& answer, uint32_t limit) {
    uint32_t count = 0;
    std::vector<uint32_t> values;
    if (!answer.Unsigned(count))
        return values;
    // The count comes from the answer and is not relied on alone: a count of 5 with three readable
    // values gives three.
    for (uint32_t i = 0, value = 0; i < count && i < limit && answer.Unsigned(value); ++i)
        values.push_back(value);
    return values;
}

// The status text, then what it means on a line of its own.
std::string FailureText(PELORIX_STATUS status) {
    std::string text = CBacGeneral::GetStatusString(status);
    if (const std::string meaning = ErrorMeaning(status, nullptr); !meaning.empty())
        text += "\r\n" + meaning;
    return text;
}

} // namespace

std::string IoctlResultText(uint32_t result) {
    return result < kResultTexts.size() ? kResultTexts[result] : "Unknown error";
}

std::string PortStateText(uint32_t state) {
    return state < kStateTexts.size() ? kStateTexts[state] : "Unknown";
}

CIoNlControl::Outcome CIoNlControl::Run(uint32_t code, std::span<const uint32_t> arguments,
                                        const IoctlChannel::Reader& read) {
    Outcome outcome{PELORIX_STATUS_OK, IOCTL_OK};
    // The result code comes first in the answer, and the reader may go on to the data only when it
    // is IOCTL_OK. Requests that expect no data pass a null reader. The lambdas write to locals of
    // their callers, so Exchange has to run them before it returns.
    outcome.status = channel_.Exchange(code, arguments, [&](IoctlAnswer& answer) {
        if (!answer.Enumerated(outcome.result))
            outcome.status = PELORIX_STATUS_ILLEGAL_RESPONSE;
        else if (outcome.result == IOCTL_OK && read)
            read(answer);
    });
    return outcome;
}

void CIoNlControl::Fail(const char* name, const std::string& text) {
    box_.Ask(std::string(name) + " failed:\r\n" + text, "Error", plxprompt::Buttons::Ok,
             plxprompt::Icon::Stop);
}

bool CIoNlControl::Check(const char* name, const Outcome& outcome, bool showStatus) {
    if (outcome.status != PELORIX_STATUS_OK) {
        // showStatus silences failures of the exchange only; a result code that reports a refusal
        // is shown regardless.
        if (showStatus)
            Fail(name, FailureText(outcome.status));
        return false;
    }
    if (outcome.result != IOCTL_OK) {
        Fail(name, IoctlResultText(outcome.result));
        return false;
    }
    return true;
}

std::string CIoNlControl::Networks(uint32_t port) {
    std::vector<uint32_t> networks;
    const uint32_t arguments[] = {port};
    const Outcome outcome = Run(PORT_TO_NETS, arguments, [&](IoctlAnswer& answer) {
        networks = CountedValues(answer, UINT16_MAX);
    });
    std::string text;
    if (!Check("PORT_TO_NETS", outcome, true))
        return text;
    // Networks 0, 5 and 12 give "5 12 ": zero entries are left out and each number is followed by
    // a blank.
    for (uint32_t network : networks)
        if (network != kNoNetwork)
            text += std::to_string(network) + " ";
    return text;
}

void CIoNlControl::Open() {
    // Rows go first, so a failed port list leaves none behind from an earlier call.
    rows_.clear();
    std::vector<uint32_t> ports;
    const Outcome outcome = Run(PORT_LIST_GET, {}, [&](IoctlAnswer& answer) {
        ports = CountedValues(answer, kMaxListedPorts);
    });
    if (!Check("PORT_LIST_GET", outcome, true))
        return;
    status_ = std::to_string(ports.size()) + " port(s) reported";
    // Each port costs one more request. If that one fails, a box is shown and the port is still
    // listed, with no networks.
    for (uint32_t port : ports)
        rows_.push_back({port, Networks(port), {}});
}

void CIoNlControl::Tick() {
    // A Tick that arrives while another is still in its loop returns at once, so requests do not
    // nest.
    if (ticking_)
        return;
    ticking_ = true;
    for (PortRow& row : rows_) {
        uint32_t state = 0;
        const uint32_t arguments[] = {row.port};
        // The state starts at 0, the index of "Disconnected", so the flag is needed to tell a
        // state that was read from one that was not.
        bool read = false;
        const Outcome outcome = Run(NL_PORT_STATE_GET, arguments,
                                    [&](IoctlAnswer& answer) { read = answer.Enumerated(state); });
        const bool ok = outcome.status == PELORIX_STATUS_OK && outcome.result == IOCTL_OK && read;
        row.state = ok ? PortStateText(state) : "Error";
    }
    ticking_ = false;
}

// No and Cancel count alike: only Yes lets the action go on.
bool CIoNlControl::Confirm(const std::string& text) {
    return box_.Ask(text, "Confirmation", plxprompt::Buttons::YesNoCancel,
                    plxprompt::Icon::Question) == plxprompt::Answer::Yes;
}

void CIoNlControl::Connect(std::optional<uint32_t> port, const TimeoutQuestion& timeout) {
    if (!port || !Confirm("Do you want to connect port " + std::to_string(*port) + "?"))
        return;
    uint32_t seconds = kDefaultConnectTimeout;
    // The question gets the default and may change it; false gives the connection up. The cap
    // below applies to whatever value comes back.
    if (!timeout(seconds))
        return;
    const uint32_t arguments[] = {*port, std::min(seconds, kMaxConnectTimeout)};
    Check("NL_PORT_CONNECT", Run(NL_PORT_CONNECT, arguments, nullptr), false);
}

void CIoNlControl::Disconnect(std::optional<uint32_t> port) {
    if (!port || !Confirm("Do you want to disconnect port " + std::to_string(*port) + "?"))
        return;
    const uint32_t arguments[] = {*port};
    Check("NL_PORT_DISCONNECT", Run(NL_PORT_DISCONNECT, arguments, nullptr), false);
}

} // namespace objscout
