// The controls of the Ethernet, virtual and ARCNET dialogs and the common
// fields every port dialog starts with (the attached box ends each dialog).
#include <QButtonGroup>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>

#include "control_ids.h"
#include "dialog_builder.h"
#include "port.h"
#include "port_dialog.h"

namespace plxcfg {

namespace {} // namespace

// Builds the controls of the port dialogs, giving each the id under which its value is later
// filled and read. Each function appends to the layout it is handed, so the order of the calls is
// the order on screen. The network number is added only for a port derived from PortWithDnet,
// found by a dynamic cast; a dialog for another port gets no kDnet control from here.
void LayOutCommon(QWidget* dialog, QBoxLayout* layout, const Port& port) {
    QFormLayout* form = ui::AddForm(layout);
    auto* id = ui::MakeEdit(dialog, ctl::kPortId, kPortIdLength, true);
    form->addRow(ui::MakeLabel(dialog, "&Port ID (1..255)", id), id);
    if (dynamic_cast<const PortWithDnet*>(&port) != nullptr) {
        auto* dnet = ui::MakeEdit(dialog, ctl::kDnet, kDnetLength);
        form->addRow(ui::MakeLabel(dialog, "&Network Number (1..65534)", dnet), dnet);
    }
}

void LayOutEthernet(QWidget* dialog, QBoxLayout* layout) {
    QFormLayout* form = ui::AddForm(layout);
    auto* adapter = ui::MakeDropDown(dialog, ctl::kAdapter);
    form->addRow(ui::MakeLabel(dialog, "Network &Interface Card", adapter), adapter);
}

void LayOutArcnet(QWidget* dialog, QBoxLayout* layout) {
    QFormLayout* form = ui::AddForm(layout);
    auto* irq = ui::MakeEdit(dialog, ctl::kIrq, 0, true);
    form->addRow(ui::MakeLabel(dialog, "IR&Q", irq), irq);
    auto* io = ui::MakeEdit(dialog, ctl::kIoPort);
    form->addRow(ui::MakeLabel(dialog, "&IO Port", io), io);
    auto* node = ui::MakeEdit(dialog, ctl::kNodeId);
    // The shortcut is on the o because the common fields already use N for the network number. The
    // letters in this dialog and the common fields all differ, so a new label needs a free one.
    form->addRow(ui::MakeLabel(dialog, "N&ode ID (1..255)", node), node);
    auto* rate = ui::MakeDropDown(dialog, ctl::kRate);
    form->addRow(ui::MakeLabel(dialog, "&Data Rate", rate), rate);
    layout->addWidget(ui::MakeCheck(dialog, ctl::kBackplane, "&Backplane Mode"));

    auto* groups = new QHBoxLayout;
    auto* naks = new QGroupBox(QString::fromUtf8("E&xcessive NAKs"), dialog);
    // Qt makes radio buttons exclusive among those with the same parent. With each group box as
    // parent of its own radios, the NAK choice and the timeout choice do not clear each other.
    auto* naks_layout = new QVBoxLayout(naks);
    naks_layout->addWidget(ui::MakeRadio(naks, ctl::kNaks4, "4 NAKs"));
    naks_layout->addWidget(ui::MakeRadio(naks, ctl::kNaks128, "128 NAKs"));
    naks_layout->addStretch();
    groups->addWidget(naks);
    auto* timeout = new QGroupBox(QString::fromUtf8("Extended &Timeout"), dialog);
    auto* timeout_layout = new QVBoxLayout(timeout);
    // The order is that of the timeout index: radio i gets the id kTimeoutNormal + i, which the
    // filling and reading code also uses, so "x8" stands for index 2.
    const char* const texts[] = {"Normal", "x2", "x8", "x16"};
    for (uint32_t i = 0; i < 4; ++i)
        timeout_layout->addWidget(ui::MakeRadio(timeout, ctl::kTimeoutNormal + i, texts[i]));
    groups->addWidget(timeout);
    layout->addLayout(groups);
    layout->addWidget(ui::MakeCheck(dialog, ctl::kSlowArbitration, "&Slow Arbitration"));
}

} // namespace plxcfg
