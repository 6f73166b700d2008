// Registry text read line by line, remembering what each line did, so that a
// change of the store can rewrite only the lines it touches.
#pragma once

#include "plxregistry.h"
#include "reg_syntax.h"

#include <cstddef>

namespace plxreg {

enum class LineKind { other, header, section, erase_section, value, erase_value };

// One logical line: a physical line, or a value line with the lines that
// continue it.
struct TextLine {
    size_t begin = 0; // its octets in the UTF-8 text, line ends included
    size_t end = 0;
    LineKind kind = LineKind::other;
    std::string path;                         // section lines: the key
    size_t section = static_cast<size_t>(-1); // value lines: their section line
    std::string name;                         // value lines: the value's name
};

// How the file was encoded, so that a rewrite keeps it.
enum class Encoding { utf8, utf8_bom, utf16 };

struct ReadText {
    std::string text; // the file as UTF-8, without a byte-order mark
    Encoding encoding = Encoding::utf8;
    std::string odd_octet; // a UTF-16 file's odd last octet, kept for the rewrite
    Dialect dialect = Dialect::version5;
    std::vector<TextLine> lines; // cover the text without gaps
    std::vector<Problem> problems;
};

// Applies the file to tree and returns its lines.
ReadText read_text(std::string_view file, Tree& tree);

} // namespace plxreg
