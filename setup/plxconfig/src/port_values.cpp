// Conversions shared by the port kinds.
#include "port_values.h"

#include <arpa/inet.h>
#include <cctype>
#include <cstdlib>

namespace plxcfg {

// Converts between the stored or typed texts of port fields and their numbers, and reads, writes
// and checks the lists of network numbers. An address stays in network order in both directions.
// ReadDnets keeps a bad number as 0 instead of dropping it, so that DnetsValid can reject the list
// afterwards.
std::optional<uint32_t> ParseDotted(const std::string& text) {
    in_addr address{};
    if (inet_pton(AF_INET, text.c_str(), &address) != 1)
        return std::nullopt;
    return address.s_addr;
}

std::string DottedText(uint32_t address) {
    char text[INET_ADDRSTRLEN];
    in_addr a{};
    a.s_addr = address;
    if (inet_ntop(AF_INET, &a, text, sizeof text) == nullptr)
        return "0.0.0.0";
    return text;
}

std::optional<int64_t> ScanNumber(const std::string& text) {
    const char* start = text.c_str();
    char* end = nullptr;
    // Base 0 picks the notation from the prefix: "0x1F" gives 31 and "010" gives 8. Text after the
    // number is ignored, so "12ab" gives 12.
    const long long number = std::strtoll(start, &end, 0);
    if (end == start)
        return std::nullopt;
    return number;
}

std::string Decimal(uint64_t number) {
    return std::to_string(number);
}

std::optional<std::vector<uint16_t>> ReadDnets(const RegKey& entry) {
    // A missing value stays apart from an empty list: WriteDnets writes nothing for the first.
    if (!entry.HasValue("Ptp_Dnets"))
        return std::nullopt;
    const std::string list = entry.ReadMultiString("Ptp_Dnets", "");
    std::vector<uint16_t> dnets;
    for (size_t at = 0; at < list.size() && list[at] != '\0';) {
        const size_t end = list.find('\0', at);
        const int64_t n = ScanNumber(list.substr(at, end - at)).value_or(0);
        // The range test precedes the cast, since 65537 would otherwise wrap to 1, a valid
        // network.
        dnets.push_back(n <= 0 || n > kMaxNetwork ? 0 : static_cast<uint16_t>(n));
        at = end + 1;
    }
    return dnets;
}

bool WriteDnets(RegWriteKey& entry, const std::optional<std::vector<uint16_t>>& dnets) {
    if (!dnets)
        return true;
    std::vector<std::string> texts;
    for (uint16_t n : *dnets)
        texts.push_back(Decimal(n));
    return entry.WriteMultiString("Ptp_Dnets", texts);
}

bool DnetsValid(const std::optional<std::vector<uint16_t>>& dnets) {
    if (!dnets)
        return true;
    for (uint16_t n : *dnets)
        if (n < 1 || n > kMaxNetwork)
            return false;
    return true;
}

} // namespace plxcfg
