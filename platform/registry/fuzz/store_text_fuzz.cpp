// Fuzz target of the configuration store's text: any file is read without a
// fault, its lines cover the text without gaps, and a rewrite of the file
// reads back as the very tree it was read into, whatever the file held.
#include <cstdlib>
#include <string_view>

#include "plxregistry.h"
#include "reg_read.h"

namespace {

void require(bool holds) {
    if (!holds)
        std::abort();
}

void check_lines(std::string_view file) {
    plxreg::Tree tree;
    const plxreg::ReadText read = plxreg::read_text(file, tree);
    size_t at = 0;
    for (const plxreg::TextLine& line : read.lines) {
        require(line.begin == at && line.end >= line.begin);
        at = line.end;
    }
    require(at == read.text.size());
}

void check_rewrite(std::string_view file) {
    plxreg::Tree tree;
    tree.merge_text(file);
    plxreg::Tree back;
    back.merge_text(plxreg::rewrite_text(file, tree));
    require(back.same_content(tree));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16)
        return 0;
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    check_lines(file);
    check_rewrite(file);
    return 0;
}
