// Talking to a Hayes-style modem: waiting for its answers, hanging up, and
// dialling out through the list of telephone numbers.
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "comm_internal.h"
#include "util_config.h"

namespace comm {
namespace {

// The silence kept before and after "+++"; without it a Hayes-style modem takes the three
// characters as data.
constexpr uint32_t kGuardMs = 1500;
constexpr uint32_t kAnswerMs = 1500;
constexpr uint32_t kDialAnswerMs = 45000;
constexpr uint32_t kConnectLineMs = 500;
constexpr uint32_t kCarrierMs = 500;

const char* const kOk[] = {"OK"};
const uint32_t kOkLen[] = {2};

// Returns 0 for OK and -1 otherwise; an answer such as ERROR is not looked for, so it runs into
// the timeout.
int32_t await_ok(COMM_PORT* port) {
    return CommAwaitStrings(port, kOk, kOkLen, 1, kAnswerMs, nullptr, 0);
}

// Takes the oldest octet of the ring, whatever the carrier, waiting until
// `deadline`; false when none came or the port was cancelled.
bool take_octet(Port& port, uint32_t deadline, uint8_t* octet) {
    std::unique_lock lock(port.readLock);
    // The signed difference stays right when the millisecond counter wraps: deadline 5 at time
    // 0xFFFFFFFB leaves 10 ms. Past the deadline the wait is 0, but an octet already in the ring
    // is still taken.
    const int32_t left = static_cast<int32_t>(deadline - now_ms());
    port.readCv.wait_for(lock, std::chrono::milliseconds(left > 0 ? left : 0),
                         [&port] { return port.cancelled || port.ringCount > 0; });
    if (port.cancelled || port.ringCount == 0)
        return false;
    *octet = port.ring[port.ringStart];
    port.ringStart = (port.ringStart + 1) % kRingSize;
    --port.ringCount;
    return true;
}

bool await_carrier(Port& port, uint32_t ms) {
    std::unique_lock lock(port.readLock);
    // Cancelling also ends the wait, so it has to be ruled out afterwards, still under the lock.
    return port.readCv.wait_for(lock, std::chrono::milliseconds(ms), [&port] {
        return port.cancelled || port.carrier;
    }) && !port.cancelled;
}

// The rest of a CONNECT line, up to its carriage return.
std::string connect_text(Port& port) {
    // CommAwaitStrings has already taken these letters out of the ring, so they are put back for
    // the log. One deadline covers the whole line; if no carriage return comes in time, the text
    // so far is returned.
    std::string text = "CONNECT";
    const uint32_t deadline = now_ms() + kConnectLineMs;
    uint8_t octet;
    while (take_octet(port, deadline, &octet) && octet != '\r')
        text += static_cast<char>(octet);
    return text;
}

// Splits the list at white space; a blank text gives no numbers, which CommDialOut refuses.
std::vector<std::string> numbers_of(const char* text) {
    std::vector<std::string> numbers;
    std::istringstream in(text);
    for (std::string n; in >> n;)
        numbers.push_back(n);
    return numbers;
}

int32_t drop_line_twice(COMM_PORT* port) {
    if (DropLine(port) == 0)
        return 0;
    pause(*port, 300);
    return DropLine(port);
}

// Dials one number; true on CONNECT.
bool dial(COMM_PORT* port, const std::string& number) {
    // CONNECT must stay at index 0, which is what the return compares with, and `lengths` must
    // follow the same order. The other answers are listed so that a failed call ends the wait
    // early instead of after 45 seconds.
    static const char* const answers[] = {"CONNECT", "BUSY", "NO DIAL TONE", "ERROR", "NO CARRIER"};
    static const uint32_t lengths[] = {7, 4, 12, 5, 10};
    if (CommSendString(port, port->dialPrefix.c_str()) != 0)
        OSALogMessage(OSA_LOG_DEBUG, "comm: @%d: dialout: write failed", 60);
    OSALogMessage(OSA_LOG_INFO, " comm: @%d: Dialing %s", 61, number.c_str());
    // Prefix and number form one command line: "ATD", then "123" and the carriage return that
    // makes the modem act.
    CommSendString(port, (number + "\r").c_str());
    return CommAwaitStrings(port, answers, lengths, 5, kDialAnswerMs, nullptr, 0) == 0;
}

BOOLEAN finish_dial(COMM_PORT* port, bool connectSeen) {
    // CONNECT alone is not success: the carrier must also be up within kCarrierMs, as the
    // monitoring thread reports it.
    if (connectSeen) {
        const std::string text = connect_text(*port);
        if (await_carrier(*port, kCarrierMs)) {
            OSALogMessage(OSA_LOG_INFO, " comm: @%d: dialout: success: %s", 62, text.c_str());
            return TRUE;
        }
    }
    OSALogMessage(OSA_LOG_INFO, " comm: @%d: dialout: failure", 63);
    return FALSE;
}

} // namespace
} // namespace comm

