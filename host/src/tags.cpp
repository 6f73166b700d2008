// The host's tag database: definitions, values, flags and lookups.
#include <bit>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "brx_sim.h"
#include "host_internal.h"

namespace {

// Holds the tags in one vector whose index is the tag id, so entries are only appended and a
// deletion merely sets a mark; ids given out earlier stay right. Calls that carry a client id
// check it before g_tagsMutex is taken, and with_tag joins that check with the lookup of a live
// tag. Value writes go through store, which changes the tag under the lock and tells the
// subscribers after releasing it. The BrxSim functions need no client and also reach deleted tags.
struct Tag {
    std::string name;
    std::string address;
    uint32_t type = 0;
    uint32_t driver = 0;
    bool history = false;
    bool odbc = false;
    bool deleted = false;
    double value = 0.0;
    std::string text;
    uint32_t flags = 0;
    XDI_TAG_ADDR parsed{};
};

std::mutex g_tagsMutex;
std::vector<Tag> g_tags; // the index is the tag id

// The live tag of an id, or the host's result for it.
uint16_t live(uint32_t tagId, Tag** tag) {
    // The caller must hold g_tagsMutex and may use the pointer only while it does, since a
    // push_back can move the whole vector. An id beyond the end and a deleted tag give different
    // results.
    if (tagId >= g_tags.size())
        return BRX_ERR_NO_TAG;
    if (g_tags[tagId].deleted)
        return BRX_ERR_DELETED;
    *tag = &g_tags[tagId];
    return BRX_OK;
}

// Runs fn on the live tag under the lock, for a known client.
template <typename Fn> uint16_t with_tag(uint8_t id, uint32_t tagId, Fn fn) {
    if (!brxsim::client_exists(id))
        return BRX_ERR_CLIENT;
    std::lock_guard lock(g_tagsMutex);
    Tag* t = nullptr;
    if (uint16_t rc = live(tagId, &t); rc != BRX_OK)
        return rc;
    // fn runs with g_tagsMutex held, and the mutex is not recursive: fn may use helpers such as
    // find_name, but no function here that locks again.
    return fn(*t);
}

// Needs the lock held by the caller. The match is exact and the lowest id from first on wins;
// deleted tags are passed over, which frees their names for new tags.
std::optional<uint32_t> find_name(const std::string& name, uint32_t first = 0) {
    for (uint32_t i = first; i < g_tags.size(); ++i)
        if (!g_tags[i].deleted && g_tags[i].name == name)
            return i;
    return std::nullopt;
}

// Clearing the struct first gives fields without a counterpart the value 0 and keeps the name
// terminated, as at most size - 1 characters are copied. A longer name is cut here, while
// BrxGetGateName refuses it.
void fill_def(const Tag& t, BRX_TAG_DEF* def) {
    std::memset(def, 0, sizeof *def);
    def->size = sizeof *def;
    t.name.copy(def->name, sizeof def->name - 1);
    def->history = t.history ? 1 : 0;
    def->type = static_cast<uint16_t>(t.type);
    def->loggers = t.odbc ? BRX_TAG_ODBC_LOGGED : 0;
}

// Overwrites only what the definition carries. Address, driver, value, text and flags stay, so a
// changed tag keeps its value and a tag made by BrxAddTagDef starts with driver 0 and no address.
void take_def(const BRX_TAG_DEF* def, Tag& t) {
    t.name = brxsim::bounded(def->name, sizeof def->name);
    t.history = def->history != 0;
    t.type = def->type;
    t.odbc = (def->loggers & BRX_TAG_ODBC_LOGGED) != 0;
}

// The caller states the size of its struct in the struct itself. A larger one is accepted; a
// smaller one is refused before its other fields are touched.
bool def_ok(const BRX_TAG_DEF* def) {
    return def != nullptr && def->size >= sizeof(BRX_TAG_DEF);
}

// Stores a value and tells the subscribers, outside the tag lock.
uint16_t store(uint32_t tagId, double value, const std::string* text) {
    {
        // The inner block ends the lock before the delivery below, so code reached from there can
        // call the tag functions without a deadlock.
        std::lock_guard lock(g_tagsMutex);
        Tag* t = nullptr;
        if (uint16_t rc = live(tagId, &t); rc != BRX_OK)
            return rc;
        t->value = value;
        // A numeric write passes null and leaves the stored text as it was.
        if (text != nullptr)
            t->text = *text;
    }
    brxsim::deliver_tag_value(tagId, value);
    return BRX_OK;
}

// The engineering value of a raw word in a tag format.
std::optional<double> cook(uint32_t format, uint32_t raw) {
    // The 16-bit and digital formats sit in the upper half of the word, the others use all of it.
    // For example 0xFFFE0000 gives -2 as INT16 and 65534 as UINT16, and 0x3FC00000 gives 1.5 as
    // FLOAT.
    uint16_t high = static_cast<uint16_t>(raw >> 16);
    switch (format) {
    case BRX_TYPE_INT16:
        return static_cast<int16_t>(high);
    case BRX_TYPE_UINT16:
        return high;
    case BRX_TYPE_DIGITAL:
        return high != 0 ? 1.0 : 0.0;
    case BRX_TYPE_FLOAT:
        return std::bit_cast<float>(raw);
    case BRX_TYPE_INT32:
        return static_cast<int32_t>(raw);
    case BRX_TYPE_UINT32:
        return raw;
    // Other formats have no number to give; BrxCook turns the empty result into BRX_ERR_PARAM.
    default:
        return std::nullopt;
    }
}

} // namespace

