/*
 * Turns a help context number into a page path and hands it to the current viewer. The viewer is
 * shared by the whole process behind a lock, and created on first use or after a reset to null.
 */
#include "DmqHelp.h"

#include <QDesktopServices>
#include <QUrl>
#include <filesystem>
#include <mutex>

namespace {

class DesktopHelpViewer : public IHelpViewer {
public:
    void Open(const std::string& path) override {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
    }
};

std::mutex g_viewerLock;
std::shared_ptr<IHelpViewer> g_viewer;

// Returning a shared pointer lets Open run outside the lock, and keeps the viewer alive if another
// thread replaces it meanwhile.
std::shared_ptr<IHelpViewer> Viewer() {
    std::lock_guard guard(g_viewerLock);
    if (!g_viewer) {
        g_viewer = std::make_shared<DesktopHelpViewer>();
    }
    return g_viewer;
}

} // namespace

std::string DmqHelpPath(unsigned context) {
    std::error_code error;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    // A program at /opt/app/bin/tool and context 12 give /opt/app/bin/../help/dmq/12.html; the
    // ".." stays in the text.
    return (program.parent_path() / ".." / "help" / "dmq" / (std::to_string(context) + ".html"))
        .string();
}

void ShowDmqHelp(unsigned context) {
    Viewer()->Open(DmqHelpPath(context));
}

void SetDmqHelpViewer(std::shared_ptr<IHelpViewer> viewer) {
    std::lock_guard guard(g_viewerLock);
    g_viewer = std::move(viewer);
}
