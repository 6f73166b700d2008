// The browser against real services: its events run until a condition
// holds, each modal dialog is answered as it opens, and the window starts
// with its first Who-Is sent to the whole network.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "BrowserDlg.h"
#include "WhoIsDlg.h"

namespace objscout::testing {

// Runs the window's events until done() holds or limit has passed.
inline bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Runs answer on each modal dialog as it opens while the returned timer
// lives.
inline std::unique_ptr<QTimer> OnModal(std::function<void(QDialog&)> answer) {
    auto timer = std::make_unique<QTimer>();
    QObject::connect(timer.get(), &QTimer::timeout, [answer] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            answer(*dialog);
    });
    timer->start(20);
    return timer;
}

// Opens the browser's window on the service the environment names, and
// accepts the Who-Is dialog that follows its start; null when that dialog
// did not open within ten seconds.
inline std::unique_ptr<CBrowserDlg> OpenBrowser(BrowserStack& stack, plxprompt::MessageBox& box,
                                                const std::string& folder) {
    int whoIs = 0;
    auto answering = OnModal([&](QDialog& dialog) {
        if (dialog.objectName() == QString::number(CWhoIsDlg::kTemplate)) {
            ++whoIs;
            dialog.accept();
        }
    });
    auto window = std::make_unique<CBrowserDlg>(stack, box, folder);
    window->show();
    if (!RunUntil([&] { return whoIs == 1; }, std::chrono::seconds(10)))
        window.reset();
    return window;
}

} // namespace objscout::testing
