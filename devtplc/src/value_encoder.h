// Reads one property value from the tokens and encodes it as the generated
// source holds it, guided by the value's type from the descriptor tables.
#pragma once

#include "descriptor_tables.h"
#include "fragment.h"
#include "primitive_encoder.h"
#include "run_state.h"
#include "token_reader.h"

namespace devtplc {

struct ValueContext {
    ValueType type;
    Placement where;
    uint32_t objectType = 0; // the object whose properties a typed value names
};

class ValueEncoder {
public:
    ValueEncoder(TokenReader& tokens, RunState& run) : t_(tokens), run_(run) {}

    // Encodes the value that starts at the current token; its last token stays
    // current. A top-level value (where.declare) comes out as the declaration
    // of the array named run.arrayName. Reports errors and returns false.
    bool EncodeValue(const ValueContext& ctx, Fragment& out);

private:
    bool Constructed(const ValueContext& ctx, Fragment& out);
    bool List(const ValueContext& ctx, Fragment& out);
    bool Sequence(const ValueContext& ctx, Fragment& out);
    bool Member(const ValueContext& ctx, size_t& index, Fragment& out, uint32_t& objectType);
    bool Choice(const ValueContext& ctx, Fragment& out);
    bool Array(const ValueContext& ctx, Fragment& out);
    bool ArrayElements(const ValueContext& ctx, Fragment& content, uint32_t& count);
    bool Typed(const ValueContext& ctx, Fragment& out);
    bool EventParameters(const ValueContext& ctx, Fragment& out);
    bool RecipientOrNull(const ValueContext& ctx, Fragment& out);

    // Reads "{" items separated by "," "}", calling item at each item's first
    // token. For a LIST, "?" after "{" means no items and skips to the closing
    // brace; elsewhere it is the first item's value.
    template <typename Item> bool Braced(Item item, bool questionEmpties = false);
    bool SkipToClosingBrace();
    // Reads "[n]" starting at the current token.
    bool ContextTag(uint32_t& tag);

    // A constructed value as its placement wants it: between opening and
    // closing tag, behind a size prefix, or declared.
    Fragment Finish(const ValueContext& ctx, const char* kind, Fragment content) const;
    bool NotSupported();

    TokenReader& t_;
    RunState& run_;
};

} // namespace devtplc
