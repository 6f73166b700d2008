// Test doubles of the prompt interfaces: each records what it was asked and
// answers from a script the test sets, so that a tool's rules run without a
// display and a test can say what the user chose.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "plx_prompt.h"

namespace plxprompt {

class ScriptedMessageBox : public MessageBox {
public:
    struct Asked {
        std::string text;
        std::string caption;
        Buttons buttons;
        Icon icon;
    };

    // Answers in order; once they are used up, each box gets its declining
    // answer, as if the user closed it.
    void Script(std::vector<Answer> answers);
    Answer Ask(const std::string& text, const std::string& caption, Buttons buttons,
               Icon icon) override;
    const std::vector<Asked>& asked() const { return asked_; }

private:
    std::deque<Answer> answers_;
    std::vector<Asked> asked_;
};

class ScriptedFileChooser : public FileChooser {
public:
    struct Asked {
        bool save;
        std::string caption;
        std::string start;
        std::string filter;
    };

    // Choices in order (nothing: the user cancels); once they are used up,
    // every chooser is cancelled.
    void Script(std::vector<std::optional<std::string>> choices);
    std::optional<std::string> ChooseOpen(const std::string& caption, const std::string& start,
                                          const std::string& filter) override;
    std::optional<std::string> ChooseSave(const std::string& caption, const std::string& start,
                                          const std::string& filter) override;
    const std::vector<Asked>& asked() const { return asked_; }

private:
    std::optional<std::string> Next(Asked asked);

    std::deque<std::optional<std::string>> choices_;
    std::vector<Asked> asked_;
};

class RecordingTray : public Tray {
public:
    struct Notice {
        std::string title;
        std::string text;
        Icon icon;
    };

    explicit RecordingTray(bool available = true) : available_(available) {}
    bool Available() const override { return available_; }
    void Show(const std::string& icon_file, const std::string& tool_tip) override;
    void SetToolTip(const std::string& tool_tip) override { tool_tip_ = tool_tip; }
    void Notify(const std::string& title, const std::string& text, Icon icon) override;
    void Hide() override { shown_ = false; }
    void OnActivated(ActivatedHandler handler) override { handler_ = std::move(handler); }
    void OnMenuRequested(ActivatedHandler handler) override { menu_handler_ = std::move(handler); }

    // What the user would do: a click on the icon, and a right click.
    void Activate();
    void RequestMenu();

    bool shown() const { return shown_; }
    const std::string& icon_file() const { return icon_file_; }
    const std::string& tool_tip() const { return tool_tip_; }
    const std::vector<Notice>& notices() const { return notices_; }

private:
    bool available_;
    bool shown_ = false;
    std::string icon_file_;
    std::string tool_tip_;
    std::vector<Notice> notices_;
    ActivatedHandler handler_;
    ActivatedHandler menu_handler_;
};

} // namespace plxprompt
