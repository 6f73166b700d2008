// What the tools ask of the user and show beside their windows: a message
// box, a file chooser and a tray icon. Each is an interface, so that a tool's
// rules run in tests against the doubles of plx_prompt_doubles.h while the
// tool itself gets the Qt forms of plx_prompt_qt.h.
//
// Every call is made on the GUI thread (the program's main thread, which runs
// the Qt event loop); the calls that wait for the user block that thread
// until the user answers.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace plxprompt {

enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class Icon { None, Information, Question, Warning, Stop };
enum class Answer { Ok, Cancel, Yes, No, Retry, Abort, Ignore };

// The answer that declines: the one a box gives when the user closes it
// without choosing, and the one given where nobody can be asked.
Answer DecliningAnswer(Buttons buttons);

class MessageBox {
public:
    virtual ~MessageBox() = default;
    // Shows text under caption with these buttons and this icon, and waits
    // for the user's choice.
    virtual Answer Ask(const std::string& text, const std::string& caption, Buttons buttons,
                       Icon icon) = 0;
};

// filter lists the offered kinds in the form "Logs (*.log);;All files (*)";
// start is the folder or file shown first. Nothing when the user cancels.
class FileChooser {
public:
    virtual ~FileChooser() = default;
    virtual std::optional<std::string>
    ChooseOpen(const std::string& caption, const std::string& start, const std::string& filter) = 0;
    virtual std::optional<std::string>
    ChooseSave(const std::string& caption, const std::string& start, const std::string& filter) = 0;
};

// An icon in the desktop's notification area.
class Tray {
public:
    // Called on the GUI thread when the user activates the icon, or asks for
    // its menu; it may call back into the tray.
    using ActivatedHandler = std::function<void()>;

    virtual ~Tray() = default;
    // False where the desktop has no notification area; the other calls then
    // change nothing the user can see.
    virtual bool Available() const = 0;
    virtual void Show(const std::string& icon_file, const std::string& tool_tip) = 0;
    virtual void SetToolTip(const std::string& tool_tip) = 0;
    virtual void Notify(const std::string& title, const std::string& text, Icon icon) = 0;
    virtual void Hide() = 0;
    virtual void OnActivated(ActivatedHandler handler) = 0;
    // The context click (the right button); without a handler it counts as
    // an activation.
    virtual void OnMenuRequested(ActivatedHandler handler) = 0;
};

} // namespace plxprompt
