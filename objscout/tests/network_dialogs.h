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
#include "plx_qt_events.h"

namespace objscout::testing {

// Runs answer on each modal dialog as it opens while the returned timer
// lives, for at most ten minutes.
inline std::unique_ptr<QTimer> OnModal(std::function<void(QDialog&)> answer) {
    return plxtest::answer_modals(
        [answer = std::move(answer)](QWidget& modal) {
            if (auto* dialog = qobject_cast<QDialog*>(&modal))
                answer(*dialog);
        },
        std::chrono::minutes(10));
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
    if (!plxtest::run_events_until([&] { return whoIs == 1; }, std::chrono::seconds(10)))
        window.reset();
    return window;
}

} // namespace objscout::testing
