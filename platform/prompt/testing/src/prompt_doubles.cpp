// The scripted message box, file chooser and tray of the tests.
#include "plx_prompt_doubles.h"

namespace plxprompt {

// Stands in for the user: questions are recorded, and answers are taken from the front of a queue
// until it runs dry. After that, boxes decline and choosers cancel. The tray keeps the last state
// it was given and lets a test play the clicks.
void ScriptedMessageBox::Script(std::vector<Answer> answers) {
    answers_.assign(answers.begin(), answers.end());
}

Answer ScriptedMessageBox::Ask(const std::string& text, const std::string& caption, Buttons buttons,
                               Icon icon) {
    // Recorded before the script is consulted, so unscripted questions are listed too.
    asked_.push_back({text, caption, buttons, icon});
    if (answers_.empty())
        return DecliningAnswer(buttons);
    const Answer answer = answers_.front();
    answers_.pop_front();
    return answer;
}

void ScriptedFileChooser::Script(std::vector<std::optional<std::string>> choices) {
    // Replaces whatever is left of an earlier script.
    choices_.assign(choices.begin(), choices.end());
}

std::optional<std::string> ScriptedFileChooser::ChooseOpen(const std::string& caption,
                                                           const std::string& start,
                                                           const std::string& filter) {
    // The flag is the save member: false for opening, true for saving.
    return Next({false, caption, start, filter});
}

std::optional<std::string> ScriptedFileChooser::ChooseSave(const std::string& caption,
                                                           const std::string& start,
                                                           const std::string& filter) {
    return Next({true, caption, start, filter});
}

// Both choosers draw on this one queue, so a script follows the order of calls, whether open or
// save.
std::optional<std::string> ScriptedFileChooser::Next(Asked asked) {
    asked_.push_back(std::move(asked));
    if (choices_.empty())
        return std::nullopt;
    std::optional<std::string> choice = std::move(choices_.front());
    choices_.pop_front();
    return choice;
}

void RecordingTray::Show(const std::string& icon_file, const std::string& tool_tip) {
    shown_ = true;
    icon_file_ = icon_file;
    tool_tip_ = tool_tip;
}

void RecordingTray::Notify(const std::string& title, const std::string& text, Icon icon) {
    notices_.push_back({title, text, icon});
}

void RecordingTray::Activate() {
    if (handler_)
        handler_();
}

void RecordingTray::RequestMenu() {
    // Mirrors QtTray, where a context click without a menu handler is an activation.
    if (menu_handler_)
        menu_handler_();
    else
        Activate();
}

} // namespace plxprompt
