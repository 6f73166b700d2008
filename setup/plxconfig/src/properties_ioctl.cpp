// The control entry through which a host drives the port table.
#include "library_state.h"
#include "port_dialogs.h"
#include "stack_restart.h"

namespace plxcfg {

namespace {

// Answers a host's requests by code: it hands out the function that creates the embedded page,
// registers the change callback, and checks, saves, reloads or restarts. All requests work on the
// one Library instance, so the callback and page set by earlier calls serve the later ones.
void* create_embedded_page(void* parent) {
    PortDialogs* dialogs = Dialogs();
    if (dialogs == nullptr)
        return nullptr;
    Library& library = Library::Instance();
    library.standalone = false;
    QWidget* page = dialogs->CreateTablePage(static_cast<QWidget*>(parent));
    if (page != nullptr)
        library.page = page;
    return page;
}

// The host gets the page function written through argument, which must point to a
// PLXCONFIG_CREATE_PAGE_FN.
int32_t page_handler(void* argument) {
    if (argument == nullptr)
        return 0;
    *static_cast<PLXCONFIG_CREATE_PAGE_FN*>(argument) = create_embedded_page;
    return 1;
}

void tell_saved(Library& library) {
    // The 0 tells the host that no edit is pending, where the page passes 1.
    if (library.changed != nullptr)
        library.changed(library.page, 0);
}

int32_t restart(Library& library, void* argument) {
    // A non-null argument skips the question. Declining it still returns 1, so the result does not
    // tell whether a restart took place.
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
    case PLXCONFIG_TEMPLATE:
        return 0;
    case PLXCONFIG_PAGE_HANDLER:
        return page_handler(argument);
    case PLXCONFIG_SET_CALLBACK:
        // A null argument switches the notifications off, because the callers test the pointer
        // first.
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
        // The table in memory is dropped before loading, so unsaved edits are lost even if the
        // load fails.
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
