/*
 * Encodes a property value by recursive descent, with the type code choosing the routine and the
 * placement deciding what surrounds the result. EncodeValue dispatches; the constructed types call
 * it again for their parts through Inner() and join the fragments. Each routine starts on the
 * value's first token and leaves its last one current, which Braced() relies on when it looks for
 * a comma or brace. RunState carries what one part of a value tells a later one, such as the array
 * index and the property identifier. Only the outermost value is declared as an array.
 */
#include "value_encoder.h"

#include "console.h"
#include "plxenums.h"
#include "type_codes.h"

namespace devtplc {

namespace {

constexpr uint32_t kMaxObjectListLength = 65535;
// The tag number has four bits in the tag octet and 15 there announces an extended tag, so 14 is
// the largest that Opening() and Closing() can form.
constexpr uint32_t kMaxContextTag = 14;

// A value inside another: its own placement, no fixed area.
ValueContext Inner(const ValueContext& outer, const ValueType& type, int contextTag = -1) {
    ValueContext inner{type, Placement{}, outer.objectType};
    inner.where.contextTag = contextTag;
    return inner;
}

// The tag number goes into the high four bits: tag 5 opens with 0x5E and closes with 0x5F.
uint8_t Opening(uint32_t tag) {
    return static_cast<uint8_t>(tag << 4 | 0x0E);
}
uint8_t Closing(uint32_t tag) {
    return static_cast<uint8_t>(tag << 4 | 0x0F);
}

Fragment Wrapped(uint32_t tag, const Fragment& content) {
    Fragment f = OpeningTag(Opening(tag));
    Append(f, content);
    Append(f, ClosingTag(Closing(tag)));
    return f;
}

bool IsNull(const std::string& token) {
    return token == "NULL" || token == "?";
}

} // namespace

bool ValueEncoder::EncodeValue(const ValueContext& ctx, Fragment& out) {
    const uint16_t code = ctx.type.code;
    // These three codes are compared whole before the kind is looked at. Their kinds are 8, 2 and
    // 12, so the general branches below would otherwise take them for a constructed value, a
    // nullable primitive and an array or typed value.
    if (code == kEventParameters)
        return EventParameters(ctx, out);
    if (code == kRecipientOrNull)
        return RecipientOrNull(ctx, out);
    if (code == kTypedByProperty)
        return Typed(ctx, out);
    const uint8_t kind = KindOf(code);
    if (kind == kConstructed)
        return Constructed(ctx, out);
    if (kind == kArrayOrTyped && HighOf(code) == kArrayHigh)
        return Array(ctx, out);
    // "?" means null only for the nullable kinds; for a plain primitive EncodePrimitive receives
    // it.
    if ((kind == kRealOrNull || kind == kPrimitiveOrNull) && IsNull(t_.text())) {
        out = EncodeNull(ctx.type, ctx.where);
    } else if (kind == kPrimitive || kind == kRealOrNull || kind == kPrimitiveOrNull) {
        if (!EncodePrimitive(t_, run_, ctx.type, ctx.where, out))
            return false;
    } else {
        return NotSupported();
    }
    // Constructed values and arrays have returned above and declare themselves, so only primitives
    // and nulls reach this point.
    if (ctx.where.declare)
        out = Declaration(run_.arrayName, nullptr, out);
    return true;
}

bool ValueEncoder::Constructed(const ValueContext& ctx, Fragment& out) {
    const uint16_t code = ctx.type.code;
    // A LIST is known by its high octet alone, as the low octet carries the element type.
    if (HighOf(code) == kListHigh)
        return List(ctx, out);
    if (code == kSequence)
        return Sequence(ctx, out);
    if (code == kChoice)
        return Choice(ctx, out);
    return NotSupported();
}

bool ValueEncoder::NotSupported() {
    return t_.Fail(
        Format("Value of property '%s' is not supported now", run_.propertyText.c_str()));
}

Fragment ValueEncoder::Finish(const ValueContext& ctx, const char* kind, Fragment content) const {
    // The tags go on before the size is taken, so the prefix counts them: six content octets under
    // context tag 2 become 2E, the six, 2F, with a size of 8.
    if (ctx.where.contextTag >= 0)
        content = Wrapped(static_cast<uint32_t>(ctx.where.contextTag), content);
    if (!ctx.where.declare && !ctx.where.reserve)
        return content;
    Fragment body = SizePrefix(content.size());
    Append(body, ctx.where.declare ? Indented(content) : content);
    return ctx.where.declare ? Declaration(run_.arrayName, kind, body) : body;
}

template <typename Item> bool ValueEncoder::Braced(Item item, bool questionEmpties) {
    if (!t_.Is("{"))
        return t_.Fail("{ Expected");
    if (!t_.Next())
        return false;
    if (questionEmpties && t_.Is("?"))
        return SkipToClosingBrace();
    if (t_.Is("}"))
        return true;
    // Each round needs an item that leaves its own last token current. After a comma another item
    // is due, so a closing brace there is handed to item as its first token and does not end the
    // list.
    for (;;) {
        if (!item() || !t_.Next())
            return false;
        if (t_.Is("}"))
            return true;
        if (!t_.Is(","))
            return t_.Fail(", Expected");
        if (!t_.Next())
            return false;
    }
}

bool ValueEncoder::SkipToClosingBrace() {
    // Starts at 1 for the brace Braced() has already read. Nested braces are counted, so the "}"
    // of an inner value does not end the skip.
    for (unsigned depth = 1;;) {
        if (!t_.Next())
            return false;
        if (t_.Is("{"))
            ++depth;
        else if (t_.Is("}") && --depth == 0)
            return true;
    }
}

bool ValueEncoder::ContextTag(uint32_t& tag) {
    if (!t_.Is("["))
        return t_.Fail("Missing Context Tag");
    if (!t_.Next())
        return false;
    const std::string& s = t_.text();
    if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos)
        return t_.Fail("Invalid Context Tag");
    // The digit test above and the length test here keep std::stoul within its range, so it cannot
    // throw.
    if (s.size() > 2 || std::stoul(s) > kMaxContextTag)
        return t_.Fail(Format("Context Tag value '%s' is too big", s.c_str()));
    // Converted before Next(), because s refers to the reader's text and would change with it. On
    // success "]" is current and the caller moves on to the value.
    tag = static_cast<uint32_t>(std::stoul(s));
    if (!t_.Next())
        return false;
    return t_.Is("]") || t_.Fail("] Expected");
}

