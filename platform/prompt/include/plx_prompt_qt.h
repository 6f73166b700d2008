// The Qt forms of the prompt interfaces (Qt 6 Widgets). They need a
// QApplication; where a process has none (a command-line caller), the message
// box writes its caption and text to standard error and gives the declining
// answer, and the file chooser gives nothing.
#pragma once

#include <memory>

#include "plx_prompt.h"

class QSystemTrayIcon;

namespace plxprompt {

class QtMessageBox : public MessageBox {
public:
    Answer Ask(const std::string& text, const std::string& caption, Buttons buttons,
               Icon icon) override;
};

class QtFileChooser : public FileChooser {
public:
    std::optional<std::string> ChooseOpen(const std::string& caption, const std::string& start,
                                          const std::string& filter) override;
    std::optional<std::string> ChooseSave(const std::string& caption, const std::string& start,
                                          const std::string& filter) override;
};

class QtTray : public Tray {
public:
    QtTray();
    ~QtTray() override;
    bool Available() const override;
    void Show(const std::string& icon_file, const std::string& tool_tip) override;
    void SetToolTip(const std::string& tool_tip) override;
    void Notify(const std::string& title, const std::string& text, Icon icon) override;
    void Hide() override;
    void OnActivated(ActivatedHandler handler) override;
    void OnMenuRequested(ActivatedHandler handler) override;

private:
    std::unique_ptr<QSystemTrayIcon> icon_;
    ActivatedHandler handler_;
    ActivatedHandler menu_handler_;
};

} // namespace plxprompt
