/*
 * Shows a ready-made ReportList as a read-only table with a status line. The constructor copies
 * captions, columns and cells into the widgets, so the list is not needed afterwards. OK or a
 * double click accepts the dialog, and SelectedRow() then maps the selection back to an index into
 * the rows given.
 */
#include "ReportListDlg.h"

#include "ControlName.h"
#include "control_ids.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace objscout {
namespace {

// Links an item to its index in ReportList::rows, whatever its cells show.
constexpr int kRowRole = Qt::UserRole;

} // namespace

CReportListDlg::CReportListDlg(const ReportList& list, QWidget* parent)
    : QDialog(parent), list_(new QTreeWidget(this)) {
    setWindowTitle(QString::fromStdString(list.caption));
    setObjectName(QString::number(list.templateId));
    list_->setObjectName(ControlName(ctl::report::kList));
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setColumnCount(static_cast<int>(list.columns.size()));
    QStringList titles;
    int width = 0;
    for (const ReportColumn& column : list.columns) {
        titles << QString::fromStdString(column.title);
        width += column.width;
    }
    list_->setHeaderLabels(titles);
    for (size_t c = 0; c < list.columns.size(); ++c) {
        list_->setColumnWidth(static_cast<int>(c), list.columns[c].width);
        if (list.columns[c].rightAligned)
            list_->headerItem()->setTextAlignment(static_cast<int>(c), Qt::AlignRight);
    }
    for (size_t r = 0; r < list.rows.size(); ++r) {
        auto* item = new QTreeWidgetItem(list_);
        // The double bound allows uneven rows: with 3 columns, a row of 5 cells loses the last
        // two, and a row of 2 leaves the third blank.
        for (size_t c = 0; c < list.rows[r].size() && c < list.columns.size(); ++c) {
            item->setText(static_cast<int>(c), QString::fromStdString(list.rows[r][c]));
            if (list.columns[c].rightAligned)
                item->setTextAlignment(static_cast<int>(c), Qt::AlignRight | Qt::AlignVCenter);
        }
        item->setData(0, kRowRole, QVariant::fromValue<qulonglong>(r));
    }
    auto* status = new QLineEdit(QString::fromStdString(list.status), this);
    status->setObjectName(ControlName(ctl::report::kStatus));
    status->setReadOnly(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addWidget(status);
    layout->addWidget(buttons);
    // The columns fit side by side with some room to spare: widths of 40, 150 and 100 give a
    // minimum of 314.
    list_->setMinimumWidth(width + 24);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { accept(); });
}

// Reads the list as it stands, however the dialog was closed. Without a selection, as in an empty
// report, the result is nullopt and not row 0.
std::optional<size_t> CReportListDlg::SelectedRow() const {
    const QList<QTreeWidgetItem*> selected = list_->selectedItems();
    if (selected.isEmpty())
        return std::nullopt;
    return static_cast<size_t>(selected.first()->data(0, kRowRole).toULongLong());
}

} // namespace objscout
