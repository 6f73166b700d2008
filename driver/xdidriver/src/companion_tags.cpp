/*
 * Reads host tags whose addresses are derived from the address of another tag by replacing or
 * appending a few letters. An absent companion silently counts as 0; one that exists but cannot be
 * read also counts as 0 and leaves an entry in the error log. Results are plain integers, with the
 * two ends of a date range packed into one word.
 */
#include "companion_tags.h"

#include "brx_host.h"
#include "driver_log.h"
#include "host_value.h"

namespace xdi {

namespace {

constexpr uint32_t kValueSelector = 11;
// Longer addresses do not leave room for the priority tag's name.
constexpr size_t kLongestPriorityBase = 251;
constexpr uint32_t kHalfWordMask = 0xFFFF;
constexpr int kEndShift = 16;

std::string WithoutCovPrefix(const std::string& address) {
    if (address.empty() || address[0] != '!')
        return address;
    // "!u7.AV.3.PV" and "!7.AV.3.PV" both become "7.AV.3.PV".
    const size_t skip = address.size() > 1 && (address[1] == 'u' || address[1] == 'U') ? 2 : 1;
    return address.substr(skip);
}

enum class Lookup { kFound, kMissing, kUnreadable };

Lookup ReadTag(const HostTagAccess& host, const std::string& address, double* value) {
    uint32_t tagId = 0;
    // Any failed address lookup counts as missing, whatever result the host gave, and so produces
    // no message.
    if (BrxGetGateIdByAddressStr(host.client, host.driver, address.c_str(), &tagId) != BRX_OK)
        return Lookup::kMissing;
    if (BrxGetGateVal(host.client, kValueSelector, tagId, value, 0, 0) != BRX_OK)
        return Lookup::kUnreadable;
    return Lookup::kFound;
}

// One companion of a date range: 0 when missing or unreadable.
uint32_t DayNumberTag(const HostTagAccess& host, const std::string& address) {
    double value = 0;
    switch (ReadTag(host, address, &value)) {
    case Lookup::kFound:
        // Only the low 16 bits stay, so that a start day cannot spill into the half that holds the
        // end day; 65541 would become 5.
        return static_cast<uint32_t>(SaturatedInt(value)) & kHalfWordMask;
    case Lookup::kUnreadable:
        BrxErr(kErrCode, "BAC ERROR: Cannot retrieve the value of %s, use 0 value",
               address.c_str());
        return 0;
    case Lookup::kMissing:
        return 0;
    }
    return 0;
}

// Changes the first occurrence only and returns the text as it was when there is none.
std::string Replaced(std::string text, const char* from, const char* to) {
    const size_t at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, std::char_traits<char>::length(from), to);
    return text;
}

} // namespace

// "!7.AV.3.PV" gives "7.AV.3.PR", and "7.AV.3" without a PV gives the same address by appending.
std::string PriorityTagAddress(const std::string& address) {
    const std::string base = WithoutCovPrefix(address);
    const size_t at = base.find("PV");
    if (at == std::string::npos)
        return base + ".PR";
    return Replaced(base, "PV", "PR");
}

int32_t ReadPriorityTag(const HostTagAccess& host, const char* address) {
    // The length counts without the prefix, as that is what the tag name is built from. The
    // longest accepted base, 251 characters, grows to 254 when ".PR" is appended.
    if (WithoutCovPrefix(address).size() > kLongestPriorityBase) {
        BrxErr(kErrCode,
               "BAC ERROR: Failed to write data to %s, the length of this tag name is too long "
               "to retrieve the priority. Use default priority",
               address);
        return 0;
    }
    const std::string priorityTag = PriorityTagAddress(address);
    double value = 0;
    switch (ReadTag(host, priorityTag, &value)) {
    case Lookup::kFound:
        return SaturatedInt(value);
    case Lookup::kUnreadable:
        BrxErr(kErrCode, "BAC ERROR: Cannot retrieve the value of %s, use default priority",
               priorityTag.c_str());
        return 0;
    case Lookup::kMissing:
        return 0;
    }
    return 0;
}

uint32_t ReadDateRangeTags(const HostTagAccess& host, const std::string& address) {
    const uint32_t start = DayNumberTag(host, Replaced(address, "DRP", "DRS"));
    const uint32_t end = DayNumberTag(host, Replaced(address, "DRP", "DRE"));
    // Start 100 and end 200 give 200 * 65536 + 100 = 13107300.
    return start | (end << kEndShift);
}

} // namespace xdi
