/*
 * Sends one control request through the service link and lets the caller read the answer. Exchange
 * restores the link, puts the code and arguments into a new request in order, runs it locally or
 * on the target device, and on success passes read a RequestAnswer over the same handle. That
 * answer must not be kept, as the request ends with the call.
 */
#include "IoctlChannel.h"

namespace objscout {
namespace {

class RequestAnswer : public IoctlAnswer {
public:
    explicit RequestAnswer(PELORIX_IOREQ handle) : handle_(handle) {}
    bool Unsigned(uint32_t& value) override {
        // The library writes a DWORD, so a local takes it. value is set even when reading fails,
        // so the result has to be tested first.
        DWORD read = 0;
        const bool ok = PelorixIoGetUnsigned(handle_, &read) != FALSE;
        value = read;
        return ok;
    }
    bool Enumerated(uint32_t& value) override {
        DWORD read = 0;
        const bool ok = PelorixIoGetEnum(handle_, &read) != FALSE;
        value = read;
        return ok;
    }

private:
    PELORIX_IOREQ handle_;
};

} // namespace

PELORIX_STATUS StackIoctlChannel::Exchange(uint32_t code, std::span<const uint32_t> arguments,
                                           const Reader& read) {
    // Must come before the request is made, because link_'s Ioctl calls do not restore by
    // themselves.
    if (const PELORIX_STATUS restored = link_.Restore(); restored != PELORIX_STATUS_OK)
        return restored;
    CIoctlRequest request;
    if (request.Handle() == 0)
        return PELORIX_STATUS_OUT_OF_MEMORY;
    bool built = PelorixIoPutEnum(request.Handle(), code) != FALSE;
    // After the first failed put the remaining ones are skipped, and the incomplete request is
    // never sent.
    for (uint32_t argument : arguments)
        built = built && PelorixIoPutUnsigned(request.Handle(), argument) != FALSE;
    if (!built)
        return PELORIX_STATUS_ERROR;
    const PELORIX_STATUS status = target_ ? link_.IoctlRemoteExec(request.Handle(), *target_)
                                          : link_.IoctlExec(request.Handle());
    // read is not called on failure, so whatever the caller collects in it keeps its earlier
    // values.
    if (status == PELORIX_STATUS_OK) {
        RequestAnswer answer(request.Handle());
        read(answer);
    }
    return status;
}

} // namespace objscout
