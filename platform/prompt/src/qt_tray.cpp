// The tray icon as a QSystemTrayIcon.
#include <QApplication>
#include <QIcon>
#include <QStyle>
#include <QSystemTrayIcon>

#include "plx_prompt_qt.h"

namespace plxprompt {

namespace {

// Wraps a QSystemTrayIcon and passes its clicks to two replaceable handlers. The constructor
// connects the signal once, and the handlers are looked up at each click, so they can be set or
// changed at any time afterwards. Questions share the information symbol, as the tray has none for
// them.
QSystemTrayIcon::MessageIcon message_icon(Icon icon) {
    switch (icon) {
    case Icon::Information:
    case Icon::Question:
        return QSystemTrayIcon::Information;
    case Icon::Warning:
        return QSystemTrayIcon::Warning;
    case Icon::Stop:
        return QSystemTrayIcon::Critical;
    case Icon::None:
        break;
    }
    return QSystemTrayIcon::NoIcon;
}

} // namespace

// The connection captures this, but it ends with icon_, which the tray owns.
QtTray::QtTray() : icon_(std::make_unique<QSystemTrayIcon>()) {
    QObject::connect(icon_.get(), &QSystemTrayIcon::activated,
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         // A context click without a menu handler falls through to the activation
                         // handler, as does each other kind of click.
                         if (reason == QSystemTrayIcon::Context && menu_handler_)
                             menu_handler_();
                         else if (handler_)
                             handler_();
                     });
}

// Defined here because the header only forward-declares QSystemTrayIcon, and unique_ptr needs the
// complete type to delete it.
QtTray::~QtTray() = default;

bool QtTray::Available() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void QtTray::Show(const std::string& icon_file, const std::string& tool_tip) {
    // Without a file of its own the icon is the style's computer icon.
    icon_->setIcon(icon_file.empty() ? QApplication::style()->standardIcon(QStyle::SP_ComputerIcon)
                                     : QIcon(QString::fromStdString(icon_file)));
    icon_->setToolTip(QString::fromStdString(tool_tip));
    icon_->show();
}

void QtTray::SetToolTip(const std::string& tool_tip) {
    icon_->setToolTip(QString::fromStdString(tool_tip));
}

void QtTray::Notify(const std::string& title, const std::string& text, Icon icon) {
    icon_->showMessage(QString::fromStdString(title), QString::fromStdString(text),
                       message_icon(icon));
}

void QtTray::Hide() {
    icon_->hide();
}

void QtTray::OnActivated(ActivatedHandler handler) {
    // Replaces the former handler; an empty one turns activation off.
    handler_ = std::move(handler);
}

void QtTray::OnMenuRequested(ActivatedHandler handler) {
    menu_handler_ = std::move(handler);
}

} // namespace plxprompt
