/*
 * A dialog lists the ports of an IoctlChannel and lets the user connect or disconnect the selected
 * one. The constructor opens the channel, fills the port and network columns once and starts a
 * timer. Each timeout polls the channel and rewrites the status column only, so the selection
 * survives a refresh. The buttons hand the selected port to the channel, which can call back for a
 * timeout while connecting.
 */
#include "IoNlControlDlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ControlName.h"
#include "InputDialogs.h"
#include "control_ids.h"

namespace objscout {
namespace {

// The port number is kept as item data, so the selection is read back as a number and not parsed
// from the displayed text.
constexpr int kPortRole = Qt::UserRole;
enum Column { kPort, kNetworks, kState };

} // namespace

CIoNlControlDlg::CIoNlControlDlg(IoctlChannel& channel, plxprompt::MessageBox& box, QWidget* parent)
    : QDialog(parent), control_(channel, box), ports_(new QTreeWidget(this)),
      status_(new QLineEdit(this)), connect_(new QPushButton("&Connect", this)),
      disconnect_(new QPushButton("&Disconnect", this)), timer_(new QTimer(this)) {
    setWindowTitle("IO & NL control");
    setObjectName(QString::number(kTemplate));
    ports_->setObjectName(ControlName(ctl::report::kList));
    ports_->setRootIsDecorated(false);
    ports_->setSelectionMode(QAbstractItemView::SingleSelection);
    ports_->setSelectionBehavior(QAbstractItemView::SelectRows);
    ports_->setHeaderLabels({"Port", "Networks", "Status"});
    ports_->setColumnWidth(kPort, 40);
    ports_->setColumnWidth(kNetworks, 150);
    ports_->setColumnWidth(kState, 100);
    ports_->setMinimumWidth(40 + 150 + 100 + 24);
    status_->setObjectName(ControlName(ctl::report::kStatus));
    status_->setReadOnly(true);
    connect_->setObjectName(ControlName(ctl::report::kConnect));
    disconnect_->setObjectName(ControlName(ctl::report::kDisconnect));
    // Nothing is selected at first; the selection handler below enables both buttons once a port
    // is.
    connect_->setEnabled(false);
    disconnect_->setEnabled(false);
    auto* ok = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(connect_);
    buttons->addWidget(disconnect_);
    buttons->addStretch();
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ports_);
    layout->addWidget(status_);
    layout->addLayout(buttons);
    connect(ok, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ports_, &QTreeWidget::itemSelectionChanged, this, [this] {
        const bool selected = SelectedPort().has_value();
        connect_->setEnabled(selected);
        disconnect_->setEnabled(selected);
    });
    connect(connect_, &QPushButton::clicked, this, [this] {
        // The channel gets a callback, so the timeout prompt appears only if Connect calls it.
        control_.Connect(SelectedPort(), [this](uint32_t& seconds) { return AskTimeout(seconds); });
    });
    connect(disconnect_, &QPushButton::clicked, this,
            [this] { control_.Disconnect(SelectedPort()); });
    connect(timer_, &QTimer::timeout, this, [this] { Refresh(); });

    // The channel is opened before its status text and rows are read. The status text is read only
    // here; later ticks leave it alone.
    control_.Open();
    status_->setText(QString::fromStdString(control_.StatusText()));
    ShowRows();
    timer_->start(kRefreshMs);
}

// Appends without clearing, so a second call would duplicate the rows. The status column stays
// blank until the first timeout.
void CIoNlControlDlg::ShowRows() {
    for (const PortRow& row : control_.Rows()) {
        auto* item = new QTreeWidgetItem(ports_);
        item->setText(kPort, QString::number(row.port));
        item->setText(kNetworks, QString::fromStdString(row.networks));
        item->setData(kPort, kPortRole, row.port);
    }
}

void CIoNlControlDlg::Refresh() {
    control_.Tick();
    const std::vector<PortRow>& rows = control_.Rows();
    // Rows and items are matched by position, so the channel has to keep the order it had in
    // ShowRows. The double bound covers differing lengths: with 3 items and 2 rows, only items 0
    // and 1 are updated.
    for (int i = 0; i < ports_->topLevelItemCount() && i < static_cast<int>(rows.size()); ++i)
        ports_->topLevelItem(i)->setText(kState, QString::fromStdString(rows[i].state));
}

std::optional<uint32_t> CIoNlControlDlg::SelectedPort() const {
    const QList<QTreeWidgetItem*> selected = ports_->selectedItems();
    if (selected.isEmpty())
        return std::nullopt;
    return selected.first()->data(kPort, kPortRole).toUInt();
}

bool CIoNlControlDlg::AskTimeout(uint32_t& seconds) {
    // The prompt edits a signed copy, so cancelling leaves the caller's seconds unchanged.
    int32_t value = static_cast<int32_t>(seconds);
    CInputDlg input(value, 0, static_cast<int32_t>(kMaxConnectTimeout), "Timeout", "s", this);
    input.setObjectName(QString::number(kInputTemplate));
    input.Spin()->setObjectName(ControlName(ctl::report::kNetworkSpin));
    input.Spin()->Edit()->setObjectName(ControlName(ctl::report::kNetworkEdit));
    if (input.exec() != QDialog::Accepted)
        return false;
    seconds = static_cast<uint32_t>(value);
    return true;
}

} // namespace objscout