bool ValueEncoder::List(const ValueContext& ctx, Fragment& out) {
    Fragment content;
    // The low octet of the list's code becomes the high octet of the element's: 0x2820 holds
    // elements of 0x2000, plain Unsigned. Names and members pass to the element unchanged.
    const ValueType element{ElementOf(ctx.type.code), 0, ctx.type.names, ctx.type.members};
    if (!t_.Is("?")) {
        const bool ok = Braced(
            [&] {
                Fragment item;
                if (!EncodeValue(Inner(ctx, element), item))
                    return false;
                Append(content, item);
                return true;
            },
            true);
        if (!ok)
            return false;
    }
    // An empty list comes through here too, so it still gets the tags or size prefix of its
    // placement.
    out = Finish(ctx, "LIST", content);
    return true;
}

bool ValueEncoder::Sequence(const ValueContext& ctx, Fragment& out) {
    Fragment content;
    if (!t_.Is("?")) {
        if (ctx.type.members == nullptr)
            return NotSupported();
        size_t index = 0;
        // A running copy for the members of this sequence; an object identifier inside it does not
        // affect the values outside. Members left over when the brace closes are simply absent.
        uint32_t objectType = ctx.objectType;
        if (!Braced([&] { return Member(ctx, index, content, objectType); }))
            return false;
    }
    out = Finish(ctx, "SEQUENCE", content);
    return true;
}

