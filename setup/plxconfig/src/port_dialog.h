// The modal dialogs of the ports: one frame (the port's fields, OK and
// Cancel) for every kind but B/IP, whose sheet is in bip_sheet.h.
#pragma once

#include <QDialog>

#include "port.h"
#include "ptp_subdialogs.h"
#include "widget_controls.h"

class QBoxLayout;

namespace plxcfg {

// The dialog of a port: filled from the port when made; OK builds a new port
// from the controls, checks it and only then gives the port its values.
class PortDialog : public QDialog {
public:
    PortDialog(Port& port, QWidget* parent);
    void accept() override;

    Port& port() { return port_; }

private:
    Port& port_;
};

// Runs the port's dialog: 1 after OK, 2 after Cancel.
int PortDialogProc(Port& port, QWidget* parent);

// The serial settings dialog on screen.
class QtSerialSettingsDialog : public SerialSettingsDialog {
public:
    explicit QtSerialSettingsDialog(QWidget* parent) : parent_(parent) {}
    SerialSettings Configure(const std::string& device, const SerialSettings& settings) override;

private:
    QWidget* parent_;
};

// The dial and modem dialog: the new dial text after OK, nothing after
// Cancel.
std::optional<std::string> EditDialText(QWidget* parent, const std::string& dial_text);

// The controls of each kind, laid into the dialog's layout and wired to
// their rules.
void LayOutCommon(QWidget* dialog, QBoxLayout* layout, const Port& port);
void LayOutEthernet(QWidget* dialog, QBoxLayout* layout);
void LayOutArcnet(QWidget* dialog, QBoxLayout* layout);
void LayOutPtp(QWidget* dialog, QBoxLayout* layout);
void LayOutPhttp(QWidget* dialog, QBoxLayout* layout);

// The caption of the dialog of a kind.
const char* DialogCaption(PortKind kind);

} // namespace plxcfg
