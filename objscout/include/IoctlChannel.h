// Management requests of the browser: one exchange is a request code with
// its Unsigned arguments, answered by the IOCTL_RESULT and the values after
// it. The program runs them in the local service or, by
// ConfirmedPrivateTransfer, in a device; tests play the answers.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "ServiceLink.h"

namespace objscout {

// The values of one answer, read in order; false once a value is missing
// or of another kind.
class IoctlAnswer {
public:
    virtual ~IoctlAnswer() = default;
    virtual bool Unsigned(uint32_t& value) = 0;
    virtual bool Enumerated(uint32_t& value) = 0;
};

class IoctlChannel {
public:
    using Reader = std::function<void(IoctlAnswer&)>;
    virtual ~IoctlChannel() = default;
    // The exchange's status; on 0, read has been called with the answer.
    virtual PELORIX_STATUS Exchange(uint32_t code, std::span<const uint32_t> arguments,
                                    const Reader& read) = 0;
};

// One management request handle for the duration of one exchange.
class CIoctlRequest {
public:
    CIoctlRequest() : handle_(PelorixCreateIoctl()) {}
    ~CIoctlRequest() {
        if (handle_ != 0)
            PelorixIoReqDelete(handle_);
    }
    CIoctlRequest(const CIoctlRequest&) = delete;
    CIoctlRequest& operator=(const CIoctlRequest&) = delete;
    PELORIX_IOREQ Handle() const { return handle_; }

private:
    PELORIX_IOREQ handle_;
};

// The exchanges through the browser's link to the service: in the local
// service without a target, else in the target device. A lost link is
// restored before the request is made, since the request belongs to the
// library that makes it.
class StackIoctlChannel : public IoctlChannel {
public:
    StackIoctlChannel(ServiceLink& link, std::optional<PELORIX_ADDRESS> target)
        : link_(link), target_(target) {}
    PELORIX_STATUS Exchange(uint32_t code, std::span<const uint32_t> arguments,
                            const Reader& read) override;

private:
    ServiceLink& link_;
    std::optional<PELORIX_ADDRESS> target_;
};

} // namespace objscout
