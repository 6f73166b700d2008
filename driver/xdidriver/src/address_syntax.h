// The syntax of a property tag's address:
//   [ "!" [ "u" | "U" ] ] [ mode "." ] device "." type "." instance
//   [ "." property [ "." sub-property ] ]
// Mode M names the device and the object; S and N (the default) number them.
#pragma once

#include <cstdint>
#include <string>

#include "BacClientTypes.h"
#include "plxaccess.h"

class CBacGeneral;

namespace xdi {

// The instance a name that the object tree does not know stands for.
inline constexpr uint32_t kUnknownInstance = 4194303;

struct PropertyAddress {
    COVTYPE cov = COV_NONE;
    uint32_t device = 0;
    PELORIX_OBJECT_ID object{};
    uint32_t property = 0;
    std::string subProperty;
};

enum class SyntaxFault { kNone, kEmpty, kDevice, kObjectType, kObjectInstance, kProperty };

// Reads text (zero-terminated; never read past its end). Names are resolved
// through the client's object tree.
SyntaxFault ParsePropertyAddress(const char* text, CBacGeneral& client, PropertyAddress* out);

// The object type of an abbreviation "AI" to "PC", or -1.
int32_t ObjectTypeOfAbbrev(const std::string& text);
// The property of an abbreviation, or -1.
int32_t PropertyOfAbbrev(const std::string& text);

} // namespace xdi
