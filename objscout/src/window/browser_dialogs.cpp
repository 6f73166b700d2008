// The main window's dialogs of discovery and of the device commands: the
// Who-Has parameters, the report lists, time synchronisation, the enrollment
// filter and IO & NL control.
#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include "BrowserDlg.h"
#include "BrowserTimeSyncDlg.h"
#include "EnrollmentFilterDlg.h"
#include "IoNlControlDlg.h"
#include "PropertiesSelectionDlg.h"
#include "ReportListDlg.h"
#include "WhoHasDlg.h"

namespace objscout {

// Reached through the call IHaveHook queues, so the presenter gets the report on the window
// thread, not inside the hook.
void CBrowserDlg::ObjectReported(const ObjectReport& report) {
    presenter_.ObjectReported(report);
}

// Blocks the caller but not the window: the nested loop goes on handling events, so queued I-Have
// reports arrive during the wait. User input is handled too, so what the caller read before may
// have changed afterwards.
void CBrowserDlg::Wait(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// choice gives the dialog its starting values and takes the result; a cancelled dialog leaves it
// as it was.
bool CBrowserDlg::AskWhoHas(WhoHasChoice& choice) {
    CWhoHasDlg dialog(choice, this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    choice = dialog.Choice();
    return true;
}

bool CBrowserDlg::AskTimeSync(bool& utc) {
    // The clock goes in as a function, so the dialog can read the current time whenever it needs
    // it.
    CBrowserTimeSyncDlg dialog(
        utc, [] { return std::chrono::system_clock::now(); }, this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    utc = dialog.Utc();
    return true;
}

bool CBrowserDlg::AskEnrollmentFilter(PELORIX_ENRL_FILTER& filter) {
    CEnrollmentFilterDlg dialog(filter, this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    filter = dialog.Filter();
    return true;
}

std::optional<size_t> CBrowserDlg::ChooseRow(const ReportList& list) {
    CReportListDlg dialog(list, this);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.SelectedRow();
}

bool CBrowserDlg::AskProperties(PropertySelection& selection) {
    CPropertiesSelectionDlg dialog(selection, box_, this);
    return dialog.exec() == QDialog::Accepted;
}

void CBrowserDlg::OpenIoNlControl(bool ofSelectedDevice) {
    std::optional<PELORIX_ADDRESS> target;
    if (ofSelectedDevice) {
        const CBrowserDevice* device = presenter_.SelectedDevice();
        if (device == nullptr)
            return;
        // Copied, so the target does not hang on the device record while the dialog handles
        // events.
        target = device->address;
    }
    // Declared before the dialog that uses it, and so destroyed after it.
    StackIoctlChannel channel(presenter_.Link(), target);
    CIoNlControlDlg dialog(channel, box_, this);
    dialog.exec();
}

} // namespace objscout
