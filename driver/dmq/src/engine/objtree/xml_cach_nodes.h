// The elements and attributes of objtree.xml, and the small steps of
// reading and writing them: lookups by number, texts made safe for XML, and
// the formats of addresses and services.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <tinyxml2.h>

#include "plxaccess.h"

namespace dmq::objtree {

inline constexpr const char* kDeclaration =
    "xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"";
inline constexpr const char* kObjTree = "ObjTree";
inline constexpr const char* kRefreshTime = "RefreshTime";
inline constexpr const char* kNetwork = "Network";
inline constexpr const char* kDevice = "Device";
inline constexpr const char* kType = "Type";
inline constexpr const char* kObject = "Object";
inline constexpr const char* kId = "Id";
inline constexpr const char* kInstance = "Instance";
inline constexpr const char* kName = "Name";
inline constexpr const char* kDesc = "Desc";
inline constexpr const char* kServices = "Services";
inline constexpr const char* kAddress = "Address";
inline constexpr const char* kAddressInfo = "AddressInfo";

// Object types 0 to 24 have a group; the names are the file's own.
inline constexpr uint32_t kGroupTypes = PLX_OBJ_LAST_STANDARD + 1;
const char* GroupName(uint32_t type);

// An attribute read as an unsigned number; false when it does not read.
bool ReadNumber(const tinyxml2::XMLElement* element, const char* attribute, uint32_t& value);
// The first child named name whose attribute reads as value (or, by text,
// equals text exactly); null when parent is null or none matches.
tinyxml2::XMLElement* FindChild(tinyxml2::XMLElement* parent, const char* name,
                                const char* attribute, uint32_t value);
tinyxml2::XMLElement* FindChildByText(tinyxml2::XMLElement* parent, const char* name,
                                      const char* attribute, const char* text);
// Instance and Name of every child named name.
void ListChildren(tinyxml2::XMLElement* parent, const char* name, std::vector<uint32_t>& instances,
                  std::vector<std::string>& names);

// Sets a text attribute, replacing the characters XML 1.0 forbids.
void SetText(tinyxml2::XMLElement& element, const char* attribute, const char* text);
tinyxml2::XMLElement* NewGroup(tinyxml2::XMLDocument& doc, uint32_t type);

std::string FormatServices(const PELORIX_BIT_STRING& services);
std::string FormatAddress(const PELORIX_ADDRESS& address);
std::string FormatAddressInfo(const PELORIX_ADDRESS& address);
// Both false on a missing text, a missing field or a value out of range.
bool ParseAddress(const char* info, const char* mac, PELORIX_ADDRESS& address);
bool ParseServices(const char* text, PELORIX_BIT_STRING& services);

} // namespace dmq::objtree
