#include "ObjTreeFile.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>

namespace {

// Markup whose text holds no attributes: what opens it and what ends it.
struct Skipped {
    std::string_view open;
    std::string_view close;
};
constexpr Skipped kSkipped[] = {
    {"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}, {"<!", ">"}, {"</", ">"}};

// Where the start tag at `at` ends (past its '>'), counting its attributes
// by their quoted values; npos when the text ends first.
size_t StartTagEnd(std::string_view text, size_t at, size_t& attributes) {
    attributes = 0;
    for (size_t i = at + 1; i < text.size(); ++i) {
        if (text[i] == '>')
            return i + 1;
        if (text[i] != '"' && text[i] != '\'')
            continue;
        ++attributes;
        i = text.find(text[i], i + 1);
        if (i == std::string_view::npos)
            break;
    }
    return std::string_view::npos;
}

// The offset of the first start tag of more than limit attributes. One
// pass over the text; comments, sections and declarations are stepped
// over whole, so quotes inside them count for nothing.
std::optional<size_t> CrowdedElement(std::string_view text, size_t limit) {
    size_t at = text.find('<');
    while (at != std::string_view::npos) {
        const std::string_view rest = text.substr(at);
        const auto skipped =
            std::find_if(std::begin(kSkipped), std::end(kSkipped),
                         [&](const Skipped& s) { return rest.starts_with(s.open); });
        size_t next = std::string_view::npos;
        if (skipped != std::end(kSkipped)) {
            next = text.find(skipped->close, at + skipped->open.size());
            if (next != std::string_view::npos)
                next += skipped->close.size();
        } else {
            size_t attributes = 0;
            next = StartTagEnd(text, at, attributes);
            if (attributes > limit)
                return at;
        }
        at = next == std::string_view::npos ? next : text.find('<', next);
    }
    return std::nullopt;
}

bool ReadWhole(const char* path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream whole;
    whole << in.rdbuf();
    text = whole.str();
    return true;
}

} // namespace

bool LoadObjTreeDocument(tinyxml2::XMLDocument& doc, const char* path, std::string& refusal) {
    refusal.clear();
    std::string text;
    if (path == nullptr || !ReadWhole(path, text))
        return false;
    if (const std::optional<size_t> crowded = CrowdedElement(text, kObjTreeMaxAttributes)) {
        const auto line = 1 + std::count(text.begin(), text.begin() + *crowded, '\n');
        refusal = std::string(path) + ": the element at line " + std::to_string(line) +
                  " has more than " + std::to_string(kObjTreeMaxAttributes) +
                  " attributes; the file is not read";
        return false;
    }
    return doc.Parse(text.data(), text.size()) == tinyxml2::XML_SUCCESS;
}
