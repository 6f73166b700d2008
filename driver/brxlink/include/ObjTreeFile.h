// Reading objtree.xml, shared by the driver's object-tree reader and the
// console's cache of the same file: the text is checked before the XML
// library parses it.
#pragma once

#include <cstddef>
#include <string>

#include <tinyxml2.h>

// The most attributes an element of objtree.xml carries: a Device's
// Instance, Name, Desc, Services, Address and AddressInfo.
inline constexpr size_t kObjTreeMaxAttributes = 6;

// Loads the file at path into doc; false when it cannot be read or parsed.
// The XML library checks each attribute of an element against all before
// it, so one element of many thousand attributes would take minutes: a
// file holding an element of more than kObjTreeMaxAttributes is refused
// before it is parsed, and refusal says which element, for the caller's
// log (it stays empty on any other failure).
bool LoadObjTreeDocument(tinyxml2::XMLDocument& doc, const char* path, std::string& refusal);
