// Writing objtree.xml so that its bytes agree with its declaration,
// ISO-8859-1, without changing a name that a reader gets back.
#pragma once

#include <string>

#include <tinyxml2.h>

// Writes doc to path. Names arrive as the devices' octets, mostly UTF-8:
// each UTF-8 sequence of a character XML allows is written as a character
// reference ("&#xE9;"), which every XML reader turns into that character
// and tinyxml2 into those very UTF-8 octets again; any other octet above
// ASCII is an ISO-8859-1 character already and is written as it is, which
// tinyxml2 also reads back unchanged. Comments, sections and declarations
// are written as they are. False when the file cannot be written whole.
bool WriteLatin1Document(const tinyxml2::XMLDocument& doc, const std::string& path);
