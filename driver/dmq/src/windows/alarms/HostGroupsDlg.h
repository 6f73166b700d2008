// The choice of host groups: the access groups of an alarm (several, one
// bit each) or the recipients group of its messaging (one number).
#pragma once

#include <QDialog>
#include <cstdint>
#include <vector>

#include "host_lists.h"

class QListWidget;

class CHostGroupsDlg : public QDialog {
public:
    enum class Kind { AccessBits, OneGroup };

    CHostGroupsDlg(Kind kind, std::vector<dmq::alarms::HostListItem> groups, uint32_t value,
                   QWidget* parent = nullptr);
    QListWidget* List() const { return m_list; }
    // The value the rows stand for; those of the value without a row stay.
    uint32_t Value() const;

private:
    Kind m_kind;
    uint32_t m_value;
    std::vector<dmq::alarms::HostListItem> m_groups;
    QListWidget* m_list;
};
