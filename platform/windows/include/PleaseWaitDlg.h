// The progress dialog of long operations on the console thread, and the
// message pump they call between their steps.
#pragma once

#include <QDialog>
#include <string>

class QLabel;
class QProgressBar;

// Shown at once, centred over its parent, which it disables until it is
// destroyed. Escape and the close box only set the cancel flag; the
// operation decides when to stop. Enter does nothing.
class CPleaseWaitDlg : public QDialog {
public:
    // The ids of one program's copy of the dialog: its caption and the
    // object names of its progress bar and text.
    struct Template {
        const char* caption;
        int bar;
        int text;
    };
    // The ids (object names) of the progress bar and text every copy uses.
    static constexpr int kProgressBar = 2000;
    static constexpr int kProgressText = 2001;
    // The console's copy, captioned "Please wait....".
    static const Template kConsole;

    explicit CPleaseWaitDlg(QWidget* parent, const Template& ids = kConsole);
    ~CPleaseWaitDlg() override;

    void SetProgress(const std::string& text, int position);
    bool IsCancelled() const { return cancelled_; }
    void ResetCancel() { cancelled_ = false; }
    // Escape: sets the cancel flag only.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* status_;
    QProgressBar* bar_;
    bool cancelled_ = false;
};

// Handles the events waiting for the calling (GUI) thread; false when the
// console's end was asked for meanwhile, so the operation should stop.
bool PumpMessages();
// Marks the console's end as asked for; PumpMessages reports it.
void SetConsoleEnding(bool ending);
bool IsConsoleEnding();
// True while the GUI thread runs a nested event loop: inside PumpMessages,
// under an open modal dialog or message box, or in any loop deeper than
// baseLoopLevel (the loop the handlers start from; a dialog just closed
// still has its loop on the stack until its exec returns). A handler is
// then still running below it, so the console must not be torn down yet.
bool InNestedEventLoop(int baseLoopLevel);
// Rejects every open modal dialog and message box, ending their loops.
void CloseModalWidgets();
