// The rules of the IO & NL control dialog, without widgets: the ports of a
// stack with the networks each reaches and its connection state, and
// connecting or disconnecting a port. Window thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "IoctlChannel.h"
#include "plx_prompt.h"

namespace objscout {

// Answers come from the network for a remote target: a port list longer
// than this is cut.
inline constexpr uint32_t kMaxListedPorts = 255;
inline constexpr uint32_t kDefaultConnectTimeout = 60;
inline constexpr uint32_t kMaxConnectTimeout = 255;

// "OK" .. "Not found" for 0..14, else "Unknown error".
std::string IoctlResultText(uint32_t result);
// "Disconnected", "In progress", "Connected", "Permanent", else "Unknown".
std::string PortStateText(uint32_t state);

struct PortRow {
    uint32_t port;
    std::string networks; // "%u " for each network other than 0
    std::string state;
};

class CIoNlControl {
public:
    // The connect time-out the user chooses, 0..255 s; false on Cancel.
    using TimeoutQuestion = std::function<bool(uint32_t& seconds)>;

    CIoNlControl(IoctlChannel& channel, plxprompt::MessageBox& box)
        : channel_(channel), box_(box) {}

    // The port list and each port's networks.
    void Open();
    // Reads each row's state; a tick that arrives while one runs is skipped.
    void Tick();
    // The question, the time-out, then the connect request; nothing without
    // a port.
    void Connect(std::optional<uint32_t> port, const TimeoutQuestion& timeout);
    void Disconnect(std::optional<uint32_t> port);

    const std::vector<PortRow>& Rows() const { return rows_; }
    const std::string& StatusText() const { return status_; }

private:
    // Status and result of one exchange; read sees the values after the
    // result.
    struct Outcome {
        PELORIX_STATUS status;
        uint32_t result;
    };
    Outcome Run(uint32_t code, std::span<const uint32_t> arguments,
                const IoctlChannel::Reader& read);
    // Shows "<name> failed:\r\n<text>"; caption "Error", stop icon.
    void Fail(const char* name, const std::string& text);
    // The box for a failed exchange (status) or a refusing result; true when
    // the outcome was a success.
    bool Check(const char* name, const Outcome& outcome, bool showStatus);
    std::string Networks(uint32_t port);
    bool Confirm(const std::string& text);

    IoctlChannel& channel_;
    plxprompt::MessageBox& box_;
    std::vector<PortRow> rows_;
    std::string status_;
    bool ticking_ = false;
};

} // namespace objscout
