// Registration of the process identifier that names this process in
// subscriptions, so that notifications reach it.
#pragma once

#include <cstdint>
#include <string>

#include "plxclient.h"

namespace brxlink {

// Registers id with the started client library. Already existing counts as
// success only when this process's library holds the identifier itself (a
// re-registration); held by another application it gives 18 and the reason
// in failure, since a duplicate would lose notifications. Any other refusal
// falls back to a unique identifier, written into id; its failure is
// returned.
PELORIX_STATUS RegisterProcessIdentifier(int32_t& id, std::string& failure);

} // namespace brxlink
