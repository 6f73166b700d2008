// The dialogs in use: the Qt forms of the port dialogs, the B/IP sheet and
// the port-table page.
#include "qt_port_dialogs.h"

#include "bip_sheet.h"
#include "library_state.h"
#include "port_dialog.h"
#include "port_forms.h"
#include "port_table_page.h"

namespace plxcfg {

namespace {

// Connects the abstract dialog interface to the Qt dialogs and picks the route by the kind of
// port. A B/IP port goes through its own sheet and page functions, while the other kinds share the
// general port dialog functions.
class QtPortDialogs : public PortDialogs {
public:
    bool Edit(Port& port, QWidget* parent) override {
        if (auto* bip = dynamic_cast<BipPort*>(&port)) {
            BipSheet sheet(*bip, parent);
            return sheet.exec() == QDialog::Accepted;
        }
        return PortDialogProc(port, parent) == 1;
    }

    // The port passed in only decides the kind; the values come from the widgets. Only the port is
    // taken from the read result, and the caller owns it.
    std::unique_ptr<Port> CreateFromDialog(const Port& like, QWidget* dialog) override {
        const HostResources& host = Library::Instance().host();
        const WidgetControls controls(dialog);
        if (like.GetKind() == PortKind::Bip)
            return ReadBipPage(PageOf(dialog), controls, host).port;
        return ReadPortDialog(like, controls, host).port;
    }

    void FillDialog(const Port& port, QWidget* dialog) override {
        const HostResources& host = Library::Instance().host();
        WidgetControls controls(dialog);
        if (const auto* bip = dynamic_cast<const BipPort*>(&port))
            FillBipPage(PageOf(dialog), *bip, controls, host);
        else
            FillPortDialog(port, controls, host);
    }

    QWidget* CreateTablePage(QWidget* parent) override {
        return new PortTablePage(parent, Library::Instance().standalone);
    }

    bool CheckTable(QWidget* page) override {
        // A page of another class, or a null one, fails the check instead of passing unchecked.
        auto* table = dynamic_cast<PortTablePage*>(page);
        return table != nullptr && table->rules().CheckPortTable();
    }

private:
    // The object name of a B/IP page has to be its number, since a name that is no number gives 0.
    static BipPage PageOf(QWidget* page) {
        return static_cast<BipPage>(page->objectName().toUInt());
    }
};

} // namespace

// The object is made on the first call and lives until the program ends, so callers may keep the
// reference.
PortDialogs& QtDialogs() {
    static QtPortDialogs dialogs;
    return dialogs;
}

} // namespace plxcfg
