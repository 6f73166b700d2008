// The message box as a modal QMessageBox.
#include <cstdio>

#include <QApplication>
#include <QMessageBox>

#include "plx_prompt_qt.h"

namespace plxprompt {

namespace {

// Translates a question into a QMessageBox, waits for the user and translates the pressed button
// back. Without a QApplication no box is built: the question goes to standard error and the
// declining answer is returned. The three mappings here must stay in step, since a button that can
// be shown but has no answer would come back as a refusal.
QMessageBox::StandardButtons standard_buttons(Buttons buttons) {
    switch (buttons) {
    case Buttons::Ok:
        return QMessageBox::Ok;
    case Buttons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case Buttons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case Buttons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case Buttons::RetryCancel:
        return QMessageBox::Retry | QMessageBox::Cancel;
    case Buttons::AbortRetryIgnore:
        return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon box_icon(Icon icon) {
    switch (icon) {
    case Icon::None:
        return QMessageBox::NoIcon;
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::Warning:
        return QMessageBox::Warning;
    case Icon::Stop:
        return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

// Takes an int because that is what exec returns; a value outside the seven known buttons gives
// nothing, and Ask then falls back on the declining answer.
std::optional<Answer> answer_of(int button) {
    switch (button) {
    case QMessageBox::Ok:
        return Answer::Ok;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Retry:
        return Answer::Retry;
    case QMessageBox::Abort:
        return Answer::Abort;
    case QMessageBox::Ignore:
        return Answer::Ignore;
    default:
        return std::nullopt;
    }
}

} // namespace

Answer QtMessageBox::Ask(const std::string& text, const std::string& caption, Buttons buttons,
                         Icon icon) {
    // The cast also fails for a plain QCoreApplication, which cannot show widgets.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        return DecliningAnswer(buttons);
    }
    QMessageBox box(box_icon(icon), QString::fromStdString(caption), QString::fromStdString(text),
                    standard_buttons(buttons));
    // exec runs its own event loop, so timers and other events are still handled while the caller
    // waits.
    const std::optional<Answer> answer = answer_of(box.exec());
    return answer.value_or(DecliningAnswer(buttons));
}

} // namespace plxprompt
