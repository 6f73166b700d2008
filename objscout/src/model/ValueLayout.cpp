#include "ValueLayout.h"

namespace objscout {

std::string LayOutValue(std::string_view text) {
    std::string out;
    std::string indent;
    bool inParentheses = false;
    const auto newLine = [&] { out += "\r\n" + indent; };
    for (const char c : text) {
        if (c == '}') {
            if (!indent.empty())
                indent.pop_back();
            newLine();
            out += c;
            continue;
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
            newLine();
        }
    }
    return out;
}

} // namespace objscout
