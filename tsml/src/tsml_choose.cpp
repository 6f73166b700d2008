// Choosing the application for a received request.
#include "tsml_choose.h"

#include "tsml_layer.h"
#include "tsml_requests.h"

namespace {

constexpr uint8_t kLastConfirmedWithBit = PLX_CONF_GET_EVENT_INFORMATION;
constexpr uint8_t kLastUnconfirmedWithBit = PLX_UNCONF_UTC_TIME_SYNCHRONIZATION;
constexpr int32_t kFirstUnconfirmedBit = 26;
constexpr uint32_t kMaxPidOctets = 4;

// The notifications whose receiver is chosen by process identifier.
bool is_notification(bool confirmed, uint8_t choice) {
    return confirmed
               ? (choice == PLX_CONF_COV_NOTIFICATION || choice == PLX_CONF_EVENT_NOTIFICATION)
               : (choice == PLX_UNCONF_COV_NOTIFICATION || choice == PLX_UNCONF_EVENT_NOTIFICATION);
}

} // namespace

int32_t TsmlServiceBit(bool confirmed, uint8_t choice) {
    if (confirmed) {
        static constexpr int32_t kHighBits[] = {35, 37, 38, 39}; // choices 26 to 29
        if (choice > kLastConfirmedWithBit)
            return -1;
        return choice < PLX_CONF_READ_RANGE ? choice : kHighBits[choice - PLX_CONF_READ_RANGE];
    }
    if (choice > kLastUnconfirmedWithBit)
        return -1;
    return choice == kLastUnconfirmedWithBit ? 36 : kFirstUnconfirmedBit + choice;
}

uint32_t TsmlNotificationPid(const uint8_t* data, uint32_t length) {
    if (length == 0)
        return 0;
    uint32_t octets = data[0] & 0x07u;
    if (octets == 0 || octets > kMaxPidOctets || octets > length - 1)
        return 0;
    uint32_t pid = 0;
    for (uint32_t i = 1; i <= octets; ++i)
        pid = pid << 8 | data[i];
    return pid;
}

// For notifications the scan goes on past the first candidate: one that
// lists the process identifier is taken at once; failing that, the last
// candidate that serves ReadProperty, else the first candidate.
TSML_USER* TsmlChooseUser(const NL_PORT* port, bool confirmed, uint8_t choice, const uint8_t* data,
                          uint32_t length, uint32_t start) {
    int32_t bit = TsmlServiceBit(confirmed, choice);
    if (bit < 0)
        return nullptr;
    bool notification = is_notification(confirmed, choice);
    uint32_t pid = notification ? TsmlNotificationPid(data, length) : 0;
    bool scan_on = notification && (confirmed || pid != 0);
    TSML_USER* chosen = nullptr;
    for (TSML_USER* u = TsmlNextUser(start); u != nullptr; u = TsmlNextUser(u->user_id + 1)) {
        if (u->port != port || !UserServes(u, static_cast<uint32_t>(bit)))
            continue;
        if (!scan_on || TsmlUserListsPid(u, pid))
            return u;
        if (chosen == nullptr || UserServes(u, PLX_CONF_READ_PROPERTY))
            chosen = u;
    }
    return chosen;
}
