/*
 * Turns the token stream into template source in one forward walk, writing as it parses. The
 * output is the prelude, then for each object its value arrays followed by its property table, and
 * last the device record, which needs the property counts of all objects. Compiler descends from
 * object to property to flag; each step starts on its first token, and Property() and Flags()
 * leave the token behind the property current. The number of finished objects, held in
 * propertyCounts_, also serves as the index of the object being read. CompileTokens owns the
 * output file and removes it after a failure.
 */
#include "template_compiler.h"

#include <cstdint>
#include <vector>

#include "console.h"
#include "descriptor_tables.h"
#include "plxenums.h"
#include "run_state.h"
#include "template_writer.h"
#include "token_reader.h"
#include "type_codes.h"
#include "value_encoder.h"

namespace devtplc {

namespace {

constexpr size_t kMaxObjects = 65535;
// The bits of protocol-services-supported the server keeps.
constexpr uint32_t kStoredServiceBits = 40;

// These bits share one octet with the class from PresentValueClass, so they must stay clear of
// 0x18. A writable, commandable output ends as 0x01 | 0x02 | 0x04 | 0x10 = 0x17.
constexpr uint8_t kRequired = 0x01;
constexpr uint8_t kWritable = 0x02;
constexpr uint8_t kCommandable = 0x04;

// The present-value class of an object type: inputs 0x08, outputs 0x10, values 0x18.
uint8_t PresentValueClass(uint32_t objectType) {
    switch (PlxPresentValueRole(objectType)) {
    case PLX_PV_ROLE_INPUT:
        return 0x08;
    case PLX_PV_ROLE_OUTPUT:
        return 0x10;
    case PLX_PV_ROLE_VALUE:
        return 0x18;
    default:
        return 0;
    }
}

// The number of elements an array property must have for the server to keep
// it; 0 for a free length.
uint32_t FixedElementCount(uint32_t id) {
    switch (id) {
    case PLX_PROP_PRIORITY_ARRAY:
        return 16;
    case PLX_PROP_PRIORITY:
    case PLX_PROP_EVENT_TIME_STAMPS:
        return 3;
    case PLX_PROP_WEEKLY_SCHEDULE:
        return 7;
    default:
        return 0;
    }
}

// The bits of an encoded bit string.
uint32_t BitCount(const Fragment& f) {
    // Length code 5 in the first octet means that a separate length octet follows, so the header
    // is two octets. The octet behind the header counts the unused bits at the end. For 40 bits
    // there are 8 octets: (8 - 2 - 1) * 8 - 0 = 40; for 3 bits, 82 05 E0 gives (3 - 1 - 1) * 8 - 5
    // = 3.
    const auto& o = f.octets;
    const size_t header = (o[0] & 0x07) == 5 ? 2 : 1;
    return static_cast<uint32_t>((o.size() - header - 1) * 8 - o[header]);
}

class Compiler {
public:
    Compiler(std::FILE* tokens, std::FILE* out) : t_(tokens), out_(out), encoder_(t_, run_) {}

    bool failed() const { return t_.failed(); }
    unsigned line() const { return t_.line(); }

    bool Run(const std::string& label) {
        WritePrelude(out_);
        if (!t_.Next())
            return false;
        if (!t_.Is("{"))
            return t_.Fail("{ Expected");
        for (;;) {
            if (!t_.Next())
                return false;
            // Commas are skipped wherever they stand between objects, so a missing, repeated or
            // trailing comma makes no difference.
            if (t_.Is(","))
                continue;
            // Tokens behind this closing brace are not read.
            if (t_.Is("}"))
                break;
            if (!t_.Is("{"))
                return t_.Fail("{ Expected");
            if (!Object())
                return false;
        }
        if (propertyCounts_.empty())
            return t_.Fail("First object description must be 'device' object");
        WriteDevice(out_, propertyCounts_, label);
        return true;
    }

private:
    // One object from its "{" to its "}".
    bool Object() {
        // Tested before any of the object is parsed, so object 65536 fails at its opening brace.
        if (propertyCounts_.size() == kMaxObjects)
            return t_.Fail(Format("More than %zu objects", kMaxObjects));
        rows_.clear();
        objectFlags_ = 0;
        if (!t_.Next())
            return false;
        while (!t_.Is("}")) {
            if (!Property())
                return false;
        }
        return EndObject();
    }

