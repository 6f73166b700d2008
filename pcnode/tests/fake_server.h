// The server seam for tests of the rules: it records each start's request
// and answers with the outcome the test sets.
#pragma once

#include <vector>

#include "ServerStack.h"

class FakeServer : public pcnode::ServerStack {
public:
    pcnode::StartOutcome Start(const pcnode::StartRequest& request) override {
        starts.push_back(request);
        serving = outcome == pcnode::StartOutcome::Started;
        return outcome;
    }
    void Stop() override {
        ++stops;
        serving = false;
    }

    pcnode::StartOutcome outcome = pcnode::StartOutcome::Started;
    bool serving = false;
    int stops = 0;
    std::vector<pcnode::StartRequest> starts;
};
