// The seam between pcnode's rules and the server library: start the device
// with its identity, stop it. All calls run on the window thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace pcnode {

struct StartRequest {
    uint32_t instance = 0;
    std::string name;
    uint32_t vendorId = 0;
    std::string vendorName;
    // Where the driver's INT file is looked for.
    std::filesystem::path folder;
};

// How a start ended; anything but Started leaves the device stopped.
enum class StartOutcome {
    Started,
    // The service took another server application's device on its port
    // first: a port serves one server application only.
    Refused,
    Failed,
};

class ServerStack {
public:
    virtual ~ServerStack() = default;
    virtual StartOutcome Start(const StartRequest& request) = 0;
    virtual void Stop() = 0;
};

// The server library: the device from the built-in template, the INT file's
// APDU settings, the identity stored, then I-Am to the global broadcast. A
// failed start is said on standard error with the library's status.
class LibraryServer : public ServerStack {
public:
    StartOutcome Start(const StartRequest& request) override;
    void Stop() override;
};

} // namespace pcnode