    bool EndObject() {
        // Property() checks the order of properties as they arrive; these two tests catch an
        // object that ends before its first or second property.
        if (rows_.empty())
            return t_.Fail("First property in an object description must be 'object-identifier'");
        if (rows_.size() == 1)
            return t_.Fail("Second property description must be 'object-name'");
        bool relinquishDefault = false;
        // Done at the end because object-type and priority-array may follow present-value. An
        // output with a priority array collects 0x14, which turns a required present-value's 0x01
        // into 0x15.
        for (auto& row : rows_) {
            if (row.id == PLX_PROP_PRESENT_VALUE)
                row.flags |= objectFlags_;
            relinquishDefault |= row.id == PLX_PROP_RELINQUISH_DEFAULT;
        }
        if ((objectFlags_ & kCommandable) != 0 && !relinquishDefault)
            t_.Warn("Property 'priority-array' without 'relinquish-default'");
        const auto object = static_cast<unsigned>(propertyCounts_.size());
        // The count is pushed only after the table is written: pushing it moves the object index
        // on by one.
        WritePropertyTable(out_, object, rows_);
        propertyCounts_.push_back(static_cast<uint32_t>(rows_.size()));
        return true;
    }

    // A property: its name, ":", its value and an optional "W" or "O".
    bool Property() {
        // A copy, because the next call of Next() replaces the reader's text while the name is
        // still needed for messages and for run_.
        const std::string text = t_.text();
        const auto id = LookupName(kPropertyIdentifierNames, text);
        if (!id)
            return t_.Fail(Format("Unknown property identifier '%s'", text.c_str()));
        if (!t_.Next())
            return false;
        if (!t_.Is(":"))
            return t_.Fail(": Expected");
        if (!t_.Next())
            return false;
        if (rows_.empty() && *id != PLX_PROP_OBJECT_IDENTIFIER)
            return t_.Fail("First property in an object description must be 'object-identifier'");
        if (rows_.size() == 1 && *id != PLX_PROP_OBJECT_NAME)
            return t_.Fail("Second property description must be 'object-name'");
        // The object type is known once the identifier is read; every type has one.
        const PropertyDescriptor* descriptor =
            FindPropertyDescriptor(rows_.empty() ? uint32_t{PLX_OBJ_DEVICE} : objectType_, *id);
        // The name may be a known property and still have no descriptor for this object type.
        if (descriptor == nullptr)
            return t_.Fail(
                Format("Property '%s' is not supported now in this object", text.c_str()));
        const auto object = static_cast<unsigned>(propertyCounts_.size());
        const auto number = static_cast<unsigned>(rows_.size());
        // Must precede the encoding: the encoder takes the property and the name of the declared
        // array from run_. The row index is part of that name, so the third property of the first
        // object becomes o0p2.
        run_.StartProperty(*id, text, ValueArrayName(object, number));
        Fragment value;
        const ValueContext ctx{descriptor->type, Placement{true, false, -1}, objectType_};
        // Examine() runs before the output, so a value it refuses is not written.
        if (!encoder_.EncodeValue(ctx, value) || !Examine(*descriptor, value))
            return false;
        // The value's text is an open declaration; the line after it closes the initializer.
        std::fputs(value.text.c_str(), out_);
        std::fputs("};\n", out_);
        rows_.push_back({*id, kRequired});
        return Flags(rows_.back());
    }

