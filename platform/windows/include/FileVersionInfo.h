// Reads the version record that the build puts into each of its ELF files,
// from the file itself, without loading it.
#pragma once

#include <cstdint>
#include <map>
#include <string>

class CFileVersionInfo {
public:
    // False (nothing loaded) when the file cannot be read, is not an ELF
    // file or carries no version record.
    bool Open(const std::string& path);
    // The value of key; empty when nothing is loaded or the key is absent.
    // The records carry one language, so languageCodePage is not used.
    std::string QueryValue(const std::string& key, uint32_t languageCodePage = 0) const;
    std::string GetFileVersion() const { return QueryValue("FileVersion"); }
    // "a,b,c,d" of the dotted file version, missing parts 0; empty when
    // nothing is loaded.
    std::string GetFileVersionNumbers() const;
    void Close() { values_.clear(); }

private:
    std::map<std::string, std::string> values_;
};
