// The main window's menus (menu 133), its context menus (Device, Object and
// Property) and its keys.
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTreeWidget>

#include "BrowserDlg.h"
#include "ControlName.h"
#include "DialogRules.h"
#include "ProgramAboutDlg.h"
#include "control_ids.h"

namespace objscout {
namespace {

using namespace ctl::command;

// One bookmark for each digit key from 1 to 9. The loops count from 1 and use the number as the
// index into goTo_, so slot 9 must exist. A tenth would have no digit key: Qt::Key_0 + 10 is the
// colon.
constexpr int kBookmarks = 9;

} // namespace

// The window owns the action, and the object name made from the id is what findChild looks it up
// by.
QAction* CBrowserDlg::Command(int id, const QString& text, const QKeySequence& keys) {
    auto* action = new QAction(text, this);
    action->setObjectName(ControlName(id));
    if (!keys.isEmpty())
        action->setShortcut(keys);
    // A shortcut works only while its action belongs to a widget. Adding it to the window lets F6
    // to F8 work although their actions sit only in a context menu.
    addAction(action);
    return action;
}

// The menu refers to the actions without owning them, so a later change to an action, such as
// disabling it, shows in the menu too.
QMenu* CBrowserDlg::BuildContextMenu(const char* title, std::initializer_list<QAction*> actions) {
    auto* menu = new QMenu(title, this);
    for (QAction* action : actions)
        menu->addAction(action);
    return menu;
}

void CBrowserDlg::BuildMenus() {
    QMenu* file = menuBar()->addMenu("&File");
    QAction* exit = Command(kFileExit, "E&xit");
    file->addAction(exit);
    connect(exit, &QAction::triggered, this, [this] { close(); });

    QMenu* edit = menuBar()->addMenu("&Edit");
    QAction* whoHas = Command(kEditWhoHas, "Who &has...", QKeySequence(Qt::Key_F3));
    // setShortcuts replaces the key set by Command, so F3 has to be listed again; as the first
    // entry it stays the primary one.
    whoHas->setShortcuts({QKeySequence(Qt::Key_F3), QKeySequence(Qt::CTRL | Qt::Key_F)});
    edit->addAction(whoHas);
    connect(whoHas, &QAction::triggered, this, [this] { presenter_.WhoHasFlow(); });
    QAction* whoIs = Command(kEditWhoIs, "Who &is...", QKeySequence(Qt::Key_F4));
    edit->addAction(whoIs);
    connect(whoIs, &QAction::triggered, this, [this] { presenter_.WhoIsFlow(); });

    QMenu* view = menuBar()->addMenu("&View");
    QAction* refresh = Command(kViewRefresh, "&Refresh", QKeySequence(Qt::Key_F5));
    view->addAction(refresh);
    connect(refresh, &QAction::triggered, this, [this] { presenter_.RefreshFlow(); });

    bookmarkMenu_ = menuBar()->addMenu("&Bookmark");
    for (int n = 1; n <= kBookmarks; ++n) {
        // For n = 1 this gives the id kGoToFirst, the text "&1 -" and the keys Alt+1. The ids of
        // the go, save and clear commands each run on over nine consecutive values, up to first +
        // 8.
        QAction* go = Command(kGoToFirst + n - 1, QString("&%1 -").arg(n),
                              QKeySequence(Qt::ALT | (Qt::Key_0 + n)));
        goTo_[n] = go;
        bookmarkMenu_->addAction(go);
        // n is captured by value because the action fires long after the loop has ended.
        connect(go, &QAction::triggered, this, [this, n] { presenter_.GoToBookmark(n); });
    }
    bookmarkMenu_->addSeparator();
    QMenu* save = bookmarkMenu_->addMenu("&Save");
    QMenu* clear = bookmarkMenu_->addMenu("&Clear");
    for (int n = 1; n <= kBookmarks; ++n) {
        QAction* s = Command(kSaveFirst + n - 1, QString::number(n));
        save->addAction(s);
        connect(s, &QAction::triggered, this, [this, n] { presenter_.SaveBookmark(n); });
        QAction* c = Command(kClearFirst + n - 1, QString::number(n));
        clear->addAction(c);
        connect(c, &QAction::triggered, this, [this, n] { presenter_.ClearBookmark(n); });
    }
    // The texts are fetched anew at each opening, so bookmarks saved or cleared since then show
    // correctly. The direct call below fills them for the first time and has to follow the loop
    // that sets goTo_.
    connect(bookmarkMenu_, &QMenu::aboutToShow, this, [this] { UpdateBookmarkMenu(); });
    UpdateBookmarkMenu();

    QMenu* tools = menuBar()->addMenu("&Tools");
    // A doubled ampersand shows as one; a single one marks the access key.
    QAction* localControl = Command(kToolsLocalControl, "Local IO && NL &control...");
    tools->addAction(localControl);
    connect(localControl, &QAction::triggered, this, [this] { OpenIoNlControl(false); });
    QMenu* help = menuBar()->addMenu("&?");
    QAction* about = Command(kHelpAbout, "&About...");
    help->addAction(about);
    connect(about, &QAction::triggered, this, [this] {
        CProgramAboutDlg about(ProgramAboutText(QApplication::applicationFilePath().toStdString()),
                               kAboutTemplate, kAboutText, this);
        about.exec();
    });

    // The actions from here on are in no menu of the menu bar: they are reached through the
    // context menus built below and, where given, their keys.
    QAction* timeSync = Command(kDeviceTimeSync, "&Time synchronization...", Qt::Key_F6);
    QAction* alarms = Command(kDeviceAlarmSummary, "&Alarm summary...", Qt::Key_F7);
    QAction* enrollments = Command(kDeviceEnrollmentSummary, "&Enrollment summary...", Qt::Key_F8);
    QAction* control = Command(kDeviceControl, "IO && NL control...");
    QAction* saveProperties = Command(kObjectSave, "&Save properties...");
    QAction* restoreProperties = Command(kObjectRestore, "&Restore properties...");
    connect(timeSync, &QAction::triggered, this, [this] { presenter_.TimeSyncFlow(); });
    connect(alarms, &QAction::triggered, this, [this] { presenter_.AlarmSummaryFlow(); });
    connect(enrollments, &QAction::triggered, this, [this] { presenter_.EnrollmentSummaryFlow(); });
    connect(control, &QAction::triggered, this, [this] { OpenIoNlControl(true); });
    connect(saveProperties, &QAction::triggered, this, [this] { presenter_.SavePropertiesFlow(); });
    connect(restoreProperties, &QAction::triggered, this,
            [this] { presenter_.RestorePropertiesFlow(); });
    QAction* write = Command(kPropertyWrite, "&Write...");
    connect(write, &QAction::triggered, this, [this] { presenter_.WriteFlow(); });
    // Offered where the current property takes a null: see ListsChanged.
    setNull_ = Command(kPropertySetNull, "Set to &null...");
    setNull_->setEnabled(false);
    connect(setNull_, &QAction::triggered, this, [this] { presenter_.SetNullFlow(); });
    deviceMenu_ = BuildContextMenu("Device", {timeSync, alarms, enrollments, control});
    objectMenu_ = BuildContextMenu("Object", {saveProperties, restoreProperties});
    propertyMenu_ = BuildContextMenu("Property", {write, setNull_});
}

void CBrowserDlg::UpdateBookmarkMenu() {
    for (int n = 1; n <= kBookmarks; ++n)
        goTo_[n]->setText(QString::fromStdString(presenter_.BookmarkMenuText(n)));
}

// Serves the three lists with one filter. Both the list and its viewport are checked, because
// mouse events go to the viewport while a context menu asked for by key goes to the widget with
// the focus. Returning true ends the handling of the event; whatever is not taken here goes on to
// QMainWindow.
bool CBrowserDlg::eventFilter(QObject* watched, QEvent* event) {
    const std::pair<QTreeWidget*, QMenu*> lists[] = {
        {devices_, deviceMenu_}, {objects_, objectMenu_}, {properties_, propertyMenu_}};
    for (const auto& [list, menu] : lists) {
        if (watched != list && watched != list->viewport())
            continue;
        if (event->type() == QEvent::ContextMenu) {
            auto* request = static_cast<QContextMenuEvent*>(event);
            // From the keyboard the menu opens at the list's top-left corner.
            const QPoint at = request->reason() == QContextMenuEvent::Keyboard
                                  ? list->mapToGlobal(QPoint(0, 0))
                                  : request->globalPos();
            // popup returns at once, unlike exec; the chosen command runs later through its
            // triggered signal.
            menu->popup(at);
            return true;
        }
        // Only the viewport counts here, since itemAt expects viewport coordinates. A double click
        // below the last row finds no item and is passed on, so no write starts without a row
        // under the mouse.
        if (list == properties_ && watched == list->viewport() &&
            event->type() == QEvent::MouseButtonDblClick &&
            list->itemAt(static_cast<QMouseEvent*>(event)->position().toPoint()) != nullptr) {
            presenter_.WriteFlow();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace objscout
