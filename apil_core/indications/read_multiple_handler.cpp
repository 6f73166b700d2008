// ReadPropertyMultiple for local devices: after the application's hook,
// every property is read by a ReadProperty the device sends itself, so that
// the hooks, callbacks and checks of ReadProperty apply; the data mutex is
// never held while such a read is on its way.
#include <algorithm>
#include <cstring>
#include <vector>

#include "answer_reader.h"
#include "apil_codec.h"
#include "handler_steps.h"
#include "object_database.h"
#include "request_writer.h"
#include "self_requests.h"
#include "server_handlers.h"

namespace {

constexpr uint32_t kAll = 8, kOptional = 80, kRequired = 105;
constexpr uint32_t kErrorRoom = 12; // two Enumerated values of up to 5 octets and more

struct Reference {
    uint32_t property;
    int32_t index;
};

using ReadAccess = ApilAccessSpecification<Reference>;

// [0] property, [1] index of a property reference.
bool read_reference(IO_READER& r, Reference& ref) {
    return ApilReadContextUnsigned(r, 0, &ref.property) && ApilReadOptionalIndex(r, 1, &ref.index);
}

// The hook's record: the specifications, then every reference.
uint32_t offer_read(uint32_t tsm, TSM_INFO* info, const std::vector<ReadAccess>& specs,
                    TL_BUFFER* b) {
    if (ApilConfHook(info->service_choice) == nullptr)
        return kApilGoOn;
    size_t refs = 0;
    for (const ReadAccess& s : specs)
        refs += s.items.size();
    const auto lists_size = static_cast<uint32_t>(specs.size() * sizeof(PELORIX_RPM_HOOK_LIST));
    const auto extra = lists_size + static_cast<uint32_t>(refs * sizeof(PELORIX_PROP_REFERENCE));
    auto fill = [&](PELORIX_RPM_HOOK_INFO& record, uint8_t* storage, TL_BUFFER*) {
        auto* lists = reinterpret_cast<PELORIX_RPM_HOOK_LIST*>(storage);
        auto* items = reinterpret_cast<PELORIX_PROP_REFERENCE*>(storage + lists_size);
        for (size_t i = 0; i < specs.size(); ++i) {
            const auto count = static_cast<DWORD>(specs[i].items.size());
            lists[i] = PELORIX_RPM_HOOK_LIST{specs[i].object, count, items};
            for (const Reference& ref : specs[i].items)
                *items++ = PELORIX_PROP_REFERENCE{ref.property, ref.index};
        }
        record.List = lists;
        return kApilGoOn;
    };
    const PELORIX_RPM_HOOK_INFO params{static_cast<DWORD>(specs.size()), nullptr};
    return ApilOfferedWith(tsm, info, params, b, extra, fill);
}

// The object of a specification as the database has it: the object's error
// when it is missing, else the properties each reference stands for.
struct Lookup {
    uint8_t code = 0;
    std::vector<std::vector<uint32_t>> properties;
};

std::vector<uint32_t> expand(ApilObjectRecord* object, const Reference& ref) {
    if (ref.property != kAll && ref.property != kOptional && ref.property != kRequired)
        return {ref.property};
    std::vector<uint32_t> ids(64);
    uint32_t count = 0;
    if (ApilListProperties(object, ref.property, ids.data(), 64, &count) != APIL_RV_OK)
        return {};
    if (count > ids.size()) {
        ids.resize(count);
        ApilListProperties(object, ref.property, ids.data(), count, &count);
    }
    ids.resize(count);
    return ids;
}

uint32_t look_up(const TSM_INFO& info, const ReadAccess& s, Lookup& out, TL_BUFFER* b) {
    ApilDataLock lock(static_cast<int32_t>(ApilCore().object_db_timeout));
    ApilDeviceRecord* device = nullptr;
    if (const uint32_t answer = ApilAddressedDevice(lock, &info, b, &device); answer != kApilGoOn)
        return answer;
    ApilObjectRecord* object = nullptr;
    out.code = ApilFindRequestedObject(device, s.object, &object);
    if (object != nullptr)
        for (const Reference& ref : s.items)
            out.properties.push_back(expand(object, ref));
    return kApilGoOn;
}

// The answer as it grows; an error is kept as its encoded class and code.
struct Answer {
    explicit Answer(ApilWriter writer) : w(writer) {}

    ApilWriter w;
    bool room = true;
    uint32_t values = 0;
    uint32_t failures = 0;
    std::vector<uint8_t> last_error;
    bool timed_out = false;