extern "C" {

// Unlike BrxAddTagDef this accepts a name that is already in use; a lookup by name from id 0 then
// finds the lower id.
uint16_t BrxSimAddTag(const BRX_SIM_TAG* tag, uint32_t* tagId) {
    if (tag == nullptr || tag->name == nullptr || tag->name[0] == '\0')
        return BRX_ERR_PARAM;
    Tag t;
    t.name = tag->name;
    t.address = tag->address != nullptr ? tag->address : "";
    t.type = tag->type;
    t.driver = tag->driver;
    t.history = tag->history != 0;
    t.odbc = tag->odbc != 0;
    // A tag can be added as already deleted: it takes up an id, but the lookups pass over it.
    t.deleted = tag->deleted != 0;
    t.value = tag->value;
    std::lock_guard lock(g_tagsMutex);
    g_tags.push_back(std::move(t));
    if (tagId != nullptr)
        *tagId = static_cast<uint32_t>(g_tags.size() - 1);
    return BRX_OK;
}

uint16_t BrxSimGetTag(uint32_t tagId, BRX_SIM_TAG* tag, char* name, uint32_t nameSize,
                      char* address, uint32_t addressSize) {
    std::lock_guard lock(g_tagsMutex);
    if (tag == nullptr)
        return BRX_ERR_PARAM;
    // Deleted tags are answered too, with their deleted field set.
    if (tagId >= g_tags.size())
        return BRX_ERR_NO_TAG;
    const Tag& t = g_tags[tagId];
    // Either buffer may be null to skip that text. The struct is filled only when both texts fit,
    // and its pointers are the caller's own buffers, so later changes to the tag do not reach it.
    if ((name != nullptr && !brxsim::copy_out(t.name, name, nameSize)) ||
        (address != nullptr && !brxsim::copy_out(t.address, address, addressSize)))
        return BRX_ERR_SPACE;
    *tag = BRX_SIM_TAG{name, address, t.type, t.driver, t.history, t.odbc, t.deleted, t.value};
    return BRX_OK;
}

uint32_t BrxSimTagCount(void) {
    std::lock_guard lock(g_tagsMutex);
    return static_cast<uint32_t>(g_tags.size());
}

uint16_t BrxSimSetParsedAddress(uint32_t tagId, const XDI_TAG_ADDR* parsed) {
    std::lock_guard lock(g_tagsMutex);
    if (parsed == nullptr || tagId >= g_tags.size())
        return BRX_ERR_PARAM;
    g_tags[tagId].parsed = *parsed;
    return BRX_OK;
}

uint16_t BrxSimGetParsedAddress(uint32_t tagId, XDI_TAG_ADDR* parsed) {
    std::lock_guard lock(g_tagsMutex);
    if (parsed == nullptr || tagId >= g_tags.size())
        return BRX_ERR_PARAM;
    *parsed = g_tags[tagId].parsed;
    return BRX_OK;
}

uint16_t BrxGetGateCount(uint8_t id, uint32_t* idCount, uint32_t* liveCount, uint32_t, uint32_t) {
    if (!brxsim::client_exists(id))
        return BRX_ERR_CLIENT;
    std::lock_guard lock(g_tagsMutex);
    if (g_tags.empty())
        return BRX_ERR_NO_TAG;
    // The id count includes deleted tags and so is the bound for a loop over ids. With five tags
    // of which two are deleted, the counts are 5 and 3.
    uint32_t alive = 0;
    for (const Tag& t : g_tags)
        alive += t.deleted ? 0 : 1;
    if (idCount != nullptr)
        *idCount = static_cast<uint32_t>(g_tags.size());
    if (liveCount != nullptr)
        *liveCount = alive;
    return BRX_OK;
}

uint16_t BrxGetTagDef(uint8_t id, uint32_t tagId, BRX_TAG_DEF* def) {
    if (!def_ok(def))
        return BRX_ERR_PARAM;
    return with_tag(id, tagId, [&](Tag& t) -> uint16_t {
        fill_def(t, def);
        return BRX_OK;
    });
}

uint16_t BrxFindTagDef(uint8_t id, uint32_t first, const BRX_TAG_DEF* def, uint32_t mode,
                       uint32_t* tagId) {
    // Mode 1 is the only one accepted. To go on after a hit, the caller passes the found id plus
    // one as first.
    if (!def_ok(def) || tagId == nullptr || mode != 1)
        return BRX_ERR_PARAM;
    if (!brxsim::client_exists(id))
        return BRX_ERR_CLIENT;
    std::lock_guard lock(g_tagsMutex);
    auto found = find_name(brxsim::bounded(def->name, sizeof def->name), first);
    if (!found)
        return BRX_ERR_NOT_FOUND;
    *tagId = *found;
    return BRX_OK;
}

uint16_t BrxAddTagDef(uint8_t id, const BRX_TAG_DEF* def) {
    if (!def_ok(def) || def->name[0] == '\0')
        return BRX_ERR_PARAM;
    if (!brxsim::client_exists(id))
        return BRX_ERR_CLIENT;
    std::lock_guard lock(g_tagsMutex);
    Tag t;
    take_def(def, t);
    // Only a live tag blocks the name. A deleted tag's name can be used again, but the new tag
    // gets a new id. The id is not returned; BrxFindTagDef finds it.
    if (find_name(t.name))
        return BRX_ERR_REFUSED;
    g_tags.push_back(std::move(t));
    return BRX_OK;
}

uint16_t BrxChangeTagDef(uint8_t id, uint32_t tagId, const BRX_TAG_DEF* def) {
    if (!def_ok(def) || def->name[0] == '\0')
        return BRX_ERR_PARAM;
    return with_tag(id, tagId, [&](Tag& t) -> uint16_t {
        auto other = find_name(brxsim::bounded(def->name, sizeof def->name));
        // Finding the tag itself is no conflict, so its other fields can change while the name
        // stays.
        if (other && *other != tagId)
            return BRX_ERR_REFUSED;
        take_def(def, t);
        return BRX_OK;
    });
}

uint16_t BrxDeleteTagDef(uint8_t id, uint32_t tagId) {
    return with_tag(id, tagId, [&](Tag& t) -> uint16_t {
        // Erasing the entry would shift the id of each later tag. A second deletion gets
        // BRX_ERR_DELETED from live.
        t.deleted = true;
        return BRX_OK;
    });
}

// The whole name first; then "station:tag" with the local station's name.
uint16_t BrxGetGateId(uint8_t id, const char* name, uint32_t* tagId) {
    if (name == nullptr || tagId == nullptr)
        return BRX_ERR_PARAM;
    if (!brxsim::client_exists(id))
        return BRX_ERR_CLIENT;
    // Fetched before the lock is taken, so that the tag lock is not held across a call into the
    // clients part.
    std::string station = brxsim::station_name();
    std::string full = name;
    std::lock_guard lock(g_tagsMutex);
    auto found = find_name(full);
    size_t colon = full.find(':');
    // The part before the first colon must equal the station name exactly. With station "N1",
    // "N1:Pump" is tried whole and then as "Pump", "N1:A:B" as "A:B", and "N2:Pump" only whole.
    // Without a station name there is no second try.
    if (!found && !station.empty() && colon != std::string::npos &&
        full.compare(0, colon, station) == 0)
        found = find_name(full.substr(colon + 1));
    if (!found)
        return BRX_ERR_NOT_FOUND;
    *tagId = *found;
    return BRX_OK;
}

uint16_t BrxGetGateIdByAddressStr(uint8_t id, uint8_t driver, const char* address,
                                  uint32_t* tagId) {
    if (address == nullptr || tagId == nullptr)
        return BRX_ERR_PARAM;
    if (!brxsim::client_exists(id))
        return BRX_ERR_CLIENT;
    std::lock_guard lock(g_tagsMutex);
    for (uint32_t i = 0; i < g_tags.size(); ++i) {
        const Tag& t = g_tags[i];
        // The address is compared as text, not in parsed form, and the lowest matching id wins.
        if (!t.deleted && t.driver == driver && t.address == address) {
            *tagId = i;
            return BRX_OK;
        }
    }
    return BRX_ERR_NOT_FOUND;
}

uint16_t BrxGetGateName(uint8_t id, uint32_t tagId, char* name) {
    if (name == nullptr)
        return BRX_ERR_PARAM;
    return with_tag(id, tagId, [&](Tag& t) -> uint16_t {
        // No size is passed, so the caller's buffer must hold BRX_TAG_NAME_SIZE bytes.
        return brxsim::copy_out(t.name, name, BRX_TAG_NAME_SIZE) ? BRX_OK : BRX_ERR_SPACE;
    });
}

uint16_t BrxGetGateFormat(uint8_t id, uint32_t tagId, uint32_t* format) {
    if (format == nullptr)
        return BRX_ERR_PARAM;
    return with_tag(id, tagId, [&](Tag& t) -> uint16_t {
        *format = t.type;
        return BRX_OK;
    });
}

uint16_t BrxGetGateFlags(uint8_t id, uint32_t tagId, uint32_t* flags) {
    if (flags == nullptr)
        return BRX_ERR_PARAM;
    return with_tag(id, tagId, [&](Tag& t) -> uint16_t {
        *flags = t.flags;
        return BRX_OK;
    });
}

uint16_t BrxSetGateFlag(uint8_t id, uint32_t tagId, uint32_t mask, uint32_t on) {
    return with_tag(id, tagId, [&](Tag& t) -> uint16_t {
        // Only the bits in mask change. With flags 5, mask 2 switched on gives 7 and mask 4
        // switched off gives 1.
        t.flags = on != 0 ? (t.flags | mask) : (t.flags & ~mask);
        return BRX_OK;
    });
}

// Limits are not configured here: the full range of the tag's format.
uint16_t BrxGetGateLimits(uint8_t id, uint32_t tagId, double* low, double* high) {
    if (low == nullptr || high == nullptr)
        return BRX_ERR_PARAM;
    uint32_t format = 0;
    // Going through BrxGetGateFormat brings the client and tag checks along; the lock is already
    // released when it returns.
    if (uint16_t rc = BrxGetGateFormat(id, tagId, &format); rc != BRX_OK)
        return rc;
    // The row number is the tag's format number, so the rows must keep their order: format 1 gives
    // 0 to 65535.
    static const double kRange[][2] = {
        {-32768.0, 32767.0},           {0.0, 65535.0},      {0.0, 0.0}, {-3.4e38, 3.4e38},
        {-2147483648.0, 2147483647.0}, {0.0, 4294967295.0}, {0.0, 1.0}, {0.0, 0.0}};
    // Tag types are stored unchecked, so one beyond the table can arrive here.
    if (format >= std::size(kRange))
        return BRX_ERR_PARAM;
    *low = kRange[format][0];
    *high = kRange[format][1];
    return BRX_OK;
}

uint16_t BrxGetTagByPrefixCount(uint8_t id, const char* prefix, uint32_t* count, uint32_t,
                                uint32_t) {
    if (prefix == nullptr || count == nullptr)
        return BRX_ERR_PARAM;
    // With max 0 and no array, the function below copies nothing and reports the number of matches
    // instead.
    return BrxGetTagByPrefix(id, prefix, 0, 0, nullptr, count, 0);
}

// Ids of live tags whose names begin with prefix: skips first of them, copies at most max.
uint16_t BrxGetTagByPrefix(uint8_t id, const char* prefix, uint32_t first, uint32_t max,
                           uint32_t* tagIds, uint32_t* got, uint32_t) {
    if (prefix == nullptr || got == nullptr || (max != 0 && tagIds == nullptr))
        return BRX_ERR_PARAM;
    if (!brxsim::client_exists(id))
        return BRX_ERR_CLIENT;
    std::lock_guard lock(g_tagsMutex);
    uint32_t seen = 0, copied = 0;
    for (uint32_t i = 0; i < g_tags.size(); ++i) {
        // rfind with position 0 can match only at the start, which makes this a begins-with test;
        // an empty prefix takes every live tag.
        if (g_tags[i].deleted || g_tags[i].name.rfind(prefix, 0) != 0)
            continue;
        // seen grows on each match, skipped or not. With five matches, first 2 and max 2, the
        // third and fourth are copied and got is 2; the count-only form would report 5.
        if (seen++ >= first && copied < max)
            tagIds[copied++] = i;
    }
    *got = max == 0 && tagIds == nullptr ? seen : copied;
    return BRX_OK;
}

uint16_t BrxGetGateVal(uint8_t id, uint32_t selector, uint32_t tagId, double* value, uint32_t,
                       uint32_t) {
    // Both accepted selectors read the same stored value.
    if (value == nullptr || (selector != 11 && selector != 13))
        return BRX_ERR_PARAM;
    return with_tag(id, tagId, [&](Tag& t) -> uint16_t {
        *value = t.value;
        return BRX_OK;
    });
}

uint16_t BrxGetGateStr(uint8_t id, uint32_t selector, uint32_t tagId, char* text, uint32_t size,
                       uint32_t) {
    if (text == nullptr || (selector != 11 && selector != 13))
        return BRX_ERR_PARAM;
    return with_tag(id, tagId, [&](Tag& t) -> uint16_t {
        // The terminating zero counts: "seven" needs a size of at least 6, otherwise nothing is
        // copied.
        return brxsim::copy_out(t.text, text, size) ? BRX_OK : BRX_ERR_SPACE;
    });
}

uint16_t BrxPutGateVal(uint8_t id, uint32_t tagId, uint32_t, double value, uint32_t, uint32_t) {
    if (!brxsim::client_exists(id))
        return BRX_ERR_CLIENT;
    return store(tagId, value, nullptr);
}

// A text tag's value; its number (0 when it is none) goes to the subscribers.
uint16_t BrxPutGateStr(uint8_t id, uint32_t tagId, uint32_t, const char* text, uint32_t) {
    if (text == nullptr)
        return BRX_ERR_PARAM;
    if (!brxsim::client_exists(id))
        return BRX_ERR_CLIENT;
    std::string s = text;
    // strtod takes the number at the start of the text: "12.5 C" gives 12.5 and "abc" gives 0. The
    // text itself is stored whole.
    return store(tagId, std::strtod(text, nullptr), &s);
}

uint16_t BrxCook(uint8_t id, uint32_t tagId, uint32_t raw, double* value) {
    if (value == nullptr)
        return BRX_ERR_PARAM;
    uint32_t format = 0;
    if (uint16_t rc = BrxGetGateFormat(id, tagId, &format); rc != BRX_OK)
        return rc;
    // Only the tag's format is used; its stored value does not change.
    auto cooked = cook(format, raw);
    if (!cooked)
        return BRX_ERR_PARAM;
    *value = *cooked;
    return BRX_OK;
}

} // extern "C"
