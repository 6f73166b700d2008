// The file chooser as Qt's file dialog.
#include <QApplication>
#include <QFileDialog>

#include "plx_prompt_qt.h"

namespace plxprompt {

namespace {

using Chooser = QString (*)(QWidget*, const QString&, const QString&, const QString&, QString*,
                            QFileDialog::Options);

// Runs one of Qt's static file dialogs and turns its result into an optional path. Opening and
// saving differ only in the function passed in, so the application check, the string conversion
// and the handling of a cancel are shared. Without a QApplication, even if a plain
// QCoreApplication exists, no dialog is tried.
std::optional<std::string> choose(Chooser chooser, const std::string& caption,
                                  const std::string& start, const std::string& filter) {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return std::nullopt;
    const QString file =
        chooser(nullptr, QString::fromStdString(caption), QString::fromStdString(start),
                QString::fromStdString(filter), nullptr, QFileDialog::Options());
    // Qt reports a cancel as an empty name.
    if (file.isEmpty())
        return std::nullopt;
    return file.toStdString();
}

} // namespace

std::optional<std::string> QtFileChooser::ChooseOpen(const std::string& caption,
                                                     const std::string& start,
                                                     const std::string& filter) {
    // A function pointer carries no default arguments, which is why choose spells out the last
    // two.
    return choose(&QFileDialog::getOpenFileName, caption, start, filter);
}

std::optional<std::string> QtFileChooser::ChooseSave(const std::string& caption,
                                                     const std::string& start,
                                                     const std::string& filter) {
    return choose(&QFileDialog::getSaveFileName, caption, start, filter);
}

} // namespace plxprompt
