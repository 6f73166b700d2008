/*
 * Shows the host's groups as a list and turns the rows into one number. For access groups each row
 * has a check box for one bit; for the recipients group the current row is the choice. Row i
 * belongs to m_groups[i], which Value relies on, so the list must not be sorted on its own.
 */
#include "HostGroupsDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace {

constexpr uint32_t kBits = 32;

// An access group's bit; groups numbered beyond the word have none.
uint32_t BitOf(uint32_t group) {
    // Group 3 gives 8 and group 40 gives 0; shifting a 32-bit word by 32 or more is undefined.
    return group < kBits ? 1u << group : 0;
}

} // namespace

CHostGroupsDlg::CHostGroupsDlg(Kind kind, std::vector<dmq::alarms::HostListItem> groups,
                               uint32_t value, QWidget* parent)
    : QDialog(parent), m_kind(kind), m_value(value), m_groups(std::move(groups)),
      m_list(new QListWidget) {
    const bool bits = m_kind == Kind::AccessBits;
    setWindowTitle(bits ? QStringLiteral("Access groups") : QStringLiteral("Recipients group"));
    auto label = new QLabel(bits ? QStringLiteral("Groups that see the &alarm:")
                                 : QStringLiteral("&Recipients of the alarm messages:"));
    label->setBuddy(m_list);
    for (const auto& group : m_groups) {
        auto row = new QListWidgetItem(QString::fromStdString(group.name), m_list);
        if (bits) {
            row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
            row->setCheckState((m_value & BitOf(group.value)) ? Qt::Checked : Qt::Unchecked);
        } else if (group.value == m_value) {
            m_list->setCurrentItem(row);
        }
    }
    auto buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
    resize(320, 280);
}

uint32_t CHostGroupsDlg::Value() const {
    if (m_kind == Kind::OneGroup) {
        int row = m_list->currentRow();
        return row >= 0 ? m_groups[static_cast<size_t>(row)].value : m_value;
    }
    // Starting from the given value keeps bits that have no row. With 9 given and rows for groups
    // 0 and 1, clearing 0 and ticking 1 gives 10: bit 3 stays.
    uint32_t value = m_value;
    for (size_t i = 0; i < m_groups.size(); ++i) {
        uint32_t bit = BitOf(m_groups[i].value);
        bool on = m_list->item(static_cast<int>(i))->checkState() == Qt::Checked;
        value = on ? (value | bit) : (value & ~bit);
    }
    return value;
}