    // What the compiler takes from a value, and what the server would refuse.
    bool Examine(const PropertyDescriptor& descriptor, const Fragment& value) {
        // No object is finished while the first one is read, and that one must be the device.
        const bool device = propertyCounts_.empty();
        switch (descriptor.id) {
        case PLX_PROP_OBJECT_IDENTIFIER:
            // From here on the descriptors of the object's other properties are looked up under
            // this type.
            objectType_ = ObjectTypeOf(value);
            if (device && objectType_ != PLX_OBJ_DEVICE)
                return t_.Fail("First object description must be 'device' object");
            break;
        case PLX_PROP_OBJECT_TYPE:
            objectFlags_ |= PresentValueClass(value.octets.back());
            break;
        case PLX_PROP_PRIORITY_ARRAY:
            objectFlags_ |= kCommandable;
            break;
        // Seven octets are the least that hold one element: two for the count, one for the tag and
        // four for the identifier. A shorter value, such as an empty list, skips the test.
        case PLX_PROP_OBJECT_LIST:
            // The count, then the first element's tag octet and identifier.
            if (device && value.size() >= 7 && ObjectTypeAt(value.octets, 3) != PLX_OBJ_DEVICE)
                return t_.Fail(
                    "First item of the 'object-list' property must be 'device' object identifier");
            break;
        case PLX_PROP_PROTOCOL_SERVICES_SUPPORTED:
            if (BitCount(value) > kStoredServiceBits)
                t_.Warn(Format("Property '%s' has more than %u bits", run_.propertyText.c_str(),
                               kStoredServiceBits));
            break;
        default:
            break;
        }
        // Only an array begins with an element count, low octet first: 10 00 is 16. An array given
        // as "?" has count 0 and so draws the warning too. The value is kept either way.
        const uint32_t fixed = FixedElementCount(descriptor.id);
        if (fixed != 0 && HighOf(descriptor.type.code) == kArrayHigh &&
            static_cast<uint32_t>(value.octets[0] | value.octets[1] << 8) != fixed)
            t_.Warn(
                Format("Property '%s' should have %u elements", run_.propertyText.c_str(), fixed));
        return true;
    }

    // "W" makes the property writable, "O" optional; at most one of them.
    bool Flags(PropertyRow& row) {
        // Reads the token behind the value. If it is no flag it stays current for Object(), which
        // takes it as the next property name or the closing brace. "W" turns 0x01 into 0x03, "O"
        // turns it into 0x00.
        if (!t_.Next())
            return false;
        if (t_.Is("W"))
            row.flags |= kWritable;
        else if (t_.Is("O"))
            row.flags &= static_cast<uint8_t>(~kRequired);
        else
            return true;
        return t_.Next();
    }

    // The encoder keeps references to t_ and run_, so both must live as long as it does, and a
    // copied Compiler would still read through the original's members.
    TokenReader t_;
    std::FILE* out_;
    RunState run_;
    ValueEncoder encoder_;
    std::vector<PropertyRow> rows_;
    std::vector<uint32_t> propertyCounts_;
    uint32_t objectType_ = PLX_OBJ_DEVICE;
    uint8_t objectFlags_ = 0;
};

} // namespace

bool CompileTokens(std::FILE* tokens, const std::string& outputName, const std::string& label) {
    std::FILE* out = std::fopen(outputName.c_str(), "w");
    if (out == nullptr) {
        Say(Format("Error: Unable to open output file '%s'\n", outputName.c_str()));
        return false;
    }
    Compiler compiler(tokens, out);
    const bool compiled = compiler.Run(label);
    // Buffered output may fail only when it is flushed, so the result of closing counts as part of
    // writing.
    const bool written = std::fclose(out) == 0;
    if (compiled && written) {
        Say(Format("File '%s' is created; device label is '%s'\n", outputName.c_str(),
                   label.c_str()));
        return true;
    }
    // A failed compilation has normally been reported by the reader; the last message covers a
    // failure that left no report.
    if (compiled)
        Say(Format("Error: Unable to write output file '%s'\n", outputName.c_str()));
    else if (!compiler.failed())
        Say(Format("%u Error: Unknown error\n", compiler.line()));
    // Comes after fclose() because some platforms refuse to remove an open file.
    std::remove(outputName.c_str());
    return false;
}

} // namespace devtplc
