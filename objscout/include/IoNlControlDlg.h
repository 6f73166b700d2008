// The IO & NL control dialog: the ports of a stack with their networks and
// states, refreshed every second, and Connect/Disconnect of the selected
// port. The rules are CIoNlControl's.
#pragma once

#include <QDialog>
#include <optional>

#include "IoNlControl.h"

class QLineEdit;
class QPushButton;
class QTimer;
class QTreeWidget;

namespace objscout {

// Ids of the browser's copy of the numeric input dialog.
inline constexpr int kInputTemplate = 139;

class CIoNlControlDlg : public QDialog {
public:
    static constexpr int kTemplate = 20048;
    static constexpr int kRefreshMs = 1000;
    CIoNlControlDlg(IoctlChannel& channel, plxprompt::MessageBox& box, QWidget* parent = nullptr);
    // The one-second tick: the states read anew.
    void Refresh();
    CIoNlControl& Control() { return control_; }

private:
    void ShowRows();
    std::optional<uint32_t> SelectedPort() const;
    bool AskTimeout(uint32_t& seconds);

    CIoNlControl control_;
    QTreeWidget* ports_;
    QLineEdit* status_;
    QPushButton* connect_;
    QPushButton* disconnect_;
    QTimer* timer_;
};

} // namespace objscout
