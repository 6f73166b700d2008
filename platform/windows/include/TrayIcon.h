// The console's icon in the notification area, on the tray interface of the
// prompt library; a no-op where the desktop has no notification area.
#pragma once

#include <cstdint>
#include <string>

#include "plx_prompt.h"

class CTrayIcon {
public:
    static constexpr size_t kTipChars = 128;
    static constexpr size_t kBalloonChars = 256;
    static constexpr size_t kBalloonTitleChars = 64;

    explicit CTrayIcon(plxprompt::Tray& tray) : tray_(tray) {}
    ~CTrayIcon() { Delete(); }
    CTrayIcon(const CTrayIcon&) = delete;
    CTrayIcon& operator=(const CTrayIcon&) = delete;

    void SetIcon(const std::string& iconFile) { icon_ = iconFile; }
    void SetTip(const std::string& tip) { tip_ = tip.substr(0, kTipChars); }
    // Called on the GUI thread when the user activates the icon.
    void SetCallback(plxprompt::Tray::ActivatedHandler handler);
    // Called on the GUI thread when the user asks for the icon's menu.
    void SetMenuCallback(plxprompt::Tray::ActivatedHandler handler);
    void SetBalloon(const std::string& text, const std::string& title, plxprompt::Icon icon);

    // Shows the icon with the fields set so far, under an id of its owner.
    void Add(uint32_t id);
    // Sends the current tip and balloon when the icon is shown.
    void Modify();
    // Removes the icon when it is shown.
    void Delete();
    bool IsShown() const { return shown_; }

private:
    plxprompt::Tray& tray_;
    std::string icon_;
    std::string tip_;
    std::string balloon_;
    std::string balloonTitle_;
    plxprompt::Icon balloonIcon_ = plxprompt::Icon::None;
    uint32_t id_ = 0;
    bool shown_ = false;
};
