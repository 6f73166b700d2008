// The access filter reading what other devices send: every cut of a request
// block is handled without reading beyond it, and only a block of this
// stack's vendor and service number with a whole request code reaches the
// application's filter. The server transaction named here does not exist, so
// whatever the filter answers goes nowhere.
#include <atomic>

#include "ioctl_session.h"

namespace {

using namespace ioctltest;

std::atomic<int> g_calls{0};
std::atomic<int> g_arguments{0};
std::atomic<DWORD> g_code{0};

DWORD deny(const PELORIX_ADDRESS*, DWORD code, PELORIX_IOREQ request) {
    g_code = code;
    g_calls.fetch_add(1);
    DWORD argument = 0;
    if (PelorixIoGetUnsigned(request, &argument) && argument == 5)
        g_arguments.fetch_add(1);
    return PELORIX_IOCTL_DENY;
}

class AccessFilter : public LocalService {
protected:
    // What ApIoctlIndication answers for the octets; the filter calls counted.
    uint32_t indicate(const std::vector<uint8_t>& octets) {
        TL_BUFFER request;
        EXPECT_TRUE(TlBufferAlloc(static_cast<uint32_t>(octets.size()), &request));
        std::copy(octets.begin(), octets.end(), request.data);
        request.length = static_cast<uint32_t>(octets.size());
        TSM_INFO info{};
        info.peer_addr.mac_len = 6;
        uint32_t taken = ApIoctlIndication(kNoTransaction, &request, &info);
        TlBufferFree(&request);
        return taken;
    }

    static constexpr uint32_t kNoTransaction = 0xFFFF;
};

// Vendor 1004, service 0xFFFFFFFF, opening tag 2, code 11, Unsigned 5, closing
// tag 2.
const std::vector<uint8_t> kBlock = {0x0A, 0x03, 0xEC, 0x1C, 0xFF, 0xFF, 0xFF,
                                     0xFF, 0x2E, 0x91, 0x0B, 0x21, 0x05, 0x2F};
constexpr size_t kHead = 8;
constexpr size_t kThroughCode = 11;

TEST_F(AccessFilter, EveryCutOfABlockIsHandled) {
    ASSERT_EQ(PelorixSetIoctlAccessFilter(deny), PELORIX_STATUS_OK);
    g_calls = 0;
    for (size_t n = 0; n <= kBlock.size(); ++n) {
        std::vector<uint8_t> cut(kBlock.begin(), kBlock.begin() + static_cast<ptrdiff_t>(n));
        EXPECT_EQ(indicate(cut), n <= kHead ? 1u : 0u) << n;
    }
    // Every cut through the whole code reaches the filter; those that end
    // after the argument's value show it.
    EXPECT_EQ(g_calls.load(), static_cast<int>(kBlock.size() - kThroughCode + 1));
    EXPECT_EQ(g_arguments.load(), 2);
    EXPECT_EQ(g_code.load(), 11u);
}

TEST_F(AccessFilter, OtherTransfersAreLeftToTheApplication) {
    ASSERT_EQ(PelorixSetIoctlAccessFilter(deny), PELORIX_STATUS_OK);
    g_calls = 0;
    std::vector<uint8_t> other_vendor = kBlock;
    other_vendor[2] = 0xED;
    std::vector<uint8_t> other_service = kBlock;
    other_service[7] = 0xFE;
    EXPECT_EQ(indicate(other_vendor), 1u);
    EXPECT_EQ(indicate(other_service), 1u);
    EXPECT_EQ(g_calls.load(), 0);

    // Without a filter every transfer is the application's.
    ASSERT_EQ(PelorixSetIoctlAccessFilter(nullptr), PELORIX_STATUS_OK);
    EXPECT_EQ(indicate(kBlock), 1u);
    EXPECT_EQ(g_calls.load(), 0);
}

} // namespace