using namespace comm;

int32_t CommAwaitStrings(COMM_PORT* port, const char* const* strings, const uint32_t* lengths,
                         uint32_t count, uint32_t ms, char* answer, uint32_t answerSize) {
    // One counter per string, holding how many of its leading characters the latest octets match,
    // so an answer may arrive in pieces and amid other text.
    std::vector<uint32_t> match(count, 0);
    uint32_t stored = 0;
    if (answer != nullptr && answerSize > 0)
        answer[0] = '\0';
    const uint32_t deadline = now_ms() + ms;
    uint8_t octet;
    while (take_octet(*port, deadline, &octet)) {
        // One place is kept for the closing zero: an answerSize of 4 stores three octets. Later
        // ones are not stored but still take part in the matching.
        if (answer != nullptr && stored + 1 < answerSize) {
            answer[stored++] = static_cast<char>(octet);
            answer[stored] = '\0';
        }
        for (uint32_t i = 0; i < count; ++i) {
            if (lengths[i] == 0)
                continue;
            if (static_cast<char>(octet) == strings[i][match[i]])
                ++match[i];
            else
                match[i] = static_cast<char>(octet) == strings[i][0] ? 1 : 0;
            if (match[i] == lengths[i]) {
                OSALogMessage(OSA_LOG_DEBUG, "comm: @%d: got %s", 50, strings[i]);
                // When two strings complete on the same octet, the lower index wins. Whatever
                // follows the match stays in the ring for the next reader.
                return static_cast<int32_t>(i);
            }
        }
    }
    OSALogMessage(OSA_LOG_INFO, " comm: @%d: wait_timeout", 51);
    // Stands for a cancelled port as well as for a timeout.
    return -1;
}

int32_t DropLine(COMM_PORT* port) {
    OSALogMessage(OSA_LOG_INFO, " comm: @%d: dropline", 52);
    if (port->direct) {
        OSALogMessage(OSA_LOG_ERROR, "comm: @%d: Hangup - not a modem", 53);
        return -1;
    }
    // Dialogues are counted, so this one may nest inside CommDialOut's without letting CommRead go
    // on when it ends.
    Dialogue dialogue(*port);
    // Drops old input, so that an earlier OK is not taken for the answer to the commands below.
    discard(*port);
    // With the carrier up the modem passes octets through as data, so "+++" must first bring it
    // back to command mode. The answer is not checked; the hang-up string is sent in either case.
    if (connected(*port)) {
        pause(*port, kGuardMs);
        CommSendString(port, "+++");
        await_ok(port);
        pause(*port, kGuardMs);
    }
    CommSendString(port, port->hangString.c_str());
    const int32_t result = await_ok(port);
    if (result != 0)
        OSALogMessage(OSA_LOG_ERROR, "comm: @%d: DropLine Failed", 54);
    discard(*port);
    // Rings counted before the hang-up must not count towards the next call.
    port->ringCounter = 0;
    return result;
}

int32_t CommHangUp(COMM_PORT* port) {
    if (port->direct)
        return DropLine(port);
    const int32_t result = DropLine(port);
    // A modem gets a second try; the first result is dropped and the second one decides.
    return result == 0 ? 0 : DropLine(port);
}

