// The configuration store of a fuzz target: a private one, written on the
// first call, whose log goes nowhere, so that the lines that bad input causes
// neither slow the run nor bury its report.
#pragma once

#include <string>

#include "plx_testenv.h"

namespace plxfuzz {

inline void use_private_store(const std::string& body = "") {
    static const plxtest::StackEnv env;
    static const bool written = (plxtest::write_store(env.registry(), "/dev/null", body), true);
    (void)written;
}

} // namespace plxfuzz
