// ReadPropertyConditional for local devices: the selection is the
// application's to make, so the request is its hook's, with the criteria
// and the properties to read decoded; without a hook it is refused as
// unrecognized.
#include <vector>

#include "answer_reader.h"
#include "handler_steps.h"
#include "server_handlers.h"
#include "value_classes.h"

namespace {

// A criterion with its comparison value still encoded.
struct Criterion {
    PELORIX_SEL_CRITERION fields;
    const uint8_t* value;
    uint32_t length;
};

struct Selection {
    uint32_t logic = 0;
    std::vector<Criterion> criteria;
    std::vector<PELORIX_PROP_REFERENCE> items;
};

// [0] property, [1] index, [2] relation, [3] the comparison value.
bool read_criterion(IO_READER& r, Criterion& c) {
    uint32_t property = 0, relation = 0;
    int32_t index = -1;
    if (!ApilReadContextUnsigned(r, 0, &property) || !ApilReadOptionalIndex(r, 1, &index) ||
        !ApilReadContextUnsigned(r, 2, &relation) || !ApilReadEnclosed(r, 3, &c.value, &c.length))
        return false;
    c.fields = PELORIX_SEL_CRITERION{property, index, relation, {}};
    return true;
}

// [0] the object selection criteria: [0] selection logic, [1] the list of
// criteria when there is one.
bool read_selection(IO_READER& r, Selection& s) {
    if (!ApilReadOpening(r, 0) || !ApilReadContextUnsigned(r, 0, &s.logic))
        return false;
    if (ApilReadOpening(r, 1)) {
        while (!ApilReadClosing(r, 1)) {
            Criterion c{};
            if (r.avail == 0 || !read_criterion(r, c))
                return false;
            s.criteria.push_back(c);
        }
    }
    return ApilReadClosing(r, 0);
}

// [1] the properties to read: [0] property, [1] index each.
bool read_items(IO_READER& r, Selection& s) {
    if (!ApilReadOpening(r, 1))
        return true;
    while (!ApilReadClosing(r, 1)) {
        uint32_t property = 0;
        int32_t index = -1;
        if (r.avail == 0 || !ApilReadContextUnsigned(r, 0, &property) ||
            !ApilReadOptionalIndex(r, 1, &index))
            return false;
        s.items.push_back(PELORIX_PROP_REFERENCE{property, index});
    }
    return true;
}

// The hook's record: the criteria, the property references and the
// comparison values, each value a run of one primitive type or raw. A
// value that does not decode is answered Error resources/other.
uint32_t offer(uint32_t tsm, TSM_INFO* info, const Selection& s, TL_BUFFER* b) {
    uint32_t bodies = 0;
    for (const Criterion& c : s.criteria)
        bodies += ApilDecodedAnySize(c.value, c.length);
    const auto criteria_size =
        static_cast<uint32_t>(s.criteria.size() * sizeof(PELORIX_SEL_CRITERION));
    const auto items_size = static_cast<uint32_t>(s.items.size() * sizeof(PELORIX_PROP_REFERENCE));
    auto fill = [&](PELORIX_RPC_INFO& record, uint8_t* storage, TL_BUFFER* out) {
        auto* criteria = reinterpret_cast<PELORIX_SEL_CRITERION*>(storage);
        auto* items = reinterpret_cast<PELORIX_PROP_REFERENCE*>(storage + criteria_size);
        uint8_t* body = storage + criteria_size + items_size;
        for (size_t i = 0; i < s.criteria.size(); ++i) {
            const Criterion& c = s.criteria[i];
            const uint32_t size = ApilDecodedAnySize(c.value, c.length);
            PELORIX_SEL_CRITERION decoded = c.fields;
            decoded.Value = PELORIX_PROPERTY_CONTENTS{0, size != 0 ? body : nullptr, size, 0};
            if (ApilDecodeAnyValue(c.value, c.length, &decoded.Value) != APIL_RV_OK)
                return ApilAnswerError(out, PLX_ERR_CLASS_RESOURCES, PLX_ERR_OTHER);
            std::memcpy(&criteria[i], &decoded, sizeof decoded);
            body += size;
        }
        if (!s.items.empty())
            std::memcpy(items, s.items.data(), items_size);
        record.Criteria = s.criteria.empty() ? nullptr : criteria;
        record.Items = s.items.empty() ? nullptr : items;
        return kApilGoOn;
    };
    const PELORIX_RPC_INFO params{s.logic, static_cast<DWORD>(s.criteria.size()), nullptr,
                                  static_cast<DWORD>(s.items.size()), nullptr};
    return ApilOfferedWith(tsm, info, params, b, criteria_size + items_size + bodies, fill);
}

} // namespace

uint32_t ApilHandleReadPropertyConditional(uint32_t tsm, TL_BUFFER* b, TSM_INFO* info) {
    if (ApilConfHook(info->service_choice) == nullptr)
        return ApilUnservedByLibrary(info, b);
    Selection s;
    IO_READER r{b->data, b->length};
    if (!read_selection(r, s) || !read_items(r, s) || r.avail != 0)
        return ApilAnswerReason(b, HIGH_REQ_REJECT, PLX_REJECT_INVALID_TAG);
    const uint32_t answer = offer(tsm, info, s, b);
    return answer != kApilGoOn ? answer : ApilUnservedByLibrary(info, b);
}
