// The frame of the port dialogs.
#include "port_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QVBoxLayout>

#include "control_ids.h"
#include "dialog_builder.h"
#include "library_state.h"
#include "port_forms.h"

namespace plxcfg {

// Bip leaves the switch for the final return, which also covers a value outside the enum, so the
// result is never null.
const char* DialogCaption(PortKind kind) {
    switch (kind) {
    case PortKind::Ethernet:
        return "Ethernet Port Properties";
    case PortKind::Virtual:
        return "Virtual Port Properties";
    case PortKind::Arcnet:
        return "ARCNET (COM20020) Properties";
    case PortKind::Ptp:
        return "Point-To-Point Port Properties";
    case PortKind::Phttp:
        return "Pelorix/HTTP Point-To-Point Port Properties";
    case PortKind::Bip:
        break;
    }
    return "BACnet/IP Port Properties";
}

// The dialog keeps a reference to the port, which must outlive it. Its object name is the numeric
// dialog id as text, such as "500" for Ethernet.
PortDialog::PortDialog(Port& port, QWidget* parent) : QDialog(parent), port_(port) {
    setObjectName(QString::number(port.GetDialogId()));
    setWindowTitle(QString::fromUtf8(DialogCaption(port.GetKind())));
    auto* layout = new QVBoxLayout(this);
    switch (port.GetKind()) {
    case PortKind::Ptp:
        LayOutPtp(this, layout);
        break;
    case PortKind::Phttp:
        LayOutPhttp(this, layout);
        break;
    // Virtual ports get just the common controls and the check box; Ethernet and ARCNET add their
    // own controls in between.
    default:
        LayOutCommon(this, layout, port);
        if (port.GetKind() == PortKind::Ethernet)
            LayOutEthernet(this, layout);
        else if (port.GetKind() == PortKind::Arcnet)
            LayOutArcnet(this, layout);
        layout->addWidget(ui::MakeCheck(this, ctl::kAttached, "&Attached"));
        break;
    }
    layout->addWidget(ui::MakeOkCancel(this));
    WidgetControls controls(this);
    // Filling comes after all the layout calls because it works on the controls they create.
    FillPortDialog(port, controls, Library::Instance().host());
    // The window follows the layout's size hint, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// The base accept, which closes the dialog, runs only when PortDialogOk succeeds; otherwise the
// dialog stays open with the entries as typed.
void PortDialog::accept() {
    Library& library = Library::Instance();
    WidgetControls controls(this);
    Built built = ReadPortDialog(port_, controls, library.host());
    if (PortDialogOk(port_, std::move(built), controls, library.host(), library.prompt()))
        QDialog::accept();
}

// Closing the window or pressing Escape also ends in rejection and so returns 2.
int PortDialogProc(Port& port, QWidget* parent) {
    PortDialog dialog(port, parent);
    return dialog.exec() == QDialog::Accepted ? 1 : 2;
}

} // namespace plxcfg
