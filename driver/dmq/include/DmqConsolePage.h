// A page of the configuration console: a widget on the console's tab
// control with the settings steps of the core's page interface. Each tab's
// page comes from a factory, so that a page's own module can replace the
// stand-in page the console uses until then.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "DmqConsole.h"
#include "plxtypes.h"

// The tabs in their order on the console.
enum class DmqConsoleTab {
    General,
    LogFile,
    TimeSynchronization,
    AlarmRules,
    OtherAlarms,
    ObjectBrowser,
    History,
    Backup,
    Count
};

struct DmqConsoleTabInfo {
    const char* text;
    unsigned helpContext;
    // The slot whose gather and apply steps the page serves, if any.
    std::optional<DmqPageSlot> slot;
};

PLX_EXPORT const DmqConsoleTabInfo& DmqConsoleTabInfoOf(DmqConsoleTab tab);

class PLX_EXPORT CDmqConsolePage : public QWidget, public IDmqPage {
public:
    CDmqConsolePage(DmqConsoleTab tab, QWidget* parent);
    DmqConsoleTab Tab() const { return tab_; }
    unsigned HelpContext() const { return DmqConsoleTabInfoOf(tab_).helpContext; }
    // "Cancel" on the console: drops changes not yet saved to a cache file.
    virtual void ReloadCache() {}
    // The console's request for an automatic history transfer; false when
    // the page does not run transfers (the reference is then left as given).
    virtual bool StartHistoryTransfer(std::unique_ptr<PELORIX_DEV_OBJ_REFERENCE>& /*reference*/) {
        return false;
    }

private:
    DmqConsoleTab tab_;
};

using DmqConsolePageFactory = std::function<std::unique_ptr<CDmqConsolePage>(QWidget* parent)>;
// Sets the factory of a tab's page (null: the stand-in page). Consoles
// created afterwards use it.
PLX_EXPORT void DmqSetConsolePageFactory(DmqConsoleTab tab, DmqConsolePageFactory factory);
PLX_EXPORT std::unique_ptr<CDmqConsolePage> DmqCreateConsolePage(DmqConsoleTab tab,
                                                                 QWidget* parent);
