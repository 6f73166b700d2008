/*
 * Spreads a value's one-line text over indented lines: braces open and close a level, and commas
 * outside parentheses end a line. Text in double quotes passes unchanged.
 */
#include "ObjectBrowserRules.h"

namespace dmq::browser {

namespace {

// Walks the text once, keeping the indentation and whether the position is
// inside parentheses or quotes.
class Layout {
public:
    std::string Run(const std::string& text) {
        for (char c : text)
            Take(c);
        return m_out;
    }

private:
    void NewLine() {
        m_out += '\n';
        m_out.append(m_indent, '\t');
    }

    void Take(char c) {
        // Tested before all else, so braces and commas inside a quoted name do not break the line.
        if (c == '"') {
            m_quoted = !m_quoted;
            m_out += c;
            return;
        }
        if (m_quoted) {
            m_out += c;
            return;
        }
        switch (c) {
        case '{':
            m_out += c;
            ++m_indent;
            NewLine();
            break;
        case '}':
            // Keeps a surplus closing brace from wrapping the unsigned indentation round to a huge
            // number.
            if (m_indent > 0)
                --m_indent;
            // The level is lowered first, so the brace lines up with the line that opened it:
            // "{a,b}" becomes "{", tab "a,", tab "b" and "}".
            NewLine();
            m_out += c;
            break;
        case '(':
            ++m_parentheses;
            m_out += c;
            break;
        case ')':
            if (m_parentheses > 0)
                --m_parentheses;
            m_out += c;
            break;
        case ',':
            m_out += c;
            // A group such as "(1,2)" stays on one line.
            if (m_parentheses == 0)
                NewLine();
            break;
        default:
            m_out += c;
        }
    }

    std::string m_out;
    size_t m_indent = 0;
    int m_parentheses = 0;
    bool m_quoted = false;
};

} // namespace

std::string FormatValueText(const std::string& text) {
    return Layout().Run(text);
}

} // namespace dmq::browser
