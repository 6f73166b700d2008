/*
 * Shows a tree whose branches are filled on demand from the BACnet client and turns the selected
 * item into an address. The constructor takes hold of the client and adds the root; each expansion
 * runs Fill, which asks rules_ for the children. accept() stores the address only if the rules do
 * not refuse it, and the destructor gives the client back.
 */
#include "BrowseDlg.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "BacGeneral.h"
#include "brx_host.h"
#include "driver_log.h"
#include "shared_client.h"

namespace xdi {

namespace {

constexpr int kLevelRole = Qt::UserRole;
// 349 x 257 dialog units of an 8-point face.
constexpr int kWidth = 524;
// With base units of 6 by 13 pixels, 349 * 6 / 4 is 523.5 and 257 * 13 / 8 is about 417.6, both
// rounded up.
constexpr int kHeight = 418;

CBacGeneral* StartClient(bool* started) {
    // The client is returned even when its initialization fails, so that the destructor can still
    // drop it; started tells the two cases apart.
    CBacGeneral* client = HoldClient();
    *started = client != nullptr && client->InitClient() == PELORIX_STATUS_OK;
    if (client != nullptr && !*started)
        BrxErr(kErrCode, "BACnet: Error, Browser failed on BACnet client initialization, err = %s",
               client->GetBacLastErrorString());
    return client;
}

} // namespace

// Members are initialized in declaration order, so client_ must be declared before rules_, which
// receives it.
BrowseDlg::BrowseDlg(plxprompt::MessageBox& messages, QWidget* parent)
    : QDialog(parent), client_(StartClient(&started_)), rules_(client_), messages_(messages) {
    setWindowTitle(kCaption);
    tree_ = new QTreeWidget(this);
    tree_->setHeaderHidden(true);
    tree_->setRootIsDecorated(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tree_);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &BrowseDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &BrowseDlg::reject);
    connect(tree_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { Fill(item); });
    tree_->addTopLevelItem(NewItem({BrowseTreeRules::kRootText, BrowseTreeRules::kRoot, true}));
    resize(kWidth, kHeight);
    tree_->setFocus();
}

BrowseDlg::~BrowseDlg() {
    // Only a successful InitClient is matched by CloseInstance, and it comes before the hold is
    // dropped.
    if (client_ != nullptr && started_)
        client_->CloseInstance();
    DropClient(client_);
}

QTreeWidgetItem* BrowseDlg::NewItem(const BrowseTreeRules::Item& item) {
    auto* node = new QTreeWidgetItem(QStringList{QString::fromStdString(item.text)});
    node->setData(0, kLevelRole, item.level);
    // Qt by default shows no expander on an item without children, and children exist only after
    // an expansion, so the indicator is forced.
    node->setChildIndicatorPolicy(item.expandable ? QTreeWidgetItem::ShowIndicator
                                                  : QTreeWidgetItem::DontShowIndicator);
    return node;
}

// Children are built anew each time an item opens.
void BrowseDlg::Fill(QTreeWidgetItem* item) {
    // takeChildren hands over ownership, so the old items are deleted here; keeping them would
    // duplicate the branch on reopening.
    qDeleteAll(item->takeChildren());
    const int level = item->data(0, kLevelRole).toInt();
    for (const BrowseTreeRules::Item& child : rules_.Children(level, item->text(0).toStdString()))
        item->addChild(NewItem(child));
}

void BrowseDlg::accept() {
    const QList<QTreeWidgetItem*> selected = tree_->selectedItems();
    std::string address;
    if (!selected.isEmpty()) {
        std::vector<std::string> ancestors;
        // Collected from the nearest parent up to the root: for root > A > B with B selected, the
        // list is A, root.
        for (QTreeWidgetItem* p = selected.front()->parent(); p != nullptr; p = p->parent())
            ancestors.push_back(p->text(0).toStdString());
        address = BrowseTreeRules::Address(selected.front()->text(0).toStdString(), ancestors);
    }
    // A refusal leaves the dialog open and address_ unchanged.
    if (const auto refusal = BrowseTreeRules::Refusal(!selected.isEmpty(), address)) {
        messages_.Ask(*refusal, kCaption, plxprompt::Buttons::Ok, plxprompt::Icon::Warning);
        return;
    }
    address_ = address;
    QDialog::accept();
}

} // namespace xdi
