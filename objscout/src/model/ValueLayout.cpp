/*
 * Spreads a printed value over lines, indented by one tab per open brace, in a single pass. With
 * Slots the elements of the outermost list are numbered from 1: "{5,7}" becomes the lines "{", "1:
 * 5,", "2: 7" and "}", the middle two indented.
 */
#include "ValueLayout.h"

namespace objscout {

std::string LayOutValue(std::string_view text, ListNumbers numbers) {
    std::string out;
    std::string indent;
    bool inParentheses = false;
    // The element that starts next in the outermost list, and whether its
    // number is due before its first character.
    size_t element = 0;
    bool numberDue = false;
    const auto newLine = [&] {
        out += "\r\n" + indent;
        numberDue = numbers == ListNumbers::Slots && indent.size() == 1;
    };
    for (const char c : text) {
        if (c == '}') {
            if (!indent.empty())
                indent.pop_back();
            newLine();
            // Closing an inner list returns to depth one, where newLine asks for a number; without
            // the reset it would land before the comma after the brace.
            numberDue = false;
            out += c;
            continue;
        }
        if (numberDue) {
            out += std::to_string(++element) + ": ";
            numberDue = false;
        }
        out += c;
        if (c == '(') {
            inParentheses = true;
        } else if (c == ')') {
            inParentheses = false;
        } else if (c == ',' && !inParentheses) {
            newLine();
        } else if (c == '{') {
            indent += '\t';
            if (indent.size() == 1)
                element = 0;
            newLine();
        }
    }
    return out;
}

} // namespace objscout
