// Fuzz target of the datatype codec. The first octet chooses a row of the
// table, or one of the two service types with a contained value; the rest is
// the encoding. A decoder reads nothing past the encoding and writes nothing
// outside the destination it is given; the size it reports is the room its
// decoding needs; what it decodes encodes again without harm.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "apil_codec.h"

namespace {

constexpr uint32_t kAnalogOutput = 1;
constexpr uint32_t kMaxRoom = 1u << 20;

void require(bool holds) {
    if (!holds)
        std::abort();
}

APIL_RV decode_property_value(const uint8_t* in, uint32_t avail, uint32_t* consumed, int32_t* type,
                              ApilCursor* dest) {
    return ApilDecodePropertyValue(kAnalogOutput, in, avail, consumed, type, dest);
}

uint32_t property_value_size(const uint8_t* in, uint32_t avail) {
    return ApilPropertyValueSize(kAnalogOutput, in, avail);
}

APIL_RV encode_property_value(ApilSource* src, uint8_t* out, uint32_t capacity, uint32_t* written,
                              uint8_t) {
    return ApilEncodePropertyValue(src, out, capacity, written);
}

APIL_RV encode_dev_obj_prop_value(ApilSource* src, uint8_t* out, uint32_t capacity,
                                  uint32_t* written, uint8_t) {
    return ApilEncodeDevObjPropValue(src, out, capacity, written);
}

const ApilDatatypeOps kServiceValues[] = {
    {PELORIX_DT_PROPERTY_VALUE, decode_property_value, encode_property_value, property_value_size},
    {PELORIX_DT_DEV_OBJ_PROP_VALUE, ApilDecodeDevObjPropValue, encode_dev_obj_prop_value,
     ApilDevObjPropValueSize},
};

const ApilDatatypeOps& choose(uint8_t octet) {
    const uint32_t n = octet % (APIL_DATATYPE_ROWS + 2);
    return n < APIL_DATATYPE_ROWS ? ApilDatatypeTable[n] : kServiceValues[n - APIL_DATATYPE_ROWS];
}

// Decodes into a destination of exactly `room` octets of its own.
APIL_RV decode_into(const ApilDatatypeOps& ops, const uint8_t* in, uint32_t avail, uint32_t room,
                    std::unique_ptr<uint8_t[]>* area, uint32_t* consumed, int32_t* type) {
    area->reset(new uint8_t[room == 0 ? 1 : room]);
    ApilCursor dest{area->get(), room};
    const APIL_RV rv = ops.decode(in, avail, consumed, type, &dest);
    if (rv == APIL_RV_OK)
        require(dest.avail == 0 && *consumed <= avail);
    return rv;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 0xFFFF)
        return 0;
    const ApilDatatypeOps& ops = choose(data[0]);
    const uint8_t* in = data + 1;
    const auto avail = static_cast<uint32_t>(size - 1);

    ApilCursor measure{nullptr, 0};
    uint32_t measured = 0;
    if (ops.decode(in, avail, &measured, nullptr, &measure) != APIL_RV_OK)
        return 0;
    require(measured <= avail);
    const uint32_t room = ops.size(in, avail);
    if (room > kMaxRoom)
        return 0;
    std::unique_ptr<uint8_t[]> area;
    uint32_t consumed = 0;
    int32_t type = 0;
    if (room > 0)
        decode_into(ops, in, avail, room - 1, &area, &consumed, &type);
    require(decode_into(ops, in, avail, room, &area, &consumed, &type) == APIL_RV_OK);
    require(consumed == measured);

    // A row may decode another type than its own (a null, a string of
    // another set): the record is that type's.
    const ApilDatatypeOps* encoder = type == ops.code ? &ops : ApilFindDatatype(type);
    if (encoder == nullptr)
        return 0;

    const uint32_t capacity = 2 * avail + 64;
    std::unique_ptr<uint8_t[]> out(new uint8_t[capacity]);
    ApilSource src{area.get(), room};
    uint32_t written = 0;
    encoder->encode(&src, out.get(), capacity, &written, APIL_APPLICATION_TAG);
    return 0;
}
