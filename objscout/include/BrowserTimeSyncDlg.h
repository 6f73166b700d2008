// The time synchronisation dialog: the clock, renewed every second, and the
// choice of UTC.
#pragma once

#include <QDialog>

#include "TimeSyncRules.h"

class QCheckBox;
class QPlainTextEdit;

namespace objscout {

class CBrowserTimeSyncDlg : public QDialog {
public:
    static constexpr int kTemplate = 20044;
    CBrowserTimeSyncDlg(bool utc, BrowserClock clock, QWidget* parent = nullptr);
    bool Utc() const;
    // Shows the clock anew; the one-second timer and the check box call it.
    void Renew();

private:
    BrowserClock clock_;
    QPlainTextEdit* clockText_;
    QCheckBox* utc_;
};

} // namespace objscout
