// The browse dialog "BACnet device brower": a tree of the object tree's
// devices, their objects and the objects' properties, from which the user
// picks one address. Its rules live in BrowseTreeRules.
#pragma once

#include <QDialog>
#include <string>

#include "browse_tree_rules.h"
#include "plx_prompt.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace xdi {

class BrowseDlg : public QDialog {
public:
    static constexpr const char* kCaption = "BACnet device brower";

    // Starts the client layer for itself (it reads the object tree); a
    // failure is logged and the dialog still opens.
    explicit BrowseDlg(plxprompt::MessageBox& messages, QWidget* parent = nullptr);
    ~BrowseDlg() override;
    BrowseDlg(const BrowseDlg&) = delete;
    BrowseDlg& operator=(const BrowseDlg&) = delete;

    // The address chosen with OK.
    const std::string& Address() const { return address_; }
    QTreeWidget* Tree() const { return tree_; }

    void accept() override;

private:
    void Fill(QTreeWidgetItem* item);
    QTreeWidgetItem* NewItem(const BrowseTreeRules::Item& item);

    CBacGeneral* client_ = nullptr;
    bool started_ = false;
    BrowseTreeRules rules_;
    plxprompt::MessageBox& messages_;
    QTreeWidget* tree_ = nullptr;
    std::string address_;
};

} // namespace xdi