// One member of a SEQUENCE: application-tagged members take the next value as
// it stands; context-tagged ones are named by "[n]", and members with a lower
// tag than n are absent. An object identifier names the object whose
// properties the members after it refer to.
bool ValueEncoder::Member(const ValueContext& ctx, size_t& index, Fragment& out,
                          uint32_t& objectType) {
    const auto members = ctx.type.members->members;
    if (index >= members.size())
        return t_.Fail("Sequence is too long");
    int tag = -1;
    if (members[index].tag != kApplicationTagged) {
        uint32_t n = 0;
        if (!ContextTag(n))
            return false;
        // Moves over absent members: with tags 0, 1 and 2 and index at 1, "[2]" skips tag 1. An
        // application-tagged member stops the loop, as it cannot be left out this way.
        for (; index < members.size() && members[index].tag != kApplicationTagged &&
               n > members[index].tag;
             ++index) {
            // Clears an index left by an earlier reference; otherwise Array() would take the value
            // after it for a single element or a length.
            if (members[index].type.code == kArrayIndex)
                run_.arrayIndex = -1;
        }
        if (index >= members.size())
            return t_.Fail("Sequence is too long");
        if (members[index].tag != n)
            return t_.Fail(Format("Incorrect Context Tag value [%u]", n));
        if (!t_.Next())
            return false;
        tag = static_cast<int>(n);
    }
    const ValueType& type = members[index++].type;
    ValueContext inner = Inner(ctx, type, tag);
    // Replaces the object type of the whole sequence by the one most recently named in it, which
    // Typed() needs for its lookup.
    inner.objectType = objectType;
    Fragment value;
    if (!EncodeValue(inner, value))
        return false;
    // Possible only after the encoding, as the type is read from the encoded identifier. It
    // applies to the members that follow.
    if (KindOf(type.code) == kPrimitive && TagOf(type.code) == Tag::ObjectIdentifier)
        objectType = ObjectTypeOf(value);
    Append(out, value);
    return true;
}

// A CHOICE: the alternative named by "[n]", or the first one for "?". A
// primitive alternative carries the context tag itself; any other stands
// between opening and closing tag, its lines indented.
bool ValueEncoder::Choice(const ValueContext& ctx, Fragment& out) {
    // An empty set of alternatives is refused because the first one serves as the default for "?".
    if (ctx.type.members == nullptr || ctx.type.members->members.empty())
        return NotSupported();
    const auto& first = ctx.type.members->members.front();
    const devtplc::Member* alternative = &first;
    // Without a context tag there is no "[n]" to select by, so only the default can be read here.
    // The "?" stays current and becomes the value of the first alternative.
    if (first.tag == kApplicationTagged) {
        if (!t_.Is("?"))
            return NotSupported();
    } else if (!t_.Is("?")) {
        uint32_t n = 0;
        if (!ContextTag(n))
            return false;
        alternative = FindChoiceMember(*ctx.type.members, n);
        if (alternative == nullptr)
            return t_.Fail(Format("Incorrect Context Tag value [%u]", n));
        if (!t_.Next())
            return false;
    }
    const bool primitive = KindOf(alternative->type.code) == kPrimitive;
    const int tag = alternative->tag == kApplicationTagged ? -1 : alternative->tag;
    Fragment value;
    if (!EncodeValue(Inner(ctx, alternative->type, primitive ? tag : -1), value))
        return false;
    // This tag belongs to the alternative; the tag of the CHOICE itself is added outside it by
    // Finish(). Constructed alternative 3 under context tag 1 gives 1E 3E ... 3F 1F.
    if (!primitive && tag >= 0)
        value = Wrapped(static_cast<uint32_t>(tag), Indented(value));
    out = Finish(ctx, "CHOICE", value);
    return true;
}

// An ARRAY. Inside another value the current array index picks what is meant:
// the whole array (its elements only), its length (index 0) or one element.
bool ValueEncoder::Array(const ValueContext& ctx, Fragment& out) {
    const ValueType element{ElementOf(ctx.type.code), 0, ctx.type.names, ctx.type.members};
    // A declared array is the property's own value and is read whole, whatever the index. Inside
    // another value, index 0 reads an Unsigned and index 3 one element, either with the context
    // tag meant for the array.
    if (!ctx.where.declare && run_.arrayIndex >= 0) {
        const ValueType type = run_.arrayIndex == 0 ? ValueType{0x2000} : element;
        return EncodeValue(Inner(ctx, type, ctx.where.contextTag), out);
    }
    Fragment content;
    uint32_t count = 0;
    if (!t_.Is("?") && !ArrayElements(ctx, content, count))
        return false;
    // Finish() is not used because a declared array starts with its element count instead of a
    // size, and a nested one has neither.
    if (ctx.where.contextTag >= 0)
        content = Wrapped(static_cast<uint32_t>(ctx.where.contextTag), content);
    if (!ctx.where.declare) {
        out = content;
        return true;
    }
    // After ArrayElements() the current token is the closing brace, so "?" can only be the one
    // that stood for the whole array.
    Fragment body = t_.Is("?") ? Fragment{"00,00 /*itemNumber*/", {0, 0}, true} : ItemCount(count);
    Append(body, Indented(content));
    out = Declaration(run_.arrayName, "ARRAY", body);
    return true;
}

