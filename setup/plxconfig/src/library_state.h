// The library's state for the life of the process: the port table, the
// remembered port-table page, the standalone flag of the dialog, the change
// callback, and the parts the tests replace (the computer, the message box,
// the service control and the store).
#pragma once

#include <memory>
#include <optional>

#include "plx_prompt.h"
#include "plx_service_control.h"
#include "plxconfig.h"
#include "plxregistry.h"
#include "port_table.h"

class QWidget;

namespace plxcfg {

class Library {
public:
    static Library& Instance();

    // Starts the library on the first call; false once its start failed.
    bool Ready();

    bool LoadPortTable();
    bool SavePortTable();
    void FreePortTable() { table_.Free(); }
    PortTable& table() { return table_; }
    // The store the table comes from; valid once Ready.
    plxreg::Store& store() { return *store_; }

    plxprompt::MessageBox& prompt() { return *prompt_; }
    const plxsvc::ControlOptions& service() const { return service_; }
    HostResources& host() { return *host_; }

    // Set before the first call; the tests' replacements.
    void UseHost(std::unique_ptr<HostResources> host);
    void UsePrompt(std::unique_ptr<plxprompt::MessageBox> prompt) { prompt_ = std::move(prompt); }
    void UseService(plxsvc::ControlOptions options) { service_ = std::move(options); }

    bool standalone = false;
    QWidget* page = nullptr;
    PLXCONFIG_CHANGED changed = nullptr;

private:
    Library();

    std::unique_ptr<HostResources> host_;
    std::unique_ptr<plxprompt::MessageBox> prompt_;
    plxsvc::ControlOptions service_;
    std::unique_ptr<plxreg::Store> store_;
    PortTable table_;
    std::optional<bool> started_;
};

} // namespace plxcfg
