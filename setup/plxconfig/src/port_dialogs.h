// The dialogs that edit the ports and the port table. The port model and the
// library's control entry know them only through this interface; the dialog
// layer registers its implementation once it is loaded, and without one the
// dialog operations do nothing and report failure.
//
// Every call comes from the GUI thread of the calling process.
#pragma once

#include <memory>

class QWidget;

namespace plxcfg {

class Port;

class PortDialogs {
public:
    virtual ~PortDialogs() = default;

    // Shows the port's modal dialog; true when the user confirmed and the
    // port took the dialog's values.
    virtual bool Edit(Port& port, QWidget* parent) = 0;
    // A new port of the same kind as like, built from the dialog's controls;
    // nothing when the controls cannot make one.
    virtual std::unique_ptr<Port> CreateFromDialog(const Port& like, QWidget* dialog) = 0;
    virtual void FillDialog(const Port& port, QWidget* dialog) = 0;

    // The port-table page that a host embeds (the maker control code 1 gives):
    // a new page widget under parent, which becomes the remembered dialog.
    virtual QWidget* CreateTablePage(QWidget* parent) = 0;
    // The OK check of the port table on the page (control code 3).
    virtual bool CheckTable(QWidget* page) = 0;
};

// The dialogs in use; nullptr until the dialog layer registers.
PortDialogs* Dialogs();
void SetDialogs(PortDialogs* dialogs);

} // namespace plxcfg
