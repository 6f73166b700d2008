// The progress seam of backup and restore over the console's progress
// dialog.
#include <QString>

#include "BackupMenus.h"
#include "PleaseWaitDlg.h"

namespace {

// Adapts the dialog to IDmqProgress by forwarding each call. The dialog is a member, so it lives
// exactly as long as this object.
class CPleaseWaitProgress : public IDmqProgress {
public:
    explicit CPleaseWaitProgress(QWidget* parent) : dialog_(parent) {}

    void SetCaption(const std::string& caption) override {
        dialog_.setWindowTitle(QString::fromStdString(caption));
    }
    void SetStatus(const std::string& text, int percent) override {
        dialog_.SetProgress(text, percent);
    }
    bool IsCancelled() override { return dialog_.IsCancelled(); }
    bool Pump() override { return PumpMessages(); }

private:
    CPleaseWaitDlg dialog_;
};

} // namespace

// The caller owns the result and must hold it for the whole operation, since destroying it
// destroys the dialog too.
std::unique_ptr<IDmqProgress> ShowPleaseWait(QWidget* parent) {
    return std::make_unique<CPleaseWaitProgress>(parent);
}