    void put(bool ok) { room = room && ok; }
    void error(const uint8_t* octets, uint32_t length) {
        ++failures;
        last_error.assign(octets, octets + length);
        put(ApilPutOpening(w, 5) && ApilPutOctets(w, octets, length) && ApilPutClosing(w, 5));
    }
    void error(uint8_t cls, uint8_t code) {
        const uint8_t pair[4] = {0x91, cls, 0x91, code};
        error(pair, sizeof pair);
    }
};

// The value between [3] of a ReadProperty answer that names the property it
// was asked for.
bool answered_value(const PELORIX_READ_INFO& read, const TL_BUFFER& a, const uint8_t** value,
                    uint32_t* length) {
    uint8_t head[20];
    ApilWriter h = ApilMakeWriter(head, sizeof head);
    ApilPutContextObjectId(h, 0, read.ObjectID);
    ApilPutContextUnsigned(h, 1, read.PropID);
    ApilPutOptionalIndex(h, 2, read.Index);
    if (a.length < h.length + 2 || std::memcmp(a.data, head, h.length) != 0 ||
        a.data[h.length] != 0x3E || a.data[a.length - 1] != 0x3F)
        return false;
    *value = a.data + h.length + 1;
    *length = a.length - h.length - 2;
    return true;
}

// One property read by the device itself, its value or error appended.
void read_one(const TSM_INFO& info, const PELORIX_READ_INFO& read, Answer& out) {
    TL_BUFFER a{};
    const APIL_RV rv = ApilAskItself(info, PLX_CONF_READ_PROPERTY, &read, &a);
    const uint8_t* value = nullptr;
    uint32_t length = 0;
    PELORIX_ERROR_TYPE error{};
    uint32_t used = 0;
    if (rv == APIL_RV_OK && answered_value(read, a, &value, &length)) {
        ++out.values;
        out.put(ApilPutOpening(out.w, 4) && ApilPutOctets(out.w, value, length) &&
                ApilPutClosing(out.w, 4));
    } else if (rv == APIL_RV_TERM_ERROR &&
               ApilDecodeErrorClassCode(a.data, a.length, &error, &used) == APIL_RV_OK) {
        out.error(a.data, used);
    } else if (rv == APIL_RV_NO_CONFIRMATION || rv == APIL_RV_SEGMENT_TIMEOUT) {
        out.timed_out = true;
    } else {
        out.error(rv == APIL_RV_NO_MEMORY ? PLX_ERR_CLASS_RESOURCES : PLX_ERR_CLASS_SERVICES,
                  PLX_ERR_OTHER);
    }
    TlBufferFree(&a);
}

// Every reference of a specification: its property identifier, the index
// it named, then the value or the error.
void read_references(const TSM_INFO& info, const ReadAccess& s, const Lookup& found, Answer& out) {
    for (size_t i = 0; i < s.items.size() && !out.timed_out; ++i) {
        const Reference& ref = s.items[i];
        const std::vector<uint32_t> none{ref.property};
        const std::vector<uint32_t>& properties = found.code == 0 ? found.properties[i] : none;
        if (properties.empty()) {
            out.put(ApilPutContextUnsigned(out.w, 2, ref.property) &&
                    ApilPutOptionalIndex(out.w, 3, ref.index));
            out.error(PLX_ERR_CLASS_PROPERTY, PLX_ERR_UNKNOWN_PROPERTY);
        }
        for (uint32_t property : properties) {
            out.put(ApilPutContextUnsigned(out.w, 2, property) &&
                    ApilPutOptionalIndex(out.w, 3, ref.index));
            if (found.code != 0)
                out.error(PLX_ERR_CLASS_OBJECT, found.code);
            else
                read_one(info, PELORIX_READ_INFO{s.object, property, ref.index}, out);
            if (out.timed_out)
                break;
        }
    }
}

// The ComplexACK when any value was read; else the only error there was,
// or that of the one object named when it is missing.
uint32_t finish(const Answer& out, bool single_missing, const TSM_INFO* info, TL_BUFFER* b) {
    if (out.timed_out)
        return ApilAnswerReason(b, HIGH_REQ_ABORT_SRV, PLX_ABORT_OTHER);
    if (!out.room)
        return ApilAnswerTooLong(info, b);
    if (out.values > 0) {
        b->length = out.w.length;
        return HIGH_REQ_CONF_SERV_RESPONSE;
    }
    if ((out.failures == 1 || single_missing) && out.last_error.size() <= kErrorRoom) {
        std::memcpy(b->data, out.last_error.data(), out.last_error.size());
        b->length = static_cast<uint32_t>(out.last_error.size());
        return HIGH_REQ_ERROR;
    }
    return ApilAnswerError(b, PLX_ERR_CLASS_SERVICES, PLX_ERR_OTHER);
}

} // namespace

uint32_t ApilHandleReadPropertyMultiple(uint32_t tsm, TL_BUFFER* b, TSM_INFO* info) {
    std::vector<ReadAccess> specs;
    if (!ApilReadAccessSpecifications(*b, specs, read_reference))
        return ApilAnswerReason(b, HIGH_REQ_REJECT, PLX_REJECT_INVALID_TAG);
    if (specs.empty())
        return ApilAnswerReason(b, HIGH_REQ_REJECT, PLX_REJECT_MISSING_REQUIRED_PARAMETER);
    if (const uint32_t answer = offer_read(tsm, info, specs, b); answer != kApilGoOn)
        return answer;
    if (std::any_of(specs.begin(), specs.end(), [](const auto& s) { return s.items.empty(); }))
        return ApilAnswerReason(b, HIGH_REQ_REJECT, PLX_REJECT_MISSING_REQUIRED_PARAMETER);
    if (!ApilEnsureAnswerRoom(tsm, info, b))
        return ApilAnswerError(b, PLX_ERR_CLASS_RESOURCES, PLX_ERR_OTHER);
    const uint32_t capacity = b->capacity, max_data = info->max_data;
    Answer out(ApilMakeWriter(b->data, std::min(capacity, max_data)));
    bool single_missing = false;
    for (const ReadAccess& s : specs) {
        Lookup found;
        if (const uint32_t answer = look_up(*info, s, found, b); answer != kApilGoOn)
            return answer;
        single_missing = specs.size() == 1 && found.code != 0;
        out.put(ApilPutContextObjectId(out.w, 0, s.object) && ApilPutOpening(out.w, 1));
        read_references(*info, s, found, out);
        out.put(ApilPutClosing(out.w, 1));
        if (out.timed_out)
            break;
    }
    return finish(out, single_missing, info, b);
}
