/*
 * Walks a 64-bit ELF file's section headers to the one section that holds the version texts and
 * turns its zero-terminated strings into a key and value map. Opening runs the whole search and
 * reads the file only then; later queries use the map alone. Every read gives its own offset and
 * must deliver its full size, so a truncated file counts as one without a record.
 */
#include "FileVersionInfo.h"

#include <cstdlib>
#include <cstring>
#include <elf.h>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

constexpr char kSection[] = ".pelorix.version";
// No record or section-name table of ours comes near this; a larger one is
// not ours.
constexpr uint64_t kMaxSectionSize = 64 * 1024;

bool ReadAt(std::ifstream& in, uint64_t offset, void* out, size_t size) {
    // An earlier short read leaves the stream's fail bit set, and the seek would then fail too.
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(static_cast<char*>(out), static_cast<std::streamsize>(size));
    return in.gcount() == static_cast<std::streamsize>(size);
}

bool ReadSection(std::ifstream& in, const Elf64_Shdr& header, std::vector<char>& data) {
    // A NOBITS section takes up no bytes in the file, so its offset would lead to unrelated data.
    // The size limit is checked before the resize, so a damaged header cannot ask for a huge
    // buffer.
    if (header.sh_type == SHT_NOBITS || header.sh_size > kMaxSectionSize) {
        return false;
    }
    data.resize(header.sh_size);
    return ReadAt(in, header.sh_offset, data.data(), data.size());
}

// The record's bytes, or false when the file has none.
bool FindRecord(const std::string& path, std::vector<char>& record) {
    std::ifstream in(path, std::ios::binary);
    Elf64_Ehdr elf{};
    // Section headers are read as Elf64_Shdr, so the class and entry size must match. The index
    // test also refuses a file without sections, since 0 >= 0.
    if (!in || !ReadAt(in, 0, &elf, sizeof elf) || std::memcmp(elf.e_ident, ELFMAG, SELFMAG) != 0 ||
        elf.e_ident[EI_CLASS] != ELFCLASS64 || elf.e_shentsize != sizeof(Elf64_Shdr) ||
        elf.e_shstrndx >= elf.e_shnum) {
        return false;
    }
    auto header = [&](unsigned index, Elf64_Shdr& out) {
        return ReadAt(in, elf.e_shoff + uint64_t{index} * sizeof(Elf64_Shdr), &out, sizeof out);
    };
    Elf64_Shdr names{};
    std::vector<char> nameTable;
    if (!header(elf.e_shstrndx, names) || !ReadSection(in, names, nameTable)) {
        return false;
    }
    for (unsigned i = 0; i < elf.e_shnum; ++i) {
        Elf64_Shdr section{};
        if (!header(i, section)) {
            return false;
        }
        // strnlen stops at the table's end, so a last name without a terminator is not read past
        // it.
        if (section.sh_name < nameTable.size() &&
            std::string(nameTable.data() + section.sh_name,
                        strnlen(nameTable.data() + section.sh_name,
                                nameTable.size() - section.sh_name)) == kSection) {
            return ReadSection(in, section, record);
        }
    }
    return false;
}

} // namespace

bool CFileVersionInfo::Open(const std::string& path) {
    // Cleared first, so that a failed open leaves no values of the previous file.
    Close();
    std::vector<char> record;
    if (!FindRecord(path, record)) {
        return false;
    }
    // Zero-terminated key and value pairs; a cut last text is dropped.
    std::vector<std::string> texts;
    size_t start = 0;
    for (size_t i = 0; i < record.size(); ++i) {
        if (record[i] == '\0') {
            texts.emplace_back(record.data() + start, i - start);
            start = i + 1;
        }
    }
    // Texts A, B, C give only A=B, because C has no partner. A repeated key keeps its last value.
    for (size_t i = 0; i + 1 < texts.size(); i += 2) {
        if (!texts[i].empty()) {
            values_[texts[i]] = texts[i + 1];
        }
    }
    return !values_.empty();
}

std::string CFileVersionInfo::QueryValue(const std::string& key, uint32_t) const {
    auto it = values_.find(key);
    return it == values_.end() ? std::string() : it->second;
}

std::string CFileVersionInfo::GetFileVersionNumbers() const {
    std::string version = GetFileVersion();
    if (version.empty()) {
        return {};
    }
    unsigned parts[4] = {};
    std::istringstream in(version);
    std::string part;
    for (unsigned& p : parts) {
        if (!std::getline(in, part, '.')) {
            break;
        }
        // Each part is cut to 16 bits and text without leading digits counts as 0: "2.5" gives
        // "2,5,0,0", and a part of 65537 gives 1.
        p = static_cast<unsigned>(std::strtoul(part.c_str(), nullptr, 10) & 0xFFFF);
    }
    return std::to_string(parts[0]) + "," + std::to_string(parts[1]) + "," +
           std::to_string(parts[2]) + "," + std::to_string(parts[3]);
}
