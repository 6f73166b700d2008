// The control entry through which a host drives the port table.
#include "library_state.h"
#include "port_dialogs.h"
#include "stack_restart.h"

namespace plxcfg {

namespace {

int32_t create_page(Library& library, void* argument) {
    PortDialogs* dialogs = Dialogs();
    auto** page = static_cast<QWidget**>(argument);
    if (dialogs == nullptr || page == nullptr)
        return 0;
    QWidget* created = dialogs->CreateTablePage(*page);
    if (created == nullptr)
        return 0;
    library.page = created;
    *page = created;
    return 1;
}

int32_t page_handler(void* argument) {
    PortDialogs* dialogs = Dialogs();
    if (dialogs == nullptr || argument == nullptr)
        return 0;
    *static_cast<void**>(argument) = dialogs;
    return 1;
}

void tell_saved(Library& library) {
    if (library.changed != nullptr)
        library.changed(library.page, 0);
}

int32_t restart(Library& library, void* argument) {
    if (argument == nullptr && !ConfirmRestart(library.prompt()))
        return 1;
    RestartStack(library.prompt(), library.service());
    return 1;
}

} // namespace

} // namespace plxcfg

extern "C" int32_t PelorixPropertiesIoctl(uint32_t code, void* argument) {
    using namespace plxcfg;
    Library& library = Library::Instance();
    if (!library.Ready())
        return 0;
    switch (code) {
    case PLXCONFIG_CREATE_PAGE:
        return create_page(library, argument);
    case PLXCONFIG_PAGE_HANDLER:
        return page_handler(argument);
    case PLXCONFIG_SET_CALLBACK:
        library.changed = reinterpret_cast<PLXCONFIG_CHANGED>(argument);
        return 1;
    case PLXCONFIG_CHECK:
        return Dialogs() != nullptr && Dialogs()->CheckTable(library.page) ? 1 : 0;
    case PLXCONFIG_SAVE: {
        const bool saved = library.SavePortTable();
        tell_saved(library);
        return saved ? 1 : 0;
    }
    case PLXCONFIG_RELOAD: {
        library.FreePortTable();
        const bool loaded = library.LoadPortTable();
        tell_saved(library);
        return loaded ? 1 : 0;
    }
    case PLXCONFIG_RESTART:
        return restart(library, argument);
    default:
        return 0;
    }
}
