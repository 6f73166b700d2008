// The library's process-wide state and its lazy start.
#include "library_state.h"

#include <cstdio>

#include "plx_prompt_qt.h"
#include "qt_port_dialogs.h"

namespace plxcfg {

// Holds the one Library object of the process, whose store and port table are loaded by the first
// Ready call and not by the constructor.
Library& Library::Instance() {
    static Library library;
    return library;
}

Library::Library()
    : host_(std::make_unique<SystemHost>()), prompt_(std::make_unique<plxprompt::QtMessageBox>()),
      table_(*host_) {
    service_.program = PLX_SERVICE_PROGRAM;
    SetDialogs(&QtDialogs());
}

void Library::UseHost(std::unique_ptr<HostResources> host) {
    // The table gets the new host while the old one still exists; the assignment below destroys
    // the old one.
    table_.SetHost(*host);
    host_ = std::move(host);
}

bool Library::Ready() {
    if (!started_) {
        std::fputs("PLXCONFIG: Hosting platform is Linux.\n", stderr);
        store_ = std::make_unique<plxreg::Store>(plxreg::default_store_path());
        // A failed load is stored as false, so later calls return false without trying again.
        started_ = LoadPortTable();
    }
    return *started_;
}

bool Library::LoadPortTable() {
    return table_.Load(*store_);
}

bool Library::SavePortTable() {
    return table_.Save(*store_);
}

} // namespace plxcfg
