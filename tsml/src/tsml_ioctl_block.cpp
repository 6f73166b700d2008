// The management request block: its form is checked whole before a value is
// taken from it, the answer grows in a pipe buffer behind the room for the
// message head, and the answer message replaces the request.
#include <cstring>

#include "osa.h"
#include "tsml_dispatch.h"
#include "tsml_ioctl.h"
#include "tsml_layer.h"
#include "tsml_net.h"

namespace {

// Answers one management request on the protocol worker. TsmlIoctlRequest checks the form of the
// block, runs its code, and puts the answer in the request's place, so the block must stay
// readable until make_reply frees it. Mistakes in the code or its arguments are answered as a
// result value inside a normal block; a malformed block or a lack of memory gives a message with
// one octet instead. The answer grows through answer_write, which the value encoders reach through
// the writer in IOCTL_ANSWER.
constexpr uint32_t kGrowthStep = 2048;
constexpr uint8_t kNoAnswerMemory = 3;

BOOLEAN answer_write(IO_WRITER* writer, const uint8_t* octets, uint32_t count) {
    // The cast needs the writer to stay at the very start of IOCTL_ANSWER.
    auto* a = reinterpret_cast<IOCTL_ANSWER*>(writer);
    // After one failed write all later ones fail too, so an answer never goes on with a gap in it.
    if (a->failed)
        return FALSE;
    uint32_t used = OSAGetDataSize(a->buf);
    if (uint64_t{used} + count > OSAGetAllocSize(a->buf)) {
        // Rounds up to the next multiple of the step that is above the need: 2040 used + 20 new =
        // 2060 gives 4096, and an exact 2048 gives 4096 as well. The sum is taken in 64 bits so
        // that it cannot wrap before the UINT32_MAX test.
        uint64_t room = (uint64_t{used} + count) / kGrowthStep * kGrowthStep + kGrowthStep;
        void* bigger = room <= UINT32_MAX ? OSAAllocPipeBuf(static_cast<uint32_t>(room)) : nullptr;
        if (bigger == nullptr) {
            OSALogLimited(OSA_LOG_WARNING, "TSML(Low): AllocPipeBuf returns INVALID_BUFFER");
            a->failed = true;
            return FALSE;
        }
        // The copy includes the room for the message head, so offsets in the buffer stay the same.
        std::memcpy(bigger, a->buf, used);
        OSAFreePipeBuf(a->buf);
        a->buf = bigger;
    }
    std::memcpy(static_cast<uint8_t*>(a->buf) + used, octets, count);
    OSASetDataSize(a->buf, used + count);
    return TRUE;
}

bool is_context(uint16_t tag) {
    return (tag & IO_TAG_CONTEXT) != 0;
}

bool skip_content(IO_READER* r, uint32_t length) {
    // Must come before the subtraction: avail is unsigned and would wrap to a huge rest.
    if (length > r->avail)
        return false;
    r->next += length;
    r->avail -= length;
    return true;
}

// Moves the reader past the vendor identifier and the service number (not
// checked) and the opening tag 2; false with the reject reason otherwise.
bool enter_parameters(IO_READER* r, uint8_t* reject) {
    for (uint16_t context = 0; context < 2; ++context) {
        // Reads on a copy, so a tag that does not match leaves the reader where it was for the
        // test of the opening tag. If tag 0 is absent, tag 1 is not tried either.
        IO_READER at = *r;
        uint16_t tag;
        uint32_t length;
        if (!IoGetTag(&at, &tag, &length) || tag != IO_CONTEXT_TAG(context))
            break;
        if (!skip_content(&at, length)) {
            *reject = PLX_REJECT_INVALID_TAG;
            return false;
        }
        *r = at;
    }
    uint16_t tag;
    uint32_t length;
    if (r->avail == 0) {
        *reject = PLX_REJECT_MISSING_REQUIRED_PARAMETER;
        return false;
    }
    if (!IoGetTag(r, &tag, &length) || tag != IO_OPENING_TAG(2)) {
        *reject = PLX_REJECT_INVALID_PARAMETER_DATA_TYPE;
        return false;
    }
    return true;
}

// Counts the application-tagged values up to the closing tag 2, each within
// the block.
bool count_values(IO_READER r, uint32_t* count, uint8_t* reject) {
    *count = 0;
    for (;;) {
        uint16_t tag;
        uint32_t length;
        if (!IoGetTag(&r, &tag, &length)) {
            *reject = PLX_REJECT_INVALID_TAG;
            return false;
        }
        if (tag == IO_CLOSING_TAG(2))
            return true;
        // Only application-tagged values count as arguments, so a context tag before the closing
        // tag rejects the whole block.
        if (is_context(tag)) {
            *reject = PLX_REJECT_INVALID_PARAMETER_DATA_TYPE;
            return false;
        }
        if (!skip_content(&r, length)) {
            *reject = PLX_REJECT_INVALID_TAG;
            return false;
        }
        *count += 1;
    }
}

bool put_unsigned(IO_WRITER* w, uint16_t tag, uint32_t value) {
    return IoPutAnyInteger(w, sizeof value, &value, tag, FALSE);
}

bool put_result(IO_WRITER* w, uint32_t result) {
    return IoPutAnyInteger(w, sizeof result, &result, IO_TAG_ENUMERATED, FALSE);
}

// Runs the code of the first value with the others as its arguments.
uint16_t execute_code(IO_READER* values, uint32_t count, IO_WRITER* w) {
    // Status 0 here means that the answer was written, not that the request succeeded; the
    // requester finds the error in the result value.
    if (count == 0)
        return put_result(w, IOCTL_INVALID_NUM_ARG) ? 0 : TSML_STATUS_NO_RESOURCES;
    uint32_t code;
    if (!IoGetAnyInteger(values, sizeof code, &code, IO_TAG_ENUMERATED, FALSE))
        return put_result(w, IOCTL_INVALID_PARAM) ? 0 : TSML_STATUS_NO_RESOURCES;
    if (code >= IOCTL_FIRST_UNKNOWN)
        return put_result(w, IOCTL_NOT_SUPPORTED) ? 0 : TSML_STATUS_NO_RESOURCES;
    // The code itself has been read, so count - 1 values are left. The two handlers take the
    // writer and the count in opposite order.
    if (code > TSML_IOCTL_LAST)
        return static_cast<uint16_t>(TsmlNetIoctl(code, values, w, count - 1));
    return TsmlIoctlTsml(code, values, count - 1, w);
}

// The answer message in place of the request: the head, then the block, or
// one octet that tells why there is no block.
void make_reply(SRV_PIPE_EVENT* e, IOCTL_ANSWER* answer, uint16_t status, uint8_t reject) {
    if (status == TSML_STATUS_OK) {
        // The request can go only now, because the values were read straight from it. The event
        // then owns the answer buffer.
        OSAFreePipeBuf(e->msg);
        e->msg = answer->buf;
    } else {
        OSAFreePipeBuf(answer->buf);
        // The reject reason is meaningful only for TSML_STATUS_INVALID; a status such as
        // TSML_STATUS_IOCTL_FAILED sends 0.
        uint8_t detail = status == TSML_STATUS_INVALID        ? reject
                         : status == TSML_STATUS_NO_RESOURCES ? kNoAnswerMemory
                                                              : 0;
        if (!TsmlAnswerRoom(&e->msg, TSML_MSG_HEADER_SIZE + 1))
            return;
        static_cast<uint8_t*>(e->msg)[TSML_MSG_HEADER_SIZE] = detail;
        OSASetDataSize(e->msg, TSML_MSG_HEADER_SIZE + 1);
    }
    TSML_MSG_HEADER head{};
    head.code = HIGH_REQ_IOCTL;
    head.status = status;
    // Taken from the final size, so the head is written last; the one-octet form gives a data_len
    // of 1.
    head.data_len = OSAGetDataSize(e->msg) - TSML_MSG_HEADER_SIZE;
    std::memcpy(e->msg, &head, sizeof head);
}

} // namespace

