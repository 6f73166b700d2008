// A windowed program's start on the desktop. The toolkit ends a process that
// it cannot give a display with an abort and a page about reinstalling; a
// program of this system says instead, in one line on standard error, that
// there is no display, and ends with the code its usage documents.
#pragma once

#include <QApplication>
#include <memory>

namespace plxdisplay {

// The exit code of every windowed program that finds no display.
inline constexpr int kNoDisplay = 3;

// True when the environment names somewhere for windows: an X display, a
// Wayland display, or a platform chosen by name (QT_QPA_PLATFORM). For a
// program that also works without windows and asks before it opens them.
bool DisplayNamed();

// The program's application object. Where the toolkit cannot open a display,
// the process ends here, with "<name>: no display ..." on standard error and
// kNoDisplay; what the toolkit says while it starts is held back until then,
// and passed on as usual once it has started. argc must outlive the object.
std::unique_ptr<QApplication> OpenApplication(int& argc, char** argv, const char* name);

} // namespace plxdisplay
