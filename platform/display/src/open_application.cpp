// The start of the application object under a message handler of its own:
// the toolkit reports a display it cannot open with a fatal message, which
// ends the process here before the toolkit's abort.
#include "plx_display.h"

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace plxdisplay {

namespace {

struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};

// The start in progress. The handler is a plain function, so what it needs
// sits here while one start runs; only the main thread starts the toolkit.
struct Start {
    const char* name = nullptr;
    int argc = 0;
    char** argv = nullptr;
    std::vector<HeldMessage> held;
};
Start* g_start = nullptr;

const char* Environment(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

// The platform asked for by name: "-platform NAME" among the arguments,
// else QT_QPA_PLATFORM.
const char* PlatformAskedFor(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0)
            return argv[i + 1];
    return Environment("QT_QPA_PLATFORM");
}

// Why the toolkit found no display, in the environment's terms. Without a
// platform named, the toolkit takes the X display, with or without a Wayland
// display beside it.
std::string Reason(int argc, char** argv) {
    if (const char* platform = PlatformAskedFor(argc, argv))
        return std::string("the platform \"") + platform + "\" did not start";
    if (const char* display = Environment("DISPLAY"))
        return std::string("the X display \"") + display + "\" does not answer";
    return "DISPLAY is not set";
}

void WhileStarting(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s: no display to open a window on (%s)\n", g_start->name,
                     Reason(g_start->argc, g_start->argv).c_str());
        std::_Exit(kNoDisplay);
    }
    g_start->held.push_back({type, QByteArray(context.category), text});
}

} // namespace

bool DisplayNamed() {
    return Environment("DISPLAY") != nullptr || Environment("WAYLAND_DISPLAY") != nullptr ||
           Environment("QT_QPA_PLATFORM") != nullptr;
}

std::unique_ptr<QApplication> OpenApplication(int& argc, char** argv, const char* name) {
    Start start{name, argc, argv, {}};
    g_start = &start;
    const QtMessageHandler before = qInstallMessageHandler(WhileStarting);
    auto application = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(before);
    g_start = nullptr;
    for (const HeldMessage& message : start.held) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        qt_message_output(message.type, context, message.text);
    }
    return application;
}

} // namespace plxdisplay
