// Writing the browser's XML files: the declaration both carry, names from
// the network made safe for it, and the write through a temporary file.
#pragma once

#include <string>

#include <tinyxml2.h>

namespace objscout {

// A new document with the declaration version 1.0, ISO-8859-1, standalone.
void AddDeclaration(tinyxml2::XMLDocument& doc);
// text as ISO-8859-1: UTF-8 sequences of characters up to U+00FF become
// their byte, other characters "?"; bytes that are no UTF-8 are taken as
// ISO-8859-1 already. Characters XML 1.0 forbids become "?".
std::string Latin1Text(const std::string& text);
// Saves to path + ".tmp" and renames it over path.
bool SaveReplacing(tinyxml2::XMLDocument& doc, const std::string& path);

} // namespace objscout
