// Text messages decoded for the hooks: the two texts go one after the
// other into storage that the handler hands on with the record.
#include "text_message_reader.h"

#include "answer_reader.h"
#include "apil_codec.h"

namespace {

// Reads the request front to back through one IO_READER while an ApilCursor moves through the
// storage, so each decoded text starts where the last one ended. ApilReadTextMessage sizes the
// storage, then chains the readers in tag order, and the first that fails ends the work. The
// optional class counts as read when its opening tag is not next, and ClassPresent then keeps the
// value the caller gave it. The record points into the storage, so the vector must not be resized
// or destroyed while the record is in use.
bool read_class(IO_READER& r, ApilCursor& into, PELORIX_MSG_INFO& m) {
    if (!ApilReadOpening(r, 1))
        return true;
    m.ClassPresent = 1;
    bool ok = false;
    if (ApilNextIs(r, 0)) {
        m.ClassType = PELORIX_MSG_CLASS_NUMERIC;
        uint32_t value = 0;
        ok = ApilReadContextUnsigned(r, 0, &value);
        m.NumericClassValue = value;
    } else {
        m.ClassType = PELORIX_MSG_CLASS_TEXT;
        uint32_t set = 0;
        const void* text = nullptr;
        ok = ApilReadContextText(r, 1, into, &set, &text);
        m.ClassCharacterSet = set;
        m.ClassString = text;
    }
    return ok && ApilReadClosing(r, 1);
}

} // namespace

std::vector<uint8_t> ApilTextStorage(const TL_BUFFER& request, uint32_t texts) {
    // The length is widened to size_t before it is doubled, so a large request cannot wrap in 32
    // bits. A 20-octet request with two texts gets 40 octets, two DBCS records and the fixed 8.
    return std::vector<uint8_t>(2 * size_t{request.length} + texts * sizeof(PELORIX_DBCS_STRING) +
                                8);
}

bool ApilReadContextText(IO_READER& r, uint32_t n, ApilCursor& into, uint32_t* set,
                         const void** text) {
    if (!ApilNextIs(r, n))
        return false;
    *text = into.next;
    // The start of the text is kept before decoding, because decoding moves the cursor past it.
    // The reader moves on only after success.
    uint32_t used = 0;
    if (ApilDecodeStringOfAnySet(r.next, r.avail, &used, set, &into) != APIL_RV_OK)
        return false;
    r.next += used;
    r.avail -= used;
    return true;
}

bool ApilReadTextMessage(const TL_BUFFER& request, PELORIX_MSG_INFO& message,
                         std::vector<uint8_t>& storage) {
    storage = ApilTextStorage(request, 2);
    ApilCursor into{storage.data(), static_cast<uint32_t>(storage.size())};
    IO_READER r{request.data, request.length};
    PELORIX_OBJECT_ID device{};
    uint32_t priority = 0, set = 0;
    const void* text = nullptr;
    // The order of the tests is the order of the tags, and octets left over refuse the request.
    // These values wait in locals until all has been read; the class fields may already be set
    // when false is returned.
    if (!ApilReadContextObjectId(r, 0, &device) || !read_class(r, into, message) ||
        !ApilReadContextUnsigned(r, 2, &priority) ||
        !ApilReadContextText(r, 3, into, &set, &text) || r.avail != 0)
        return false;
    message.Device = device;
    message.Priority = priority;
    message.CharacterSet = set;
    message.Message = text;
    return true;
}
