// The console's help: one HTML page per help context, in the help folder
// beside the program's folder.
#pragma once

#include <memory>
#include <string>

// Opens a help page; tests replace it to see what would be opened.
class IHelpViewer {
public:
    virtual ~IHelpViewer() = default;
    virtual void Open(const std::string& path) = 0;
};

// <program folder>/../help/dmq/<context>.html
std::string DmqHelpPath(unsigned context);
// Opens the page of context with the viewer in use (the desktop's browser
// unless replaced).
void ShowDmqHelp(unsigned context);
// Replaces the viewer; null restores the desktop's.
void SetDmqHelpViewer(std::shared_ptr<IHelpViewer> viewer);
