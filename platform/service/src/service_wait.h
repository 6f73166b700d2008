// Waiting for the service to reach a state, polling its status.
#pragma once

#include <chrono>
#include <functional>

#include "plx_service_control.h"

namespace plxsvc::detail {

using QueryFn = std::function<bool(ServiceInfo&)>;
using InfoTest = std::function<bool(const ServiceInfo&)>;

struct WaitTiming {
    std::chrono::milliseconds step;
    std::chrono::milliseconds limit;
    std::chrono::steady_clock::time_point start;
};

// Queries until done holds (true). Fails when a query fails, when gives_up
// holds, or when after a step more than the limit has passed since start.
bool PollService(const QueryFn& query, const InfoTest& done, const InfoTest& gives_up,
                 const WaitTiming& timing);

// Waits for the wanted state; fails as soon as the state is neither the
// wanted one nor the pending one it waits from.
bool WaitForState(State wanted, State from, const QueryFn& query, const WaitTiming& timing);

} // namespace plxsvc::detail
