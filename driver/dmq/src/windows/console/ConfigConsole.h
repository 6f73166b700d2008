// The configuration console: a hidden window with the eight settings pages
// on a tab control, shown from the tray icon or the launcher once an
// administrator has logged in, and torn down at the manager's request.
#pragma once

#include <QDialog>
#include <array>
#include <functional>
#include <memory>

#include "ConsoleServices.h"
#include "DmqConsole.h"
#include "DmqConsolePage.h"
#include "plxtypes.h"

class QTabWidget;
class QMenu;
class CTrayIcon;
class CLauncherSocket;

class PLX_EXPORT CConfigConsole : public QDialog, public IDmqConsole {
public:
    static constexpr const char* kCaption = "BACnet configuration console";

    CConfigConsole(DmqConsoleServices services, std::function<void()> ended);
    ~CConfigConsole() override;

    // IDmqConsole
    void Shutdown() override;
    void HistoryTransfer(std::unique_ptr<PELORIX_DEV_OBJ_REFERENCE> reference) override;
    void StartBackup() override;
    void TrayRequest(uint32_t mouseMessage) override;

    // The commands of the window, the tray and its menu.
    void OnOk();
    void OnCancel();
    void OnSaveNow();
    void OnHelp();
    void OpenWithLogin();
    void ShowTrayMenu();
    void ShowAbout();
    void SelectPage(int index);
    void NextPage();
    void PreviousPage();

    int VisiblePage() const;
    CDmqConsolePage* Page(DmqConsoleTab tab) const;
    QMenu* TrayMenu() const { return trayMenu_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void BuildWindow();
    void CreatePages();
    void FitTabs();
    void DestroyPages();

    DmqConsoleServices services_;
    std::function<void()> ended_;
    QTabWidget* tabs_ = nullptr;
    QMenu* trayMenu_ = nullptr;
    std::array<std::unique_ptr<CDmqConsolePage>, static_cast<size_t>(DmqConsoleTab::Count)> pages_;
    std::unique_ptr<CTrayIcon> trayIcon_;
    std::unique_ptr<CLauncherSocket> launcher_;
    bool endedCalled_ = false;
};

// This console with the desktop's services: the one the manager creates
// when no factory is set (DmqSetConsoleFactory).
PLX_EXPORT DmqConsoleFactory DmqConfigConsoleFactory();
