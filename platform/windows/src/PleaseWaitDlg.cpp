/*
 * Shows the progress of a long operation and keeps the GUI alive while that operation occupies its
 * thread. The operation sets the progress, pumps the waiting events and then looks at the cancel
 * flag, which those events may have set. The pump also reports the console's end, which is kept in
 * a flag shared by the whole process.
 */
#include "PleaseWaitDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QThread>
#include <QVBoxLayout>
#include <atomic>

#include "ControlName.h"

namespace {
std::atomic<bool> g_consoleEnding{false};
// A count, not a flag: a handler run by the pump may pump again, and the inner return must not end
// the outer one.
int g_pumpDepth = 0; // GUI thread only
} // namespace

const CPleaseWaitDlg::Template CPleaseWaitDlg::kConsole{"Please wait....", kProgressBar,
                                                        kProgressText};

CPleaseWaitDlg::CPleaseWaitDlg(QWidget* parent, const Template& ids)
    : QDialog(parent), status_(new QLabel(this)), bar_(new QProgressBar(this)) {
    setWindowTitle(QString::fromUtf8(ids.caption));
    bar_->setObjectName(ControlName(ids.bar));
    status_->setObjectName(ControlName(ids.text));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    bar_->setRange(0, 100);
    bar_->setValue(0);
    status_->setMinimumWidth(320);
    auto layout = new QVBoxLayout(this);
    layout->addWidget(status_);
    layout->addWidget(bar_);
    if (parent != nullptr) {
        parent->setEnabled(false);
        // Disabling the parent also disables its children, this dialog among them, so it is
        // enabled again on its own.
        setEnabled(true);
    }
    show();
}

CPleaseWaitDlg::~CPleaseWaitDlg() {
    if (parentWidget() != nullptr) {
        parentWidget()->setEnabled(true);
    }
}

void CPleaseWaitDlg::SetProgress(const std::string& text, int position) {
    status_->setText(QString::fromStdString(text));
    bar_->setValue(position);
}

void CPleaseWaitDlg::closeEvent(QCloseEvent* event) {
    cancelled_ = true;
    // Ignoring the event keeps the window open until the operation destroys it.
    event->ignore();
}

void CPleaseWaitDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    // The base class turns Escape into a call of reject, so other keys must still reach it.
    QDialog::keyPressEvent(event);
}

void CPleaseWaitDlg::reject() {
    cancelled_ = true;
}

bool PumpMessages() {
    ++g_pumpDepth;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    --g_pumpDepth;
    return !g_consoleEnding;
}

void SetConsoleEnding(bool ending) {
    g_consoleEnding = ending;
}

bool IsConsoleEnding() {
    return g_consoleEnding;
}

bool InNestedEventLoop(int baseLoopLevel) {
    // processEvents does not raise the thread's loop level, so the pump needs its own count here.
    return g_pumpDepth > 0 || QApplication::activeModalWidget() != nullptr ||
           QThread::currentThread()->loopLevel() > baseLoopLevel;
}

void CloseModalWidgets() {
    // Bounded by the number of open modal widgets: each rejected one leaves.
    for (int i = 0; i < 64; ++i) {
        auto dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return;
        }
        // done is called directly because reject may be overridden to keep a dialog open, as the
        // progress dialog does.
        dialog->done(QDialog::Rejected);
        dialog->hide();
    }
}
