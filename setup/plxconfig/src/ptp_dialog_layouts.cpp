// The controls of the point-to-point and P/HTTP dialogs, wired to their
// rules, and the two dialogs the point-to-point dialog opens.
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "control_ids.h"
#include "dialog_builder.h"
#include "library_state.h"
#include "port.h"
#include "port_dialog.h"
#include "port_forms.h"

namespace plxcfg {

namespace {

// Builds the widgets of two port dialogs and connects their signals to rules that see the dialog
// through a Controls object. Widgets are found again by object name, the control id as decimal
// text, so a control has to be created before code here looks it up or connects it. The
// point-to-point layout also keeps the mode and the dial text in hidden edits: the two sub-dialogs
// work on those fields, and reading the dialog collects them with the rest. Filling and reading
// the fields happens elsewhere, after the layout has run.
constexpr int kNetworkLength = 6;
// Three digits also let 999 through. The length only limits typing, and the upper bound is
// enforced by PtpPort::Validate.
constexpr int kPerformanceLength = 3;
constexpr int kClientIdLength = 10;
constexpr int kTcpPortLength = 5;
// Also the limit for the dial text handed to its dialog in OpenDialDialog.
constexpr int kHostLength = 255;

// A combo box with its Add and Remove buttons.
QGroupBox* ListGroup(QWidget* dialog, const char* title, const char* label, uint32_t list_id,
                     uint32_t add_id, uint32_t remove_id, int max_length) {
    auto* group = new QGroupBox(QString::fromUtf8(title), dialog);
    auto* rows = new QVBoxLayout(group);
    auto* row = new QHBoxLayout;
    rows->addLayout(row);
    QComboBox* list = ui::MakeEditCombo(dialog, list_id, max_length);
    list->setMinimumContentsLength(12);
    // A null label leaves the combo without a caption of its own, as for the networks, where the
    // group title says enough.
    if (label != nullptr)
        row->addWidget(ui::MakeLabel(dialog, label, list));
    row->addWidget(list, 1);
    QPushButton* add = ui::MakeButton(dialog, add_id, "Add");
    QPushButton* remove = ui::MakeButton(dialog, remove_id, "Remove");
    row->addWidget(add);
    row->addWidget(remove);
    // The id is captured by value because the handler runs long after this function has returned.
    // Passing the dialog as context ends the connection when the dialog is destroyed.
    QObject::connect(list, &QComboBox::editTextChanged, dialog,
                     OnControls(dialog, [list_id](Controls& c) { OnPtpTextChanged(list_id, c); }));
    // Both buttons share one handler, which tells them apart by id. The search by name goes
    // through all descendants of the dialog, so it still finds buttons that the layout has moved
    // under the group box.
    for (uint32_t id : {add_id, remove_id})
        QObject::connect(dialog->findChild<QPushButton*>(QString::number(id)),
                         &QPushButton::clicked, dialog,
                         OnControls(dialog, [id](Controls& c) { OnListCommand(id, c); }));
    return group;
}

// Shared by both dialogs, so the three controls carry the same ids in each and the fill and read
// code can treat them alike.
void LayOutPerformance(QWidget* dialog, QBoxLayout* layout) {
    QFormLayout* form = ui::AddForm(layout);
    auto* performance = ui::MakeEdit(dialog, ctl::kPerformance, kPerformanceLength, true);
    form->addRow(ui::MakeLabel(dialog, "Perf&ormance Index (0..255):", performance), performance);
    layout->addWidget(ui::MakeCheck(dialog, ctl::kPermanent, "P&ermanent"));
    layout->addWidget(ui::MakeCheck(dialog, ctl::kAttached, "&Attached"));
}

// Takes the dial text from its hidden field, lets the user edit it and puts it back only after OK.
// On Cancel EditDialText gives nothing and the field keeps its full text, even where the copy
// passed to the dialog was shortened to 255 characters.
void OpenDialDialog(QWidget* dialog) {
    WidgetControls controls(dialog);
    std::string text = controls.Text(ctl::kDialText);
    if (text.size() > kHostLength)
        text.resize(kHostLength);
    if (std::optional<std::string> edited = EditDialText(dialog, text))
        controls.SetText(ctl::kDialText, *edited);
}

} // namespace

void LayOutPtp(QWidget* dialog, QBoxLayout* layout) {
    QFormLayout* form = ui::AddForm(layout);
    auto* id = ui::MakeEdit(dialog, ctl::kPortId, kPortIdLength, true);
    form->addRow(ui::MakeLabel(dialog, "&Port ID (1..255):", id), id);
    auto* com = ui::MakeDropDown(dialog, ctl::kComPort);
    auto* com_row = new QHBoxLayout;
    com_row->addWidget(com, 1);
    QPushButton* settings = ui::MakeButton(dialog, ctl::kComSettings, "CO&M...");
    com_row->addWidget(settings);
    form->addRow(ui::MakeLabel(dialog, "&COM Port:", com), com_row);
    auto* modem_row = new QHBoxLayout;
    modem_row->addWidget(ui::MakeCheck(dialog, ctl::kModem, "Modem"));
    QPushButton* dial = ui::MakeButton(dialog, ctl::kDial, "&Dial...");
    modem_row->addWidget(dial);
    modem_row->addStretch();
    layout->addLayout(modem_row);

    layout->addWidget(ListGroup(dialog, "Accessible &Networks", nullptr, ctl::kNetworks,
                                ctl::kNetworkAdd, ctl::kNetworkRemove, kNetworkLength));
    // The group is kept in a variable because the outgoing password row is added to it below.
    QGroupBox* passwords =
        ListGroup(dialog, "Passwords", "&Incoming", ctl::kInPasswords, ctl::kInPasswordAdd,
                  ctl::kInPasswordRemove, static_cast<int>(kMaxPasswordLength));
    // The incoming passwords sit in a combo box, not in a plain edit, so they are marked here,
    // while the outgoing edit uses Qt's own password echo mode.
    MarkMasked(dialog->findChild<QComboBox*>(QString::number(ctl::kInPasswords)));
    auto* out_row = new QHBoxLayout;
    auto* out = ui::MakeEdit(dialog, ctl::kOutPassword, static_cast<int>(kMaxPasswordLength));
    out->setEchoMode(QLineEdit::Password);
    out_row->addWidget(ui::MakeLabel(dialog, "O&utgoing", out));
    out_row->addWidget(out, 1);
    // The cast holds because ListGroup gives its box a QVBoxLayout. Changing the layout type there
    // would break this line.
    static_cast<QBoxLayout*>(passwords->layout())->addLayout(out_row);
    layout->addWidget(passwords);
    LayOutPerformance(dialog, layout);

    // These edits belong to no layout and are never shown. They carry the mode and the dial text
    // between FillPtpDialog, the sub-dialogs and ReadPtpDialog, so removing one would lose its
    // value when the dialog is read.
    for (uint32_t hidden : {ctl::kMode, ctl::kDialText})
        ui::MakeEdit(dialog, hidden)->hide();

    // The activated signal comes from a choice by the user and not from a selection made in code,
    // so filling the dialog does not run this rule. FillPtpDialog sets the state of the settings
    // button itself.
    QObject::connect(com, &QComboBox::activated, dialog,
                     OnControls(dialog, [](Controls& c) { OnPtpTextChanged(ctl::kComPort, c); }));
    // The settings dialog object is made anew for each click and lives until OnComSettings
    // returns, which is long enough because the rule uses it within the call.
    QObject::connect(settings, &QPushButton::clicked, dialog,
                     OnControls(dialog, [dialog](Controls& c) {
                         QtSerialSettingsDialog serial(dialog);
                         OnComSettings(c, Library::Instance().prompt(), serial);
                     }));
    // The clicked signal is not sent when code sets the check mark, which is why FillPtpDialog
    // enables or disables the dial button on its own.
    QObject::connect(dialog->findChild<QCheckBox*>(QString::number(ctl::kModem)),
                     &QCheckBox::clicked, dialog,
                     OnControls(dialog, [](Controls& c) { OnListCommand(ctl::kModem, c); }));
    QObject::connect(dial, &QPushButton::clicked, dialog, [dialog] { OpenDialDialog(dialog); });
}

void LayOutPhttp(QWidget* dialog, QBoxLayout* layout) {
    QFormLayout* top = ui::AddForm(layout);
    auto* id = ui::MakeEdit(dialog, ctl::kPortId, kPortIdLength, true);
    top->addRow(ui::MakeLabel(dialog, "&Port ID (1..255):", id), id);
    auto* side = new QGroupBox(QString::fromUtf8("&Type"), dialog);
    auto* side_row = new QHBoxLayout(side);
    // Both radio buttons get the group box as parent. Qt makes radio buttons with a common parent
    // exclude each other, so choosing one clears the other before OnPhttpSide looks at the client
    // button.
    for (auto [radio_id, text] : {std::pair{ctl::kClient, "Client"}, {ctl::kServer, "Server"}}) {
        QRadioButton* radio = ui::MakeRadio(side, radio_id, text);
        side_row->addWidget(radio);
        QObject::connect(radio, &QRadioButton::clicked, dialog, OnControls(dialog, OnPhttpSide));
    }
    side_row->addStretch();
    layout->addWidget(side);
    // Same ids and length as in the point-to-point dialog, so the rules for the network list serve
    // both dialogs unchanged.
    layout->addWidget(ListGroup(dialog, "Accessible &Networks", nullptr, ctl::kNetworks,
                                ctl::kNetworkAdd, ctl::kNetworkRemove, kNetworkLength));
    QFormLayout* form = ui::AddForm(layout);
    auto* client_id = ui::MakeEdit(dialog, ctl::kClientId, kClientIdLength, true);
    form->addRow(ui::MakeLabel(dialog, "P/HTTP Client Id:", client_id), client_id);
    auto* host = ui::MakeEdit(dialog, ctl::kServerHost, kHostLength);
    form->addRow(ui::MakeLabel(dialog, "Server host name:", host), host);
    auto* port = ui::MakeEdit(dialog, ctl::kServerPort, kTcpPortLength, true);
    form->addRow(ui::MakeLabel(dialog, "TCP port of the server:", port), port);
    auto* proxy = ui::MakeEdit(dialog, ctl::kProxyHost, kHostLength);
    form->addRow(ui::MakeLabel(dialog, "Proxy host name:", proxy), proxy);
    auto* proxy_port = ui::MakeEdit(dialog, ctl::kProxyPort, kTcpPortLength, true);
    form->addRow(ui::MakeLabel(dialog, "TCP port of the proxy:", proxy_port), proxy_port);
    LayOutPerformance(dialog, layout);
}

} // namespace plxcfg
