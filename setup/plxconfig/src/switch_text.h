// The switches of a port's parameter texts (Secondary_Info, the P/HTTP Nic,
// the BDT entries): '/' or '-', a name compared without regard to case that
// no letter, digit or '_' continues, and for a value ':' with the value. A
// quoted value runs to the closing quote, two quotes standing for one; an
// unquoted one is the run of letters, digits and '_' after the ':'. The
// service reads the same texts with the same grammar, except that it ends an
// unquoted value at white space only: every text written here quotes its
// strings and writes numbers unquoted, so both read them alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace plxcfg {

bool HasSwitch(const std::string& text, const char* name);
// The value converted as "%i" does (decimal, 0x hexadecimal, 0 octal); 0 for
// a value that does not convert (a quoted one among them); def for a switch
// that is missing or has no value.
int32_t GetSwitchNumber(const std::string& text, const char* name, int32_t def);
// The value cut to size - 1 characters; false, with def cut alike, for a
// switch that is missing or has no value.
bool GetSwitchString(const std::string& text, const char* name, std::string& value, size_t size,
                     std::string_view def);

// A value in quotes with every quote inside doubled.
std::string Quoted(std::string_view text);

} // namespace plxcfg
