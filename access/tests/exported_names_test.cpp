// The library exports exactly the routine names of the list in
// exported_names.txt: none missing, none misspelt, none extra.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <elf.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

using Names = std::set<std::string>;

// The set sorts the names and drops repeats, and blank lines are skipped. A file that cannot be
// opened gives an empty set, which the count test below reports.
Names read_expected() {
    std::ifstream in(PLXACCESS_NAMES_FILE);
    Names names;
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            names.insert(line);
    return names;
}

std::vector<char> read_file(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// Returns a pointer into the image, which must outlive it, or null if the range does not fit.
// Dividing the remaining space avoids an overflow in count * sizeof(T): with 100 octets, offset 40
// and 24-octet entries, 60 / 24 = 2 fit and a count of 3 gives null.
template <typename T> const T* at(const std::vector<char>& image, uint64_t offset, uint64_t count) {
    if (offset > image.size() || count > (image.size() - offset) / sizeof(T))
        return nullptr;
    return reinterpret_cast<const T*>(image.data() + offset);
}

// The defined global symbols of the dynamic symbol table of a 64-bit ELF file.
Names defined_dynamic_symbols(const std::vector<char>& image) {
    Names names;
    const auto* ehdr = at<Elf64_Ehdr>(image, 0, 1);
    if (ehdr == nullptr || ehdr->e_ident[EI_CLASS] != ELFCLASS64)
        return names;
    const auto* sections = at<Elf64_Shdr>(image, ehdr->e_shoff, ehdr->e_shnum);
    if (sections == nullptr)
        return names;
    for (unsigned i = 0; i < ehdr->e_shnum; ++i) {
        const Elf64_Shdr& symtab = sections[i];
        // In a dynamic symbol section sh_link is the index of its string table, so it is checked
        // before it indexes the sections.
        if (symtab.sh_type != SHT_DYNSYM || symtab.sh_link >= ehdr->e_shnum)
            continue;
        const Elf64_Shdr& strtab = sections[symtab.sh_link];
        const uint64_t count = symtab.sh_size / sizeof(Elf64_Sym);
        const auto* syms = at<Elf64_Sym>(image, symtab.sh_offset, count);
        const char* strings = at<char>(image, strtab.sh_offset, strtab.sh_size);
        if (syms == nullptr || strings == nullptr)
            continue;
        for (uint64_t s = 0; s < count; ++s) {
            const Elf64_Sym& sym = syms[s];
            const unsigned bind = ELF64_ST_BIND(sym.st_info);
            // Undefined symbols are imports, not exports. Weak ones count, because they can be
            // looked up from outside just like global ones.
            if (sym.st_shndx == SHN_UNDEF || sym.st_name >= strtab.sh_size ||
                (bind != STB_GLOBAL && bind != STB_WEAK))
                continue;
            // strnlen stops at the end of the string table even if the last name has no
            // terminator.
            names.insert(std::string(strings + sym.st_name,
                                     strnlen(strings + sym.st_name, strtab.sh_size - sym.st_name)));
        }
    }
    return names;
}

// std::set_difference needs sorted input, which std::set provides.
Names difference(const Names& a, const Names& b) {
    Names out;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::inserter(out, out.end()));
    return out;
}

// Comparing text instead of sets makes a failure print the names concerned, one per line.
std::string joined(const Names& names) {
    std::string text;
    for (const std::string& name : names)
        text += name + "\n";
    return text;
}

TEST(ExportedNames, TheListHoldsEveryRoutineOnce) {
    // Repeats collapse in the set, so a name listed twice in place of another gives 1394.
    EXPECT_EQ(read_expected().size(), 1395u);
}

TEST(ExportedNames, TheLibraryExportsExactlyTheListedRoutines) {
    const Names expected = read_expected();
    const Names exported = defined_dynamic_symbols(read_file(PLXACCESS_LIBRARY_FILE));
    EXPECT_EQ(joined(difference(expected, exported)), "") << "missing";
    EXPECT_EQ(joined(difference(exported, expected)), "") << "not in the list";
}

TEST(ExportedNames, EveryListedRoutineResolvesAtRunTime) {
    // RTLD_NOW binds the library's undefined functions at load time, so an unresolved one fails
    // the assertion below and not a later call.
    void* library = dlopen(PLXACCESS_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    Names unresolved;
    for (const std::string& name : read_expected())
        if (dlsym(library, name.c_str()) == nullptr)
            unresolved.insert(name);
    EXPECT_EQ(joined(unresolved), "");
    dlclose(library);
}

} // namespace
