// PassFromHigh: every message of a library is checked against the length its
// code needs before any field of it is read, then handled.
#include "tsml_dispatch.h"

#include <cinttypes>
#include <cstring>

#include "osa.h"
#include "tsml_dcc.h"
#include "tsml_ioctl.h"
#include "tsml_layer.h"
#include "tsml_register.h"
#include "tsml_requests.h"
#include "tsml_user_end.h"

namespace {

// How a request's length is checked.
enum class Form {
    Fixed,  // at least its size (a longer one is taken)
    Header, // TSML_MSG_HEADER: exactly 68 plus its data length
};

// Names which of the user's transaction counts bounds the message's TSM index; None means the
// message carries no index to check.
enum class Table { None, Client, Server };

struct Rule {
    uint16_t code;
    Form form;
    uint32_t min_size;
    Table table;
};

// A code without a row here is refused by PassFromHigh. Registration has no row because it is
// handled before the lookup. The 0x0809 request ends before the value field, hence its offsetof,
// and the management request needs at least 4 data octets after its head.
constexpr Rule kRules[] = {
    {HIGH_REQ_SET_APDU_PROPERTIES, Form::Fixed, TSML_APDU_PROPERTIES_MSG_SIZE, Table::None},
    {HIGH_REQ_SET_PROCESS_ID, Form::Fixed, sizeof(TSML_U32_MSG), Table::None},
    {HIGH_REQ_RESET_PROCESS_ID, Form::Fixed, sizeof(TSML_U32_MSG), Table::None},
    {HIGH_REQ_NEW_PROCESS_ID, Form::Fixed, sizeof(TSML_SHORT_MSG), Table::None},
    {HIGH_REQ_SET_DCC_VALUE, Form::Fixed, sizeof(TSML_U16_MSG), Table::None},
    {HIGH_REQ_GET_DCC_VALUE, Form::Fixed, sizeof(TSML_SHORT_MSG), Table::None},
    {HIGH_REQ_IOCTL, Form::Header, TSML_MSG_HEADER_SIZE + 4, Table::None},
    {HIGH_REQ_SET_DCC_VALUE_GTW, Form::Fixed, sizeof(TSML_DCC_GTW_MSG), Table::None},
    {HIGH_REQ_GET_DCC_VALUE_GTW, Form::Fixed, offsetof(TSML_DCC_GTW_MSG, value), Table::None},
    {HIGH_REQ_ABORT_CLI, Form::Header, TSML_MSG_HEADER_SIZE, Table::Client},
    {HIGH_REQ_CONF_SERV, Form::Header, TSML_MSG_HEADER_SIZE, Table::Client},
    {HIGH_REQ_UNCONF_SERV, Form::Header, TSML_MSG_HEADER_SIZE, Table::Client},
    {HIGH_REQ_SRV_RELEASE, Form::Fixed, TSML_TSM_MSG_SIZE, Table::Server},
    {HIGH_REQ_UNCONF_RELEASE, Form::Fixed, TSML_TSM_MSG_SIZE, Table::Server},
    {HIGH_REQ_CONF_SERV_RESPONSE, Form::Header, TSML_MSG_HEADER_SIZE, Table::Server},
    {HIGH_REQ_ERROR, Form::Header, TSML_MSG_HEADER_SIZE, Table::Server},
    {HIGH_REQ_REJECT, Form::Header, TSML_MSG_HEADER_SIZE, Table::Server},
    {HIGH_REQ_ABORT_SRV, Form::Header, TSML_MSG_HEADER_SIZE, Table::Server},
};

const Rule* find_rule(uint16_t code) {
    for (const Rule& r : kRules)
        if (r.code == code)
            return &r;
    return nullptr;
}

// Returns false so that a caller can log and refuse in one statement; false makes the connection
// close.
bool length_error() {
    OSALogLimited(OSA_LOG_ERROR, "TSML(Low): IPC error: Invalid data length");
    return false;
}

// Copies the message out, because the buffer need not be aligned for T and may be reused for the
// answer. It reads sizeof(T) octets, so the length must have been checked first.
template <typename T> T read_msg(const void* msg) {
    T value;
    std::memcpy(&value, msg, sizeof value);
    return value;
}

// The minimum comes first: it guarantees that the head can be read and that the subtraction below
// cannot wrap. With a head of 68 octets, a message of 72 must state a data length of exactly 4.
bool length_ok(const Rule& r, const void* msg, uint32_t len) {
    if (len < r.min_size)
        return false;
    if (r.form != Form::Header)
        return true;
    uint32_t data_len = read_msg<TSML_MSG_HEADER>(msg).data_len;
    return data_len == len - TSML_MSG_HEADER_SIZE;
}

// The index is read through TSML_TSM_MSG for both forms, so messages with a full head must keep it
// at the same offset. Valid indexes run from 0 to the count less one, and a user with no
// transactions of that kind has none.
bool tsm_index_ok(const Rule& r, const TSML_USER* user, const void* msg) {
    if (r.table == Table::None)
        return true;
    uint32_t index = read_msg<TSML_TSM_MSG>(msg).tsm_index;
    uint32_t count = r.table == Table::Client ? user->num_client_tsms : user->num_server_tsms;
    if (index < count)
        return true;
    OSALogLimited(OSA_LOG_ERROR, "TSML(Low): TSM index = %" PRIu32 " out of range", index);
    return false;
}

// The ReqACK of the fixed-size requests: code, status and size octets in all
// (the fields after the status written by the handler).
bool ack(SRV_PIPE_EVENT* e, uint16_t status, uint32_t size) {
    // Failing to get room still returns true: TsmlAnswerRoom has set the fatal flag, and the
    // message itself was not at fault.
    if (!TsmlAnswerRoom(&e->msg, size))
        return true;
    // The code field is not written, so the answer carries the code of the request that was in the
    // buffer.
    static_cast<TSML_SHORT_MSG*>(e->msg)->status = status;
    OSASetDataSize(e->msg, size);
    return true;
}

// The value is written before ack is called. Room for the full size is already made here, so ack
// does not replace the buffer again.
bool ack_u16(SRV_PIPE_EVENT* e, uint16_t status, uint16_t value) {
    if (!TsmlAnswerRoom(&e->msg, sizeof(TSML_U16_MSG)))
        return true;
    static_cast<TSML_U16_MSG*>(e->msg)->value = value;
    return ack(e, status, sizeof(TSML_U16_MSG));
}

// The request may be just a TSML_SHORT_MSG, so room for the larger answer is made before the new
// identifier is written.
bool new_process_id(SRV_PIPE_EVENT* e, TSML_USER* user) {
    uint32_t pid;
    uint16_t status = TsmlNewProcessId(user, &pid);
    if (!TsmlAnswerRoom(&e->msg, sizeof(TSML_U32_MSG)))
        return true;
    static_cast<TSML_U32_MSG*>(e->msg)->value = pid;
    return ack(e, status, sizeof(TSML_U32_MSG));
}

// Each setter reads its input from the buffer before ack overwrites it with the status. The
// getters answer with a value, the setters with the status alone.
bool dcc_request(SRV_PIPE_EVENT* e, TSML_USER* user, uint16_t code) {
    uint16_t value = 0;
    uint16_t status;
    switch (code) {
    case HIGH_REQ_SET_DCC_VALUE:
        return ack(e, TsmlDccSetPortValue(user, read_msg<TSML_U16_MSG>(e->msg).value),
                   sizeof(TSML_SHORT_MSG));
    case HIGH_REQ_GET_DCC_VALUE:
        status = TsmlDccGetPortValue(user, &value);
        return ack_u16(e, status, value);
    case HIGH_REQ_SET_DCC_VALUE_GTW: {
        auto req = read_msg<TSML_DCC_GTW_MSG>(e->msg);
        return ack(e, TsmlDccSetDeviceValue(user, &req.device, req.value), sizeof(TSML_SHORT_MSG));
    }
    default: {
        // Reading a whole TSML_DCC_GTW_MSG here could run past the end of the message, so the
        // address alone is copied.
        NADDRESS device; // 0x0809 ends after the address
        std::memcpy(&device,
                    static_cast<const uint8_t*>(e->msg) + offsetof(TSML_DCC_GTW_MSG, device),
                    sizeof device);
        status = TsmlDccGetDeviceValue(user, &device, &value);
        return ack_u16(e, status, value);
    }
    }
}

// TsmRequest gets the address of the buffer pointer and can replace the buffer, so ack must take
// e->msg afresh afterwards. The answer has the same size for each of these codes, whatever the
// request's length.
bool tsm_request(SRV_PIPE_EVENT* e, TSML_USER* user, uint16_t code) {
    uint16_t status = TsmRequest(user, code, &e->msg);
    return ack(e, status, TSML_TSM_MSG_SIZE);
}

bool handle(SRV_PIPE_EVENT* e, TSML_USER* user, uint16_t code) {
    switch (code) {
    case HIGH_REQ_SET_APDU_PROPERTIES: {
        auto req = read_msg<TSML_APDU_PROPERTIES_MSG>(e->msg);
        return ack(e, TsmlSetApduProperties(user, &req.props), sizeof(TSML_SHORT_MSG));
    }
    case HIGH_REQ_SET_PROCESS_ID:
        return ack(e, TsmlSetProcessId(user, read_msg<TSML_U32_MSG>(e->msg).value),
                   sizeof(TSML_SHORT_MSG));
    case HIGH_REQ_RESET_PROCESS_ID:
        return ack(e, TsmlResetProcessId(user, read_msg<TSML_U32_MSG>(e->msg).value),
                   sizeof(TSML_SHORT_MSG));
    case HIGH_REQ_NEW_PROCESS_ID:
        return new_process_id(e, user);
    case HIGH_REQ_IOCTL:
        return TsmlIoctlRequest(e);
    case HIGH_REQ_SET_DCC_VALUE:
    case HIGH_REQ_GET_DCC_VALUE:
    case HIGH_REQ_SET_DCC_VALUE_GTW:
    case HIGH_REQ_GET_DCC_VALUE_GTW:
        return dcc_request(e, user, code);
    // The codes left over are those whose rule names a client or server table. A new code with
    // Table::None needs its own case, or it would end up in the transaction layer.
    default:
        return tsm_request(e, user, code);
    }
}

// A register request on a connection that already has a user is refused with
// status 4; the registration in force stays as it is.
bool register_request(SRV_PIPE_EVENT* e, TSML_USER* existing) {
    auto req = read_msg<TSML_REGISTER_MSG>(e->msg);
    // Zeroed so that fields no one sets go out as 0. The user ID starts as UINT32_MAX, which a
    // refusal before TsmlRegister leaves in place.
    TSML_REGISTER_ACK_MSG answer{};
    answer.code = HIGH_REQ_REGISTER;
    answer.data.version_major = TSML_LIBRARY_VERSION_MAJOR;
    answer.data.version_minor = TSML_LIBRARY_VERSION_MINOR;
    answer.data.user_id = UINT32_MAX;
    // A user is created only when the slot has none, so the cleanup below can never free the
    // existing one.
    TSML_USER* user = existing == nullptr ? TsmlUserCreate(e->slot) : nullptr;
    if (existing != nullptr)
        answer.status = TSML_STATUS_INVALID;
    else if (user == nullptr)
        answer.status = TSML_STATUS_NO_RESOURCES;
    else
        answer.status = TsmlRegister(user, &req.data, &answer.data);
    // The user is installed only after TsmlRegister has accepted it; one that was refused is freed
    // and not counted.
    if (answer.status == TSML_STATUS_OK) {
        TsmlInstallUser(user);
        g_tsml.registrations += 1;
    } else {
        TsmlUserFree(user);
    }
    if (!TsmlAnswerRoom(&e->msg, sizeof answer))
        return true;
    std::memcpy(e->msg, &answer, sizeof answer);
    OSASetDataSize(e->msg, sizeof answer);
    return true;
}

} // namespace

