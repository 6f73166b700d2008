/*
 * Supplies the steps by which the cache reads and writes objtree.xml: finding children by
 * attribute, making elements and converting addresses and services to text and back. The functions
 * share no state and work on the elements or structures they are given. Each Format function has
 * its counterpart in a Parse function, with ParseAddress taking the two address texts together, so
 * a change of format must be made on both sides.
 */
#include "xml_cach_nodes.h"

#include <cstdio>
#include <cstring>

using tinyxml2::XMLElement;

namespace dmq::objtree {
namespace {

// Indexed by object type number, so the order must not change: 0 is "Analog Inputs" and 24 "Pulse
// Converters".
constexpr const char* kGroupNames[kGroupTypes] = {"Analog Inputs",
                                                  "Analog Outputs",
                                                  "Analog Values",
                                                  "Binary Inputs",
                                                  "Binary Outputs",
                                                  "Binary Values",
                                                  "Calendars",
                                                  "Commands",
                                                  "Devices",
                                                  "Event Enrollments",
                                                  "Files",
                                                  "Groups",
                                                  "Loops",
                                                  "Multistate Inputs",
                                                  "Multistate Outputs",
                                                  "Notification Classes",
                                                  "Programs",
                                                  "Schedules",
                                                  "Averagings",
                                                  "Multistate Values",
                                                  "Trendlogs",
                                                  "Life safety points",
                                                  "Life safety zones",
                                                  "Accumulators",
                                                  "Pulse Converters"};

// The format strings of FormatServices and ParseServices spell out five fields and must change
// together with this number.
constexpr unsigned kServiceBytes = 5;
constexpr unsigned kMaxByte = 0xFF;
constexpr unsigned kMaxNetwork = 0xFFFF;
constexpr char kReplacement = '?';

// XML 1.0 allows no control character but tab, line feed and return.
bool Allowed(unsigned char c) {
    // Octets from 0x80 up pass as well, so UTF-8 names stay whole.
    return c >= 0x20 || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

// Null for a type of 25 or more, which has no group in the file.
const char* GroupName(uint32_t type) {
    return type < kGroupTypes ? kGroupNames[type] : nullptr;
}

// The caller's value is left untouched on failure, because the number is first read into a local.
bool ReadNumber(const XMLElement* element, const char* attribute, uint32_t& value) {
    unsigned read = 0;
    if (element->QueryUnsignedAttribute(attribute, &read) != tinyxml2::XML_SUCCESS)
        return false;
    value = read;
    return true;
}

XMLElement* FindChild(XMLElement* parent, const char* name, const char* attribute, uint32_t value) {
    // A null parent ends the loop at once, so the result of one lookup can be passed to the next
    // without a check between them.
    for (XMLElement* child = parent != nullptr ? parent->FirstChildElement(name) : nullptr;
         child != nullptr; child = child->NextSiblingElement(name)) {
        uint32_t read;
        if (ReadNumber(child, attribute, read) && read == value)
            return child;
    }
    return nullptr;
}

XMLElement* FindChildByText(XMLElement* parent, const char* name, const char* attribute,
                            const char* text) {
    for (XMLElement* child = parent != nullptr ? parent->FirstChildElement(name) : nullptr;
         child != nullptr; child = child->NextSiblingElement(name)) {
        const char* own = child->Attribute(attribute);
        // A child without the attribute never matches, not even when text is null.
        if (own != nullptr && text != nullptr && std::strcmp(own, text) == 0)
            return child;
    }
    return nullptr;
}

// Appends to both vectors without clearing them. A child whose instance does not read is skipped
// in both, so equal indexes keep naming the same child; a missing name becomes an empty string.
void ListChildren(XMLElement* parent, const char* name, std::vector<uint32_t>& instances,
                  std::vector<std::string>& names) {
    for (XMLElement* child = parent->FirstChildElement(name); child != nullptr;
         child = child->NextSiblingElement(name)) {
        uint32_t instance;
        if (!ReadNumber(child, kInstance, instance))
            continue;
        const char* text = child->Attribute(kName);
        instances.push_back(instance);
        names.emplace_back(text != nullptr ? text : "");
    }
}

void SetText(XMLElement& element, const char* attribute, const char* text) {
    // Works on a copy, since text belongs to the caller and must not be null. Characters are
    // replaced one for one, so a name with a forbidden control character keeps its length.
    std::string safe(text);
    for (char& c : safe)
        if (!Allowed(static_cast<unsigned char>(c)))
            c = kReplacement;
    element.SetAttribute(attribute, safe.c_str());
}

// The type must be below kGroupTypes, or GroupName has no name to give. The element belongs to doc
// but hangs nowhere until the caller inserts it.
XMLElement* NewGroup(tinyxml2::XMLDocument& doc, uint32_t type) {
    XMLElement* group = doc.NewElement(kType);
    group->SetAttribute(kName, GroupName(type));
    group->SetAttribute(kId, type);
    return group;
}

std::string FormatServices(const PELORIX_BIT_STRING& services) {
    char text[32];
    // Single digits are padded with a space, not a zero: 05 and FF give " 5:ff". The scan in
    // ParseServices skips that space, so the text reads back.
    std::snprintf(text, sizeof text, "%2x:%2x:%2x:%2x:%2x", services.Bits[0], services.Bits[1],
                  services.Bits[2], services.Bits[3], services.Bits[4]);
    return text;
}

std::string FormatAddress(const PELORIX_ADDRESS& address) {
    char text[40];
    const BYTE* m = address.MAC;
    // All seven octets are written whatever MACLength says; the length itself travels in the text
    // of FormatAddressInfo.
    std::snprintf(text, sizeof text, "%x:%x:%x:%x:%x:%x:%x", m[0], m[1], m[2], m[3], m[4], m[5],
                  m[6]);
    return text;
}

// Remote flag, network number and MAC length in decimal: a remote device on network 100 with a
// six-octet MAC gives "1:100:6".
std::string FormatAddressInfo(const PELORIX_ADDRESS& address) {
    char text[40];
    std::snprintf(text, sizeof text, "%u:%u:%u", static_cast<unsigned>(address.Remote),
                  static_cast<unsigned>(address.NetworkNumber),
                  static_cast<unsigned>(address.MACLength));
    return text;
}

// The address is filled only after every check has passed, so on false it still holds what the
// caller put there.
bool ParseAddress(const char* info, const char* mac, PELORIX_ADDRESS& address) {
    if (info == nullptr || mac == nullptr)
        return false;
    unsigned remote, network, length;
    unsigned m[PELORIX_MAC_SIZE];
    // sscanf returns the number of fields converted: "1:100" gives 2 and is refused.
    if (std::sscanf(info, "%u:%u:%u", &remote, &network, &length) != 3)
        return false;
    if (std::sscanf(mac, "%x:%x:%x:%x:%x:%x:%x", &m[0], &m[1], &m[2], &m[3], &m[4], &m[5], &m[6]) !=
        static_cast<int>(PELORIX_MAC_SIZE))
        return false;
    // The file may be edited by hand: only values an address can hold.
    if (remote > 1 || network > kMaxNetwork || length > PELORIX_MAC_SIZE)
        return false;
    // The scan sets no width, so "1ff" is read as 511 and has to be caught here before the cast
    // would cut it to FF.
    for (unsigned byte : m)
        if (byte > kMaxByte)
            return false;
    address.Remote = static_cast<BYTE>(remote);
    address.NetworkNumber = static_cast<WORD>(network);
    address.MACLength = length;
    for (unsigned i = 0; i < PELORIX_MAC_SIZE; ++i)
        address.MAC[i] = static_cast<BYTE>(m[i]);
    return true;
}

bool ParseServices(const char* text, PELORIX_BIT_STRING& services) {
    if (text == nullptr)
        return false;
    unsigned b[kServiceBytes];
    // The width of two stops "1ff" after 1f, where the expected colon does not follow, so the
    // count falls short and the text is refused.
    if (std::sscanf(text, "%2x:%2x:%2x:%2x:%2x", &b[0], &b[1], &b[2], &b[3], &b[4]) !=
        static_cast<int>(kServiceBytes))
        return false;
    for (unsigned i = 0; i < kServiceBytes; ++i)
        services.Bits[i] = static_cast<BYTE>(b[i]);
    return true;
}

} // namespace dmq::objtree
