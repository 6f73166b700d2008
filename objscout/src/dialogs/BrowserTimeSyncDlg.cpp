/*
 * Shows a running clock in local time or UTC and lets the user choose between them. The timer and
 * the check box both lead to Renew, which reads the clock afresh; the caller takes just the UTC
 * choice from the dialog, not the time shown.
 */
#include "BrowserTimeSyncDlg.h"

#include "ControlName.h"
#include "control_ids.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace objscout {
namespace {

constexpr int kRenewMs = 1000;

} // namespace

CBrowserTimeSyncDlg::CBrowserTimeSyncDlg(bool utc, BrowserClock clock, QWidget* parent)
    : QDialog(parent), clock_(std::move(clock)), clockText_(new QPlainTextEdit(this)),
      utc_(new QCheckBox("Use &UTC", this)) {
    setWindowTitle("Time synchronization");
    setObjectName(QString::number(kTemplate));
    clockText_->setObjectName(ControlName(ctl::time_sync::kClock));
    clockText_->setReadOnly(true);
    // Room for three text lines plus 12 pixels: a line spacing of 16 gives 60.
    clockText_->setFixedHeight(clockText_->fontMetrics().lineSpacing() * 3 + 12);
    clockText_->setMinimumWidth(clockText_->fontMetrics().averageCharWidth() * 34);
    utc_->setObjectName(ControlName(ctl::time_sync::kUtc));
    utc_->setChecked(utc);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(clockText_);
    layout->addWidget(utc_);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A click renews at once instead of waiting up to a second for the timer.
    connect(utc_, &QCheckBox::clicked, this, [this] { Renew(); });
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this] { Renew(); });
    timer->start(kRenewMs);
    // The first timeout comes after kRenewMs, so without this call the field would open empty.
    Renew();
}

bool CBrowserTimeSyncDlg::Utc() const {
    return utc_->isChecked();
}

void CBrowserTimeSyncDlg::Renew() {
    const QString text =
        QString::fromStdString(ClockText(clock_(), utc_->isChecked())).replace("\r\n", "\n");
    clockText_->setPlainText(text);
}

} // namespace objscout
