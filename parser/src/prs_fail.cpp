// Turns a failure kind into what the peer or the application is told.
#include "prs_engine.h"

namespace {

// Translates a failure kind into a result code and, where asked for, into octets in the caller's
// area. PrsFail selects a table by the context's mode, uses the kind as the row index and acts on
// the outcome found there. PrsReject writes a reason directly and also serves callers that have no
// failure kind. The bare outcomes return their code and leave the area alone.
enum class Outcome { Reject, Error, BareReject, BareError };

struct FailureAnswer {
    Outcome outcome;
    uint8_t reasonOrClass;
    uint8_t code;
};

// Rows follow the numeric order of the failure kinds. A new kind needs a row in all three tables:
// one left out would be zero-filled and read as Reject with reason 0.
constexpr uint32_t kKinds = 9;

// Reject reasons and error class/code pairs of ANSI/ASHRAE 135 clause 18.
constexpr FailureAnswer kRequest[kKinds] = {
    {Outcome::Reject, 4, 0}, {Outcome::Reject, 3, 0}, {Outcome::Reject, 5, 0},
    {Outcome::Reject, 9, 0}, {Outcome::Error, 5, 41}, {Outcome::Reject, 6, 0},
    {Outcome::Reject, 8, 0}, {Outcome::Reject, 8, 0}, {Outcome::Reject, 8, 0},
};
constexpr FailureAnswer kAnswer[kKinds] = {
    {Outcome::BareReject, 0, 0}, {Outcome::BareReject, 0, 0}, {Outcome::BareReject, 0, 0},
    {Outcome::Reject, 9, 0},     {Outcome::BareError, 0, 0},  {Outcome::BareReject, 0, 0},
    {Outcome::BareReject, 0, 0}, {Outcome::Reject, 8, 0},     {Outcome::Reject, 8, 0},
};
// Kind 2, for example, is an error here with class 5 and code 16, while a request with the same
// kind is rejected with reason 5.
constexpr FailureAnswer kValue[kKinds] = {
    {Outcome::Error, 2, 9},  {Outcome::Error, 2, 9},  {Outcome::Error, 5, 16},
    {Outcome::Reject, 9, 0}, {Outcome::Error, 2, 41}, {Outcome::Error, 2, 37},
    {Outcome::Error, 2, 0},  {Outcome::Reject, 8, 0}, {Outcome::Reject, 8, 0},
};

const FailureAnswer* AnswersOfMode(uint32_t mode) {
    switch (mode) {
    case PRS_MODE_REQUEST:
        return kRequest;
    case PRS_MODE_ANSWER:
        return kAnswer;
    case PRS_MODE_VALUE:
        return kValue;
    default:
        return nullptr;
    }
}

} // namespace

int32_t PrsReject(PRS_CONTEXT* ctx, uint8_t reason) {
    // The area is also null while TryOptional makes its attempt, so a failed attempt leaves no
    // trace in the caller's buffer.
    if (ctx->area != nullptr)
        ctx->area[0] = reason;
    return PRS_REJECTED;
}

int32_t PrsFail(PRS_CONTEXT* ctx, uint32_t kind) {
    const FailureAnswer* answers = AnswersOfMode(ctx->mode);
    if (answers == nullptr || kind >= kKinds)
        return PRS_INTERNAL;
    const FailureAnswer& answer = answers[kind];
    switch (answer.outcome) {
    case Outcome::Reject:
        return PrsReject(ctx, answer.reasonOrClass);
    case Outcome::Error:
        if (ctx->area != nullptr) {
            // Only octets 1 and 3 are written, so the area must hold at least four octets and the
            // caller sees 0 and 2 unchanged.
            ctx->area[1] = answer.reasonOrClass;
            ctx->area[3] = answer.code;
        }
        return PRS_ERROR;
    case Outcome::BareReject:
        return PRS_REJECTED;
    case Outcome::BareError:
        return PRS_ERROR;
    }
    return PRS_INTERNAL;
}
