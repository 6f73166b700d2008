/*
 * Helps write XML files in ISO-8859-1 without losing the old file to a failed write. Latin1Text
 * walks through a text, decodes UTF-8 where it finds it and gives one byte per character, while
 * SaveReplacing writes a finished document beside its target and then renames it. The declaration
 * has to match the bytes Latin1Text produces, or readers would misread names with accents.
 */
#include "xml_file.h"

#include <cstdio>

namespace objscout {
namespace {

// The length of the UTF-8 sequence starting at `at` and its code point; 0
// when the bytes there are not a well-formed sequence.
size_t Utf8Sequence(const std::string& text, size_t at, uint32_t& code) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    size_t length = lead >= 0xF0 && lead < 0xF5 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || at + length > text.size())
        return 0;
    // Drops the length marker of the lead byte. For C3 A9 the length is 2, the mask 0x1F and the
    // start value 3; the loop then gives 3 << 6 | 0x29 = 0xE9.
    code = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
        code = code << 6 | (byte(at + i) & 0x3F);
    }
    return length;
}

// There is no upper limit here, because the caller tests for 0xFF itself.
bool XmlAllowed(uint32_t code) {
    return code >= 0x20 || code == '\t' || code == '\n' || code == '\r';
}

} // namespace

void AddDeclaration(tinyxml2::XMLDocument& doc) {
    doc.InsertFirstChild(
        doc.NewDeclaration(R"(xml version="1.0" encoding="ISO-8859-1" standalone="yes")"));
}

std::string Latin1Text(const std::string& text) {
    std::string out;
    for (size_t at = 0; at < text.size();) {
        uint32_t code = static_cast<unsigned char>(text[at]);
        size_t length = 1;
        // A byte that starts no valid sequence keeps its own value and a length of 1, so a lone E9
        // before a space stays E9.
        if (code >= 0x80) {
            uint32_t decoded = 0;
            if (const size_t n = Utf8Sequence(text, at, decoded); n != 0) {
                code = decoded;
                length = n;
            }
        }
        out += code <= 0xFF && XmlAllowed(code) ? static_cast<char>(code) : '?';
        at += length;
    }
    return out;
}

bool SaveReplacing(tinyxml2::XMLDocument& doc, const std::string& path) {
    const std::string temporary = path + ".tmp";
    // The target has not been touched yet, so after a failed write the old file is still whole and
    // just the partial copy is removed.
    if (doc.SaveFile(temporary.c_str()) != tinyxml2::XML_SUCCESS) {
        std::remove(temporary.c_str());
        return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

} // namespace objscout
