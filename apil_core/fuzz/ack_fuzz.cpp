// Fuzz target of the ACK decoders of the alarm, file, range, conditional-read
// and private-transfer services. The first octet chooses the decoder and the
// room the caller gives it; the rest is the answer. A decoder reads nothing
// past the answer, writes nothing outside the caller's buffers (each of its
// exact size on the heap), and never keeps more entries than the room it
// was given.
#include <cstdlib>
#include <vector>

#include "apil_rv.h"
#include "core_state.h"
#include "private_transfer_codec.h"
#include "service_acks.h"

namespace {

void require(bool holds) {
    if (!holds)
        std::abort();
}

// A caller's array of exactly n records.
template <typename T> std::vector<T> room(uint32_t n) {
    return std::vector<T>(n);
}

void summaries(const uint8_t* in, uint32_t avail, uint32_t n) {
    auto alarms = room<PELORIX_ALARM_SUMMARY>(n);
    DWORD count = 0;
    if (ApilDecodeAlarmSummaryAck(in, avail, alarms.data(), n, &count) == APIL_RV_OK)
        require(count <= avail / 7);
    auto enrollments = room<PELORIX_ENRL_SUMMARY>(n);
    ApilDecodeEnrollmentSummaryAck(in, avail, enrollments.data(), n, &count);
}

void event_information(const uint8_t* in, uint32_t avail, uint32_t n) {
    auto events = room<PELORIX_EVENT_SUMM>(n);
    PELORIX_EVENT_INFO_ACK result{events.data(), static_cast<WORD>(n), 0, 0};
    ApilDecodeEventInformationAck(in, avail, &result);
}

void files(const uint8_t* in, uint32_t avail, uint32_t n) {
    auto data = room<uint8_t>(n);
    PELORIX_READ_FILE_RESULT stream{};
    stream.StreamData = {data.data(), n, 0};
    ApilDecodeReadFileAck(in, avail, PELORIX_ACCESS_STREAM, &stream);

    auto first = room<uint8_t>(n);
    auto records = room<PELORIX_OCTET_STRING>(n);
    for (PELORIX_OCTET_STRING& r : records)
        r = {first.data(), n, 0};
    PELORIX_READ_FILE_RESULT by_record{};
    by_record.RecordData = {0, records.data(),
                            static_cast<DWORD>(n * sizeof(PELORIX_OCTET_STRING))};
    ApilDecodeReadFileAck(in, avail, PELORIX_ACCESS_RECORD, &by_record);

    PELORIX_WRITE_FILE_RESULT written{};
    ApilDecodeWriteFileAck(in, avail, &written);
}

void range_and_conditional(const uint8_t* in, uint32_t avail, uint32_t n) {
    auto buffer = room<uint8_t>(n * 16);
    PELORIX_READ_RANGE_RAW_RESULT range{};
    range.Items = {0, n == 0 ? nullptr : buffer.data(), n * 16, 0};
    ApilDecodeReadRangeAck(in, avail, &range);

    auto values = room<uint8_t>(n * 16);
    auto items = room<PELORIX_RPM_RESULT_ITEM>(n);
    for (PELORIX_RPM_RESULT_ITEM& item : items)
        item.Value = {0, values.data(), 16, 0};
    auto lists = room<PELORIX_RPM_HOOK_RESULT_LIST>(n);
    for (PELORIX_RPM_HOOK_RESULT_LIST& list : lists)
        list = {{}, n, items.data()};
    PELORIX_RPC_RESULT result{lists.data(), n, 0};
    if (ApilDecodeReadPropCondAck(in, avail, &result) == APIL_RV_OK)
        require(result.Count <= n);
}

void private_transfer(const uint8_t* in, uint32_t avail, uint32_t n) {
    auto block = room<uint8_t>(n);
    PELORIX_PT_INFO result{0, 0, 0, n == 0 ? nullptr : block.data(), n, 0};
    ApilDecodePrivateTransfer(in, avail, &result);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 0xFFFF)
        return 0;
    const uint8_t* in = data + 1;
    const auto avail = static_cast<uint32_t>(size - 1);
    const uint32_t n = data[0] >> 4;
    ApilCore().version_major = 4;
    ApilCore().version_minor = static_cast<uint8_t>(data[0] & 8 ? 0 : 2);
    switch (data[0] & 7) {
    case 0:
        summaries(in, avail, n);
        break;
    case 1:
        event_information(in, avail, n);
        break;
    case 2:
        files(in, avail, n);
        break;
    case 3:
        range_and_conditional(in, avail, n);
        break;
    default:
        private_transfer(in, avail, n);
        break;
    }
    return 0;
}
