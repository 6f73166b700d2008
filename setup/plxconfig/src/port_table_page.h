// The port-table page on screen: the list of ports with Edit, Add, Remove,
// Up and Down, and OK and Cancel that only a standalone dialog shows. A host
// embeds the page; the modal entry points run it in PortTableDialog.
#pragma once

#include <QDialog>
#include <memory>

#include "port_table_rules.h"
#include "widget_controls.h"

class QMenu;

namespace plxcfg {

class PortTablePage : public QWidget {
public:
    // standalone shows OK and Cancel; embedded hides them.
    PortTablePage(QWidget* parent, bool standalone);

    PortTableRules& rules() { return *rules_; }
    QMenu* addMenu() const { return add_menu_; }

private:
    void Build(bool standalone);

    WidgetControls controls_;
    std::unique_ptr<PortTableRules> rules_;
    QMenu* add_menu_ = nullptr;
};

// The modal port-table dialog: OK checks and saves the table, and stays open
// when the store refuses the save; Cancel reads the table back from the
// store, so that nothing of the edits lingers.
class PortTableDialog : public QDialog {
public:
    explicit PortTableDialog(QWidget* parent);
    void accept() override;
    void reject() override;

    PortTablePage* page() const { return page_; }

private:
    PortTablePage* page_;
};

} // namespace plxcfg
