// The port-table page and its modal dialog.
#include "port_table_page.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <iterator>

#include "control_ids.h"
#include "dialog_builder.h"
#include "library_state.h"
#include "messages.h"

namespace plxcfg {

namespace {

// Lays out the port list with its buttons, connects them to PortTableRules, and wraps the page in
// a modal dialog for standalone use. The widgets only forward clicks: the rules change the table
// and redraw the list through controls_, then report back through TellChanged. In the dialog, OK
// runs the rules' check and the save before closing, and Cancel reloads the table from the store.
constexpr int kColumnWidths[] = {60, 70, 95, 100, 90, 110, 300, 110};
// Build passes both arrays with a single count, so a column added to one of them needs its partner
// in the other.
static_assert(std::size(kColumnWidths) == std::size(kColumns));
constexpr int kListHeight = 260;
// Every column whole, the label at the end among them.
constexpr int kListWidth = 960;

// Passes 1 for an edit in the list that is not saved yet; the host's callback is optional.
void TellChanged(QWidget* page) {
    Library& library = Library::Instance();
    if (library.changed != nullptr)
        library.changed(page, 1);
}

} // namespace

PortTablePage::PortTablePage(QWidget* parent, bool standalone) : QWidget(parent), controls_(this) {
    setObjectName(QString::number(ctl::kPortTable));
    Library& library = Library::Instance();
    library.page = this;
    // The handler clears the library's pointer only while it still names this page, so a page
    // registered later stays registered. It compares the address and does not touch the dying
    // object.
    connect(this, &QObject::destroyed, [page = this] {
        if (Library::Instance().page == page)
            Library::Instance().page = nullptr;
    });
    rules_ = std::make_unique<PortTableRules>(
        library.table(), controls_, library.prompt(),
        [this](Port& port) { return port.Edit(this); }, [this] { TellChanged(this); });
    Build(standalone);
    // Fill comes after Build because it writes to the list and buttons that Build creates.
    rules_->Fill();
    setWindowTitle(QString::fromStdString(TableTitle(library.store())));
}

void PortTablePage::Build(bool standalone) {
    auto* layout = new QHBoxLayout(this);
    QTreeWidget* list = ui::MakeReportList(this, ctl::kPortList, kColumns, kColumnWidths,
                                           static_cast<int>(std::size(kColumns)));
    list->setMinimumHeight(kListHeight);
    list->setMinimumWidth(kListWidth);
    layout->addWidget(list, 1);
    auto* buttons = new QVBoxLayout;
    QPushButton* ok = ui::MakeButton(this, ctl::kOk, "OK");
    QPushButton* cancel = ui::MakeButton(this, ctl::kCancel, "Cancel");
    QPushButton* edit = ui::MakeButton(this, ctl::kEdit, "&Edit...");
    QPushButton* add = ui::MakeButton(this, ctl::kAdd, "&Add...");
    QPushButton* remove = ui::MakeButton(this, ctl::kRemove, "&Remove");
    QPushButton* up = ui::MakeButton(this, ctl::kUp, "&Up");
    QPushButton* down = ui::MakeButton(this, ctl::kDown, "&Down");
    for (QPushButton* b : {ok, cancel, edit, add, remove, up, down})
        buttons->addWidget(b);
    buttons->addStretch();
    layout->addLayout(buttons);
    ok->setVisible(standalone);
    cancel->setVisible(standalone);
    ok->setDefault(standalone);

    add_menu_ = new QMenu(this);
    for (const AddEntry& entry : kAddMenu) {
        QAction* action = add_menu_->addAction(QString::fromUtf8(entry.text));
        action->setObjectName(QString::number(entry.command));
        // Each action captures its own kind by value, so one handler serves the whole menu.
        connect(action, &QAction::triggered, this,
                [this, kind = entry.kind] { rules_->OnAdd(kind); });
    }
    add->setMenu(add_menu_);

    connect(edit, &QPushButton::clicked, this, [this] { rules_->OnEdit(); });
    connect(list, &QTreeWidget::itemActivated, this, [this] { rules_->OnEdit(); });
    connect(remove, &QPushButton::clicked, this, [this] { rules_->OnRemove(); });
    connect(up, &QPushButton::clicked, this, [this] { rules_->OnUp(); });
    connect(down, &QPushButton::clicked, this, [this] { rules_->OnDown(); });
    if (standalone) {
        connect(ok, &QPushButton::clicked, this, [this] {
            // accept is virtual, so in PortTableDialog this reaches the check and the save. When
            // the top-level window is not a QDialog, the click does nothing.
            if (auto* dialog = qobject_cast<QDialog*>(window()))
                dialog->accept();
        });
        connect(cancel, &QPushButton::clicked, this, [this] {
            if (auto* dialog = qobject_cast<QDialog*>(window()))
                dialog->reject();
        });
    }
}

PortTableDialog::PortTableDialog(QWidget* parent)
    : QDialog(parent), page_(new PortTablePage(this, true)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page_);
    setWindowTitle(page_->windowTitle());
}

// Returning without QDialog::accept keeps the dialog open with the edits intact, both when the
// user turns down the check's question and when the save fails.
void PortTableDialog::accept() {
    Library& library = Library::Instance();
    if (!page_->rules().CheckPortTable())
        return;
    if (!library.SavePortTable()) {
        ShowStop(library.prompt(), kMessageSaveFailed);
        return;
    }
    QDialog::accept();
}

// Qt also calls reject for the Escape key, so leaving that way drops the edits just as Cancel
// does.
void PortTableDialog::reject() {
    Library& library = Library::Instance();
    library.FreePortTable();
    library.LoadPortTable();
    QDialog::reject();
}

} // namespace plxcfg
