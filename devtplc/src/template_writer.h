// The generated source around the encoded values: the prelude with the
// template records, the property table of each object, the object table and
// the device record.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace devtplc {

inline constexpr unsigned kVersionMajor = 4;
inline constexpr unsigned kVersionMinor = 2;
inline constexpr unsigned kVersionBuild = 0;

struct PropertyRow {
    uint32_t id;
    uint8_t flags;
};

void WritePrelude(std::FILE* out);

// "o<object>p<property>", the array that holds a property's value.
std::string ValueArrayName(unsigned object, unsigned property);

void WritePropertyTable(std::FILE* out, unsigned object, const std::vector<PropertyRow>& rows);

// The object table and the device record named by label.
void WriteDevice(std::FILE* out, const std::vector<uint32_t>& propertyCounts,
                 const std::string& label);

} // namespace devtplc
