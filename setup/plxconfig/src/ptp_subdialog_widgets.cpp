// The serial settings dialog and the dial and modem dialog on screen.
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "control_ids.h"
#include "dialog_builder.h"
#include "library_state.h"
#include "port_dialog.h"

namespace plxcfg {

namespace {

// Puts the dial and modem dialog and the serial settings dialog on screen, while the rules for
// their fields live in functions that see only Controls. Both are modal: the caller's values are
// filled in, exec runs, and the result is taken from the dialog object before it goes out of
// scope. They differ in how they close: the dial dialog may refuse OK and stay open, whereas the
// serial dialog accepts at once and is read afterwards.
constexpr uint32_t kDialDialogId = 507;
constexpr int kDialFieldWidth = 320;

// Edits one dial text. The constructor splits it over the fields, accept builds the new text, and
// text() hands it out once exec has returned Accepted.
class DialDialog : public QDialog {
public:
    DialDialog(QWidget* parent, const std::string& dial_text) : QDialog(parent) {
        // The object name is the dialog's number as text, the same scheme by which controls are
        // named.
        setObjectName(QString::number(kDialDialogId));
        setWindowTitle(QStringLiteral("Dial and Modem Properties"));
        auto* layout = new QVBoxLayout(this);
        auto* dial = new QGroupBox(QStringLiteral("Dial"), this);
        auto* dial_form = new QFormLayout(dial);
        // Puts each label above its field, because some labels are whole sentences that would
        // squeeze the field if placed beside it.
        dial_form->setRowWrapPolicy(QFormLayout::WrapAllRows);
        auto* phones = ui::MakeEdit(this, ctl::kPhones);
        phones->setMinimumWidth(kDialFieldWidth);
        QLabel* phones_label = ui::MakeLabel(
            this,
            "&Phone numbers (space-separated, formatted in a modem-ready way and can include "
            "special symbols like ',', 'w', etc.)",
            phones);
        // Without wrapping, this long label would set the width of the whole dialog.
        phones_label->setWordWrap(true);
        dial_form->addRow(phones_label, phones);
        auto* retries = ui::MakeEdit(this, ctl::kRetries);
        dial_form->addRow(
            ui::MakeLabel(this, "&Retries (times to dial through the entire phone list):", retries),
            retries);
        auto* interval = ui::MakeEdit(this, ctl::kInterval, 0, true);
        dial_form->addRow(
            ui::MakeLabel(this, "&Interval before to subsequent dial attempts, sec:", interval),
            interval);
        auto* rings = ui::MakeEdit(this, ctl::kRings, 0, true);
        dial_form->addRow(ui::MakeLabel(this, "Rings to allow before &answering a call:", rings),
                          rings);
        layout->addWidget(dial);
        auto* modem = new QGroupBox(QStringLiteral("Modem"), this);
        auto* modem_form = new QFormLayout(modem);
        modem_form->setRowWrapPolicy(QFormLayout::WrapAllRows);
        auto* init = ui::MakeEdit(this, ctl::kInitString);
        modem_form->addRow(ui::MakeLabel(this, "Ini&tialization string:", init), init);
        auto* prefix = ui::MakeEdit(this, ctl::kDialPrefix);
        modem_form->addRow(ui::MakeLabel(this, "Dial prefi&x:", prefix), prefix);
        layout->addWidget(modem);
        layout->addWidget(ui::MakeOkCancel(this));
        // Comes last in the constructor, since the fields must exist before they can be filled by
        // id.
        WidgetControls controls(this);
        FillDialDialog(dial_text, controls);
    }

    // Replaces the usual closing on OK. When DialDialogOk gives nothing, QDialog::accept is not
    // called, so the dialog stays open with the user's input in place.
    void accept() override {
        WidgetControls controls(this);
        if (std::optional<std::string> text =
                DialDialogOk(controls, Library::Instance().prompt())) {
            // Stored before the dialog closes, because EditDialText reads it as soon as exec
            // returns.
            text_ = std::move(*text);
            QDialog::accept();
        }
    }

    const std::string& text() const { return text_; }

private:
    // Empty until OK has succeeded, so it means something only after an accepted exec.
    std::string text_;
};

// Five drop-down lists and the OK and Cancel buttons. The choices are put in from outside by
// FillSerialDialog, so the constructor leaves the lists empty.
class SerialDialog : public QDialog {
public:
    SerialDialog(QWidget* parent, const std::string& device) : QDialog(parent) {
        setObjectName(QStringLiteral("serial"));
        setWindowTitle(QString::fromStdString(device + " Settings"));
        auto* layout = new QVBoxLayout(this);
        auto* form = new QFormLayout;
        const std::pair<uint32_t, const char*> fields[] = {{ctl::kBaud, "&Bits per second:"},
                                                           {ctl::kDataBits, "&Data bits:"},
                                                           {ctl::kParity, "&Parity:"},
                                                           {ctl::kStopBits, "&Stop bits:"},
                                                           {ctl::kFlow, "&Flow control:"}};
        // The order of the table is the order on screen, and each label gets its combo as buddy so
        // that its shortcut key leads there.
        for (auto [id, label] : fields) {
            QComboBox* combo = ui::MakeDropDown(this, id);
            combo->setMinimumContentsLength(10);
            form->addRow(ui::MakeLabel(this, label, combo), combo);
        }
        layout->addLayout(form);
        layout->addWidget(ui::MakeOkCancel(this));
        // Ties the window to the size its layout asks for, so the user can't resize it.
        layout->setSizeConstraint(QLayout::SetFixedSize);
    }
};

} // namespace

// Works on a dialog that lives on the stack: the fields are filled before exec and read after it,
// while the widgets still exist. Cancel returns the settings passed in, so a caller can't tell it
// from OK without changes.
SerialSettings QtSerialSettingsDialog::Configure(const std::string& device,
                                                 const SerialSettings& settings) {
    SerialDialog dialog(parent_, device);
    WidgetControls controls(&dialog);
    FillSerialDialog(settings, controls);
    if (dialog.exec() != QDialog::Accepted)
        return settings;
    return ReadSerialDialog(controls);
}

// Returns nothing on Cancel, which keeps it apart from an accepted text that happens to be empty.
std::optional<std::string> EditDialText(QWidget* parent, const std::string& dial_text) {
    DialDialog dialog(parent, dial_text);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.text();
}

} // namespace plxcfg
