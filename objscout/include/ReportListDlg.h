// The dialogs that show a list of reported entries (list view 1002, status
// edit 1047, OK): the objects that answered Who-Has and the alarm and
// enrollment summaries. A double-click on a row acts as OK; the result is
// the selected row, or none.
#pragma once

#include <QDialog>
#include <optional>

#include "BrowserView.h"

class QTreeWidget;

namespace objscout {

class CReportListDlg : public QDialog {
public:
    CReportListDlg(const ReportList& list, QWidget* parent = nullptr);
    std::optional<size_t> SelectedRow() const;
    QTreeWidget* List() const { return list_; }

private:
    QTreeWidget* list_;
};

class CObjectListDlg : public CReportListDlg {
    using CReportListDlg::CReportListDlg;
};
class CAlarmSummaryDlg : public CReportListDlg {
    using CReportListDlg::CReportListDlg;
};
class CEnrollmentSummaryDlg : public CReportListDlg {
    using CReportListDlg::CReportListDlg;
};

} // namespace objscout