bool ValueEncoder::ArrayElements(const ValueContext& ctx, Fragment& content, uint32_t& count) {
    const ValueType element{ElementOf(ctx.type.code), 0, ctx.type.names, ctx.type.members};
    const bool objectList = ctx.where.declare && run_.property == PLX_PROP_OBJECT_LIST;
    // The object list has a limit of its own; other arrays take theirs from the type. With a limit
    // of 16 the 17th element fails before it is encoded.
    const uint32_t most = objectList ? kMaxObjectListLength : ctx.type.param;
    return Braced([&] {
        if (++count > most)
            return t_.Fail("Array is too long");
        ValueContext inner = Inner(ctx, element);
        // Elements of a declared array ask for a fixed area, which makes Finish() put a size
        // before constructed ones. In a nested array they follow one another without it.
        inner.where.reserve = ctx.where.declare;
        Fragment item;
        if (!EncodeValue(inner, item))
            return false;
        Append(content, item);
        return true;
    });
}

// A value typed by the property the current property identifier names, looked
// up among the properties of the object the value refers to.
bool ValueEncoder::Typed(const ValueContext& ctx, Fragment& out) {
    // The reference must have named its property before this value is reached; without one the
    // lookup is skipped and the error shows "?".
    const PropertyDescriptor* descriptor =
        run_.propertyId ? FindPropertyDescriptor(ctx.objectType, *run_.propertyId) : nullptr;
    if (descriptor == nullptr) {
        const char* name =
            run_.propertyId ? NameAt(kPropertyIdentifierNames, *run_.propertyId) : "?";
        return t_.Fail(Format("Property '%s' is not supported now", name));
    }
    Fragment value;
    // Encoded without the context tag, which then goes around it as a pair. Even a primitive so
    // stands between tags: under context tag 3 it lies between 3E and 3F.
    if (!EncodeValue(Inner(ctx, descriptor->type), value))
        return false;
    out = ctx.where.contextTag >= 0 ? Wrapped(static_cast<uint32_t>(ctx.where.contextTag), value)
                                    : value;
    return true;
}

// Event parameters are only ever the fixed default: BACnetEventParameter choice 5
// (out-of-range) with time delay 0 and the REAL values 0.0.
bool ValueEncoder::EventParameters(const ValueContext& ctx, Fragment& out) {
    if (!t_.Is("?"))
        return NotSupported();
    // The result has 19 octets: the opening and closing tag, two for the time delay under tag 0,
    // and five for each REAL under tags 1 to 3.
    Fragment content = OpeningTag(0x5E);
    Append(content, PrimitiveFragment({0x09}, {0x00}));
    for (uint8_t tag : {0x1C, 0x2C, 0x3C})
        Append(content, PrimitiveFragment({tag}, {0x00, 0x00, 0x00, 0x00}));
    Append(content, ClosingTag(0x5F));
    out = Finish(ctx, "CHOICE", content);
    return true;
}

bool ValueEncoder::RecipientOrNull(const ValueContext& ctx, Fragment& out) {
    ValueContext choice = ctx;
    // Only the code changes; the members stay, and Choice() picks from them. "?" does not reach it
    // from here, because it means null for this type.
    choice.type.code = kChoice;
    if (!IsNull(t_.text()))
        return Choice(choice, out);
    // In a fixed area the null is encoded bare and Finish() adds what surrounds it; elsewhere
    // EncodeNull applies the placement itself.
    out = ctx.where.fixedArea() ? Finish(ctx, "NULL", EncodeNull(ValueType{}, Placement{}))
                                : EncodeNull(ValueType{}, ctx.where);
    return true;
}

} // namespace devtplc
