/*
 * Builds the readable text of one event notification and writes text to the standard output
 * descriptor. EventTrace joins the head, the type line, the lines of the conditional parameters
 * and a closing separator, in that order. Its helpers return pieces of text, and a type or state
 * they do not know adds an empty piece instead of an error. Building and writing share no state,
 * so a trace is a complete string before WriteTrace gets it.
 */
#include "event_trace.h"

#include <unistd.h>

#include <cstdio>

#include "BacGeneral.h"
#include "plxenums.h"

namespace brxlink {

namespace {

constexpr size_t kTraceMax = 1023;
constexpr int32_t kPieceRoom = 256;
constexpr char kSeparator[] = "---------------------------------------------------\n";

// The text ends in a comma because NotifyTypeLine supplies the rest of the line and its newline.
// The older buffer-ready constant prints the plain name, the newer one the name with the 2.
const char* EventTypeLine(DWORD type) {
    switch (type) {
    case PLX_EVENT_TYPE_CHANGE_OF_STATE:
        return "Event type = change of state, ";
    case PLX_EVENT_TYPE_COMMAND_FAILURE:
        return "Event type = command failure, ";
    case PLX_EVENT_TYPE_FLOATING_LIMIT:
        return "Event type = floating limit, ";
    case PLX_EVENT_TYPE_OUT_OF_RANGE:
        return "Event type = out of range, ";
    case PLX_EVENT_TYPE_BUFFER_READY_OLD:
        return "Event type = buffer ready, ";
    case PLX_EVENT_TYPE_BUFFER_READY:
        return "Event type = buffer ready 2, ";
    default:
        return "";
    }
}

const char* NotifyTypeLine(DWORD type) {
    switch (type) {
    case PLX_NOTIFY_ALARM:
        return "Notify type = alarm\n";
    case PLX_NOTIFY_EVENT:
        return "Notify type = event\n";
    case PLX_NOTIFY_ACK_NOTIFICATION:
        return "Notify type = ack_notification\n";
    default:
        return "";
    }
}

// The state is the index into the table: 3 gives HIGH_LIMIT, while 6 or more gives null, on which
// ConditionalLines leaves the line out.
const char* StateName(DWORD state) {
    static const char* const kNames[] = {"NORMAL",     "FAULT",     "OFFNORMAL",
                                         "HIGH_LIMIT", "LOW_LIMIT", "LIFE_SAFETY_ALARM"};
    return state < std::size(kNames) ? kNames[state] : nullptr;
}

// One printer's text as a string.
template <typename Print> std::string Printed(Print print) {
    // Zero filling makes the result an empty string when the printer writes nothing. The 256
    // includes the terminating null, so a piece has at most 255 characters.
    char text[kPieceRoom] = {};
    print(text, kPieceRoom);
    return text;
}

std::string Real(double value) {
    return Printed([&](char* t, int32_t n) { CBacGeneral::PrintReal(t, n, value); });
}

std::string Value(const PELORIX_PROPERTY_CONTENTS& value, PELORIX_PROPERTY_ID property) {
    return Printed(
        [&](char* t, int32_t n) { CBacGeneral::PrintContents(t, n, &value, property, 0); });
}

// The status flags of the event values; null for the kinds that carry none.
const PELORIX_BIT_STRING* StatusFlags(const PELORIX_NOTIFICATION_PARAMETER& v) {
    // The tag decides which member of the event values is read. The returned pointer leads into v
    // and must not outlive it.
    switch (v.Tag) {
    case PLX_EVENT_TYPE_CHANGE_OF_BITSTRING:
        return &v.COBitString.StatusFlags;
    case PLX_EVENT_TYPE_CHANGE_OF_STATE:
        return &v.COState.StatusFlags;
    case PLX_EVENT_TYPE_CHANGE_OF_VALUE:
        return &v.COV.StatusFlags;
    case PLX_EVENT_TYPE_COMMAND_FAILURE:
        return &v.CmdFailure.StatusFlags;
    case PLX_EVENT_TYPE_FLOATING_LIMIT:
        return &v.FloatingLimit.StatusFlags;
    case PLX_EVENT_TYPE_OUT_OF_RANGE:
        return &v.OutOfRange.StatusFlags;
    case PLX_EVENT_TYPE_CHANGE_OF_LIFE_SAFETY:
        return &v.COLifeSafety.StatusFlags;
    case PLX_EVENT_TYPE_UNSIGNED_RANGE:
        return &v.UnsignedRange.StatusFlags;
    default:
        return nullptr;
    }
}

// The lines of the event values that the trace shows for their kind.
std::string ValueLines(const PELORIX_NOTIFICATION_PARAMETER& v) {
    switch (v.Tag) {
    case PLX_EVENT_TYPE_CHANGE_OF_STATE: {
        PELORIX_PROPERTY_CONTENTS state{};
        // v is const, so the call gets a local copy to point at; the copy has to live until Value
        // has printed the contents.
        PELORIX_PROP_STATES copy = v.COState.NewState;
        PelorixInitContentsToVar(&state, PELORIX_DT_PROP_STATES, &copy, sizeof copy);
        return "New state = " + Value(state, PLX_PROP_PRESENT_VALUE) + "\n";
    }
    case PLX_EVENT_TYPE_OUT_OF_RANGE:
        return "Present value = " + Real(v.OutOfRange.ExceedingValue) +
               ", Deadband = " + Real(v.OutOfRange.Deadband) +
               ", Exceeded limit = " + Real(v.OutOfRange.ExceededLimit) + "\n";
    case PLX_EVENT_TYPE_COMMAND_FAILURE:
        return "Present value = " + Value(v.CmdFailure.CmdValue, PLX_PROP_PRESENT_VALUE) +
               ", Feedback value = " + Value(v.CmdFailure.FeedbackValue, PLX_PROP_FEEDBACK_VALUE) +
               "\n";
    case PLX_EVENT_TYPE_FLOATING_LIMIT:
        return "Controlled Var Value = " + Real(v.FloatingLimit.RefValue) +
               ", Setpoint = " + Real(v.FloatingLimit.SetpointValue) +
               ", Error limit = " + Real(v.FloatingLimit.ErrorLimit) + "\n";
    default:
        return "";
    }
}

std::string ConditionalLines(const PELORIX_EN_COND& c, DWORD notifyType) {
    std::string out;
    if (const char* to = StateName(c.ToState))
        out += std::string("toState = ") + to + "\n";
    // An acknowledgement is traced with its toState alone: the former state, the flags and the
    // values are left out.
    if (notifyType == PLX_NOTIFY_ACK_NOTIFICATION)
        return out;
    if (const char* from = StateName(c.FromState))
        out += std::string("fromState = ") + from + "\n";
    if (const PELORIX_BIT_STRING* flags = StatusFlags(c.Values))
        out += "Status flags = " + Printed([&](char* t, int32_t n) {
                   CBacGeneral::PrintBitString(t, n, flags, PLX_PROP_STATUS_FLAGS, 0);
               }) +
               "\n";
    return out + ValueLines(c.Values);
}

} // namespace

std::string EventTrace(const PELORIX_EVENT_INFO& event, const char* tag) {
    // With MandParams null the fields are read from a zeroed record, so the trace still gets its
    // head, with process number 0.
    const PELORIX_EN_MANDATORY empty{};
    const PELORIX_EN_MANDATORY& m = event.MandParams != nullptr ? *event.MandParams : empty;
    std::string out = std::string("Rcv: ") + tag;
    char head[64];
    std::snprintf(head, sizeof head, "Dev=%ld, ", static_cast<long>(event.InitDevice.InstNum));
    out += head;
    out +=
        Printed([&](char* t, int32_t n) { CBacGeneral::PrintObjectID(t, n, &event.InitObject); });
    out += ", ProcID=" +
           Printed([&](char* t, int32_t n) { CBacGeneral::PrintUnsigned(t, n, m.ProcessID); }) +
           ", \n";
    out += EventTypeLine(m.EventType);
    out += NotifyTypeLine(m.NotifyType);
    if (event.CondParams != nullptr)
        out += ConditionalLines(*event.CondParams, m.NotifyType);
    out += kSeparator;
    // Cutting at 1023 less the separator's length and putting the separator there gives exactly
    // 1023 characters, so a shortened trace still ends in its separator line. The sizeof counts
    // the terminating null, hence the 1 taken off.
    if (out.size() > kTraceMax)
        out.replace(kTraceMax - (sizeof kSeparator - 1), std::string::npos, kSeparator);
    return out;
}

void WriteTrace(const std::string& text) {
    // Text still in the stdio buffer goes out first; the write below bypasses that buffer and
    // would otherwise overtake it.
    std::fflush(stdout);
    size_t done = 0;
    // A write may take fewer bytes than offered: if 200 of 300 are taken, the next call starts at
    // byte 200 with 100 left. A result of 0 or less gives up the rest.
    while (done < text.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

} // namespace brxlink
