/*
 * Keeps the icon's fields and passes them to the tray only while the icon is shown. A balloon set
 * before adding the icon waits for the next modify, since adding sends just the icon and tip.
 */
#include "TrayIcon.h"

void CTrayIcon::SetCallback(plxprompt::Tray::ActivatedHandler handler) {
    tray_.OnActivated(std::move(handler));
}

void CTrayIcon::SetMenuCallback(plxprompt::Tray::ActivatedHandler handler) {
    tray_.OnMenuRequested(std::move(handler));
}

void CTrayIcon::SetBalloon(const std::string& text, const std::string& title,
                           plxprompt::Icon icon) {
    balloon_ = text.substr(0, kBalloonChars);
    balloonTitle_ = title.substr(0, kBalloonTitleChars);
    balloonIcon_ = icon;
}

void CTrayIcon::Add(uint32_t id) {
    if (shown_ || !tray_.Available()) {
        return;
    }
    id_ = id;
    tray_.Show(icon_, tip_);
    shown_ = true;
}

void CTrayIcon::Modify() {
    if (!shown_) {
        return;
    }
    tray_.SetToolTip(tip_);
    // The balloon stays stored, so each further call notifies again until an empty text is set.
    if (!balloon_.empty()) {
        tray_.Notify(balloonTitle_, balloon_, balloonIcon_);
    }
}

void CTrayIcon::Delete() {
    if (!shown_) {
        return;
    }
    tray_.Hide();
    shown_ = false;
    id_ = 0;
}
