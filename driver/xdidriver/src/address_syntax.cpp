/*
 * Splits a property address from left to right into change-of-value type, device, object type,
 * instance, property and remaining sub-property text. One FieldReader holds the position, and each
 * field function consumes its part and moves the reader on, so the calls must follow the order of
 * the fields. The mode read at the start decides whether device and instance are numbers or names
 * looked up through the client. The first field that cannot be read ends the parse with its own
 * fault code, leaving the fields before it already filled in.
 */
#include "address_syntax.h"

#include <cctype>
#include <limits>

#include "BacGeneral.h"
#include "TagList.h"
#include "plxenums.h"

namespace xdi {

namespace {

// Property abbreviations exist for identifiers below this.
constexpr uint32_t kAbbreviatedProperties = 193;

// The cast is needed because isdigit is undefined for negative values, which a plain char above
// 127 can have.
bool IsDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Reads the fields of an address one after another.
class FieldReader {
public:
    // Keeps a pointer into the caller's text and copies nothing, so the text must outlive the
    // reader.
    explicit FieldReader(const char* text) : at_(text) {}

    bool AtEnd() const { return *at_ == '\0'; }
    bool StartsWithDigit() const { return IsDigit(*at_); }
    const char* Rest() const { return at_; }

    // Decimal digits followed by '.' (skipped) or the end.
    bool Number(uint32_t* value) {
        // Fails on an empty field, on a value above 4294967295 and on any other character after
        // the digits, as in "12x". The output is written only on success, but the position may
        // already have moved.
        if (!StartsWithDigit())
            return false;
        uint64_t n = 0;
        for (; IsDigit(*at_); ++at_) {
            n = n * 10 + static_cast<uint64_t>(*at_ - '0');
            if (n > std::numeric_limits<uint32_t>::max())
                return false;
        }
        if (*at_ == '.')
            ++at_;
        else if (*at_ != '\0')
            return false;
        *value = static_cast<uint32_t>(n);
        return true;
    }

    // Up to the next '.' (skipped) or the end; '%' takes the next character
    // literally, and a '%' at the very end ends the field.
    std::string Name() {
        // With the escape a name can contain the separator: "AHU%.1.AI" yields "AHU.1" and leaves
        // "AI" to be read.
        std::string name;
        while (*at_ != '\0' && *at_ != '.') {
            if (*at_ == '%') {
                ++at_;
                if (*at_ == '\0')
                    break;
            }
            name += *at_++;
        }
        if (*at_ == '.')
            ++at_;
        return name;
    }

private:
    const char* at_;
};

// The change-of-value prefix: "!" confirmed, "!u" or "!U" unconfirmed.
const char* SkipCovPrefix(const char* text, COVTYPE* cov) {
    // Leaves cov untouched when there is no prefix, so the caller's initial value stands.
    if (text[0] != '!')
        return text;
    if (text[1] == 'u' || text[1] == 'U') {
        *cov = COV_UNCONFIRMED;
        return text + 2;
    }
    *cov = COV_CONFIRMED;
    return text + 1;
}

// "M.", "N." or "S." (either case) choose the mode; S when none is given.
const char* SkipMode(const char* text, bool* byName) {
    // The dot is part of the test, so a letter alone is not taken for a mode. In
    // "M.Boiler.AI.Temp" the mode is removed and reading starts at "Boiler".
    const char mode = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    if ((mode == 'M' || mode == 'N' || mode == 'S') && text[1] == '.') {
        *byName = mode == 'M';
        return text + 2;
    }
    *byName = false;
    return text;
}

// A name the client cannot resolve is no syntax fault: the device becomes kUnknownInstance and
// parsing continues. Only an empty name fails.
bool Device(FieldReader& r, bool byName, CBacGeneral& client, uint32_t* device) {
    if (!byName)
        return r.Number(device);
    const std::string name = r.Name();
    if (name.empty())
        return false;
    if (!client.GetDeviceInstNumberByName(name.c_str(), device))
        *device = kUnknownInstance;
    return true;
}

bool ObjectType(FieldReader& r, PELORIX_OBJECT_ID* object) {
    if (r.StartsWithDigit())
        return r.Number(&object->Type);
    const int32_t type = ObjectTypeOfAbbrev(r.Name());
    if (type < 0)
        return false;
    object->Type = static_cast<DWORD>(type);
    return true;
}

// A name is looked up within the device read before it. When it is found, the whole identifier is
// replaced, including the type read from the address; otherwise that type stays and the instance
// becomes kUnknownInstance.
bool Instance(FieldReader& r, bool byName, CBacGeneral& client, uint32_t device,
              PELORIX_OBJECT_ID* object) {
    if (!byName)
        return r.Number(&object->InstNum);
    const std::string name = r.Name();
    if (name.empty())
        return false;
    PELORIX_OBJECT_ID found{};
    if (client.GetObjectIdByName(device, name.c_str(), &found))
        *object = found;
    else
        object->InstNum = kUnknownInstance;
    return true;
}

// The property may be omitted: "5.AI.3" and "5.AI.3." both mean the present value.
bool Property(FieldReader& r, uint32_t* property) {
    if (r.AtEnd()) {
        *property = PLX_PROP_PRESENT_VALUE;
        return true;
    }
    if (r.StartsWithDigit())
        return r.Number(property);
    const int32_t p = PropertyOfAbbrev(r.Name());
    if (p < 0)
        return false;
    *property = static_cast<uint32_t>(p);
    return true;
}

} // namespace

int32_t ObjectTypeOfAbbrev(const std::string& text) {
    for (int32_t type = 0; type <= PLX_OBJ_LAST_STANDARD; ++type) {
        const char* abbrev = GetObjTypeAbbrev(type);
        if (abbrev != nullptr && text == abbrev)
            return type;
    }
    return -1;
}

// The comparison is case-sensitive and the lowest matching identifier wins. Properties from 193
// upwards can be given only as numbers.
int32_t PropertyOfAbbrev(const std::string& text) {
    for (uint32_t p = 0; p < kAbbreviatedProperties; ++p) {
        const char* abbrev = GetPropAbbrev(p);
        if (abbrev != nullptr && text == abbrev)
            return static_cast<int32_t>(p);
    }
    return -1;
}

SyntaxFault ParsePropertyAddress(const char* text, CBacGeneral& client, PropertyAddress* out) {
    const char* start = SkipCovPrefix(text, &out->cov);
    if (*start == '\0')
        return SyntaxFault::kEmpty;
    bool byName = false;
    FieldReader r(SkipMode(start, &byName));
    if (!Device(r, byName, client, &out->device))
        return SyntaxFault::kDevice;
    if (!ObjectType(r, &out->object))
        return SyntaxFault::kObjectType;
    if (!Instance(r, byName, client, out->device, &out->object))
        return SyntaxFault::kObjectInstance;
    if (!Property(r, &out->property))
        return SyntaxFault::kProperty;
    // The rest is handed over raw, with dots and '%' still in it.
    out->subProperty = r.Rest();
    return SyntaxFault::kNone;
}

} // namespace xdi
