#include "plx_text_order.h"

namespace plxtext {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

int Sign(int value) {
    return (value > 0) - (value < 0);
}

// The run of digits that starts at `at`, without its leading zeros (one zero
// is kept for a run of zeros); `at` moves past the run.
std::string_view DigitRun(std::string_view text, size_t& at) {
    size_t end = at;
    while (end < text.size() && IsDigit(text[end]))
        ++end;
    size_t first = at;
    while (first + 1 < end && text[first] == '0')
        ++first;
    at = end;
    return text.substr(first, end - first);
}

// Two runs without leading zeros: the shorter is the smaller number, and
// runs of one length compare digit by digit.
int CompareNumbers(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return Sign(a.compare(b));
}

} // namespace

int CompareNumbersByValue(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            if (const int order = CompareNumbers(DigitRun(a, i), DigitRun(b, j)); order != 0)
                return order;
            continue;
        }
        const auto x = static_cast<unsigned char>(a[i++]);
        const auto y = static_cast<unsigned char>(b[j++]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    return Sign(a.compare(b));
}

} // namespace plxtext