// Compares with the allocated size, not the data size, so a short request in a roomy buffer is
// reused. Callers must fetch the message pointer again afterwards, since the old buffer may be
// gone. The data size stays that of the old content until the caller sets it.
bool TsmlAnswerRoom(void** msg, uint32_t size) {
    if (OSAGetAllocSize(*msg) >= size)
        return true;
    void* bigger = OSAAllocPipeBuf(size);
    if (bigger == nullptr) {
        g_tsml.fatal = true;
        return false;
    }
    // The old content fits because its buffer was smaller than size; it is freed only after the
    // copy.
    std::memcpy(bigger, *msg, OSAGetDataSize(*msg));
    OSASetDataSize(bigger, OSAGetDataSize(*msg));
    OSAFreePipeBuf(*msg);
    *msg = bigger;
    return true;
}

bool PassFromHigh(SRV_PIPE_EVENT* event) {
    const void* msg = event->msg;
    uint32_t len = OSAGetDataSize(event->msg);
    // Below this size not even the code can be read.
    if (len < sizeof(TSML_SHORT_MSG))
        return length_error();
    uint16_t code = read_msg<TSML_SHORT_MSG>(msg).code;
    TSML_USER* user = TsmlGetUser(event->slot);
    // Registration is the one request taken without a user, so it comes before the check for one.
    if (code == HIGH_REQ_REGISTER)
        return len >= TSML_REGISTER_MSG_SIZE ? register_request(event, user) : length_error();
    if (user == nullptr) {
        OSALogLimited(OSA_LOG_ERROR, "TSML: PassFromHigh: Unexpected user slot state");
        return false;
    }
    const Rule* rule = find_rule(code);
    if (rule == nullptr) {
        OSALogLimited(OSA_LOG_ERROR, "TSML(Low): Invalid High Request = %u",
                      static_cast<unsigned>(code));
        return false;
    }
    if (!length_ok(*rule, msg, len))
        return length_error();
    // The index check must follow the length check, which guarantees the index field is there; the
    // handler runs only when both passed.
    return tsm_index_ok(*rule, user, msg) && handle(event, user, code);
}