BOOLEAN CommDialOut(COMM_PORT* port, uint32_t limitMs) {
    OSALogMessage(OSA_LOG_DEBUG, "comm: @%d: dialout called", 55);
    if (!init_port(*port, false))
        OSALogMessage(OSA_LOG_ERROR, "comm: @%d: CommDialOut: failed to init port", 56);
    if (port->direct) {
        OSALogMessage(OSA_LOG_INFO, " comm: @%d: CommDialOut: not a modem", 57);
        return TRUE;
    }
    Dialogue dialogue(*port);
    int32_t retries = -1;
    const bool limited = CmdLineGetInt(port->params.c_str(), "retries", &retries) != FALSE;
    // Without the "retries" key the passes are unlimited, and only the time limit, cancelling or a
    // failed hang-up ends the dialling.
    if (limited && retries <= 0) {
        // No pass through the list is allowed: nothing was dialled, so
        // nothing is connected.
        OSALogMessage(OSA_LOG_INFO, " comm: @%d: CommDailOut: called with retries 0", 58);
        return FALSE;
    }
    if (!CmdLineIsKeyPresent(port->params.c_str(), "phones")) {
        OSALogMessage(OSA_LOG_ERROR, "comm: @%d: CommDialOut: phones expected in parameters line",
                      59);
        return FALSE;
    }
    char phones[kTextMax + 1];
    std::vector<std::string> numbers;
    if (CmdLineGetString(port->params.c_str(), "phones", phones, sizeof phones))
        numbers = numbers_of(phones);
    if (numbers.empty()) {
        OSALogMessage(OSA_LOG_ERROR, "comm: @%d: CommDialOut:\tphones key has wrong format", 64);
        return FALSE;
    }
    int32_t interval = 1;
    CmdLineGetInt(port->params.c_str(), "interval", &interval);
    uint32_t pauseMs = interval > 0 ? static_cast<uint32_t>(interval) * 1000 : 0;
    const uint32_t start = now_ms();
    size_t next = 0;
    int32_t passes = 0;
    while (!port->cancelled) {
        // Unsigned subtraction survives a wrap of the counter. The limit is checked only between
        // numbers, so a call under way can run past it.
        if (now_ms() - start > limitMs) {
            OSALogMessage(OSA_LOG_INFO, " comm: @%d: dialout: globat timeout reached", 65);
            break;
        }
        if (drop_line_twice(port) != 0) {
            OSALogMessage(OSA_LOG_ERROR, "comm: @%d: dialout: drop line failed twice, exiting", 66);
            return FALSE;
        }
        // Adds 0 to pauseMs - 1, so an interval of 1 first waits 1000 to 1999 ms. The test for 0
        // avoids a division by zero.
        const uint32_t jitter = pauseMs > 0 ? static_cast<uint32_t>(std::rand()) % pauseMs : 0;
        if (!pause(*port, pauseMs + jitter))
            break;
        // The pause grows by a third for each number: 1000, 1333, 1777 ms.
        pauseMs += pauseMs / 3;
        // The end of a pass is noticed one round later, after another hang-up and pause. With
        // three numbers and 2 retries, six calls are made and the seventh round stops.
        if (next == numbers.size()) {
            next = 0;
            if (limited && ++passes >= retries) {
                OSALogMessage(OSA_LOG_INFO, " comm: @%d: dialout: max_retries reached", 67);
                break;
            }
        }
        const std::string& number = numbers[next++];
        if (connected(*port)) {
            OSALogMessage(OSA_LOG_DEBUG, "comm: @%d: dialout: somehow we got connected", 68);
            return finish_dial(port, true);
        }
        // The first CONNECT settles the result: if the carrier does not follow, finish_dial
        // returns FALSE and the remaining numbers are not tried.
        if (dial(port, number))
            return finish_dial(port, true);
    }
    // Reached when the port is cancelled, the time is up or the retries are used.
    return finish_dial(port, false);
}