bool IoctlAnswerInit(IOCTL_ANSWER* answer) {
    answer->writer.write = answer_write;
    answer->failed = false;
    answer->buf = OSAAllocPipeBuf(kGrowthStep);
    if (answer->buf == nullptr)
        return false;
    // Counts the head as already used, so the first write lands behind it.
    OSASetDataSize(answer->buf, TSML_MSG_HEADER_SIZE);
    return true;
}

uint32_t IoctlAnswerLength(const IOCTL_ANSWER* answer) {
    return OSAGetDataSize(answer->buf) - TSML_MSG_HEADER_SIZE;
}

uint16_t TsmlIoctlExecute(const uint8_t* block, uint32_t length, IOCTL_ANSWER* answer,
                          uint8_t* reject) {
    IO_READER values{block, length};
    uint32_t count;
    // count_values gets its own copy of the reader, so values still stands on the request code
    // afterwards.
    if (!enter_parameters(&values, reject) || !count_values(values, &count, reject))
        return TSML_STATUS_INVALID;
    IO_WRITER* w = &answer->writer;
    if (!put_unsigned(w, IO_CONTEXT_TAG(0), g_tsml.vendor_id) ||
        !put_unsigned(w, IO_CONTEXT_TAG(1), TSML_IOCTL_SERVICE_NUMBER) ||
        !IoPutTag(w, IO_OPENING_TAG(2), 0))
        return TSML_STATUS_NO_RESOURCES;
    // Any status but OK leaves the block without its closing tag; make_reply then throws the
    // buffer away.
    uint16_t status = execute_code(&values, count, w);
    if (status != TSML_STATUS_OK)
        return status;
    return IoPutTag(w, IO_CLOSING_TAG(2), 0) ? TSML_STATUS_OK : TSML_STATUS_NO_RESOURCES;
}

bool TsmlIoctlRequest(SRV_PIPE_EVENT* event) {
    const auto* block = static_cast<const uint8_t*>(event->msg) + TSML_MSG_HEADER_SIZE;
    // The message must hold at least the head, since the difference is unsigned.
    uint32_t length = OSAGetDataSize(event->msg) - TSML_MSG_HEADER_SIZE;
    IOCTL_ANSWER answer;
    uint8_t reject = 0;
    // Stays in force when no answer buffer could be had, and make_reply turns it into
    // kNoAnswerMemory.
    uint16_t status = TSML_STATUS_NO_RESOURCES;
    if (IoctlAnswerInit(&answer))
        status = TsmlIoctlExecute(block, length, &answer, &reject);
    else
        answer.buf = nullptr;
    make_reply(event, &answer, status, reject);
    return true;
}
