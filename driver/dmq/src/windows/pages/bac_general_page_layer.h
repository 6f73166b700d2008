// The pages' calls over the client layer of this process.
#pragma once

#include "BacGeneral.h"
#include "ConsolePages.h"

// Adapts the client layer to the interface the page rules call, so the rules depend on
// IDmqPageLayer and not on CBacGeneral.
class CBacGeneralPageLayer final : public IDmqPageLayer {
public:
    explicit CBacGeneralPageLayer(CBacGeneral& layer) : layer_(layer) {}

    std::vector<uint16_t> NetworkNumbers() override;
    bool EnableNetwork(unsigned network) override;
    bool DisableNetwork(unsigned network) override;
    std::vector<uint32_t> Devices() override;
    std::string DeviceName(uint32_t instance) override;
    void EnableLog(bool on) override;
    void SetLogSizeLimit(bool on, int megabytes) override;
    void EnableHisLog(bool on) override;
    void SetHisLogSizeLimit(bool on, int megabytes) override;
    void SetHisLogSessionLimit(bool on, int count) override;
    void SetLevel(int level) override;
    void SetFilter(uint16_t filter) override;

private:
    // Held by reference and not owned: the client object must outlive this adapter and whoever
    // still shares it, such as a connect task in progress.
    CBacGeneral& layer_;
};
