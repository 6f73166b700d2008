// The console's "Alarm rules" and "Other alarms" pages.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "AlarmDialogs.h"
#include "AlarmRules.h"
#include "AllPropPages.h"
#include "DmqConsolePage.h"
#include "ObjectBrowserClient.h"

class QLineEdit;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

// The rules of AlarmRules, one row each, kept in step with "AlarmRules.csv".
// Rows refer to rules by their keys, so a reload never leaves a row behind
// pointing into a replaced table.
class PLX_EXPORT CAlarmRulesPage : public CDmqConsolePage {
public:
    static constexpr int kTemplate = 20086;
    static constexpr int kPollMs = 5000;

    CAlarmRulesPage(AlarmDialogServices services, std::shared_ptr<IBrowserClient> client,
                    QWidget* parent = nullptr, std::string file = CAlarmRules::DefaultFileName);
    ~CAlarmRulesPage() override;

    void Gather() override {}
    void Apply() override {}

    QTreeWidget* List() const { return m_list; }
    QPushButton* EditButton() const { return m_edit; }
    QPushButton* DeleteButton() const { return m_delete; }
    QTimer* Timer() const { return m_timer; }

    void FillList();
    void OnAdd();
    void OnEdit();
    void OnDelete();
    void OnTimer();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTreeWidgetItem* NewRow(const CDevObjRef& key, const CAlarmDef& def);
    void SetRowTexts(QTreeWidgetItem& row, const CDevObjRef& key, const CAlarmDef& def);
    std::string ObjectText(const CDevObjRef& key);
    std::optional<CDevObjRef> SelectedKey() const;
    QTreeWidgetItem* RowOf(const CDevObjRef& key) const;
    void OnSelectionChanged();

    AlarmDialogServices m_services;
    std::shared_ptr<IBrowserClient> m_client;
    std::string m_file;
    QTreeWidget* m_list;
    QPushButton* m_edit;
    QPushButton* m_delete;
    QTimer* m_timer;
};

// The other-alarm ranges of allPropPages: a priority range, an object name
// mask and a host alert definition each. Every change of the list is made
// under the manager lock, which the plug-in's alarm routing holds while it
// scans the list; no dialog runs while the lock is held.
class PLX_EXPORT COtherAlarmsPage : public CDmqConsolePage {
public:
    static constexpr int kTemplate = 20006;

    explicit COtherAlarmsPage(AlarmDialogServices services, QWidget* parent = nullptr);
    ~COtherAlarmsPage() override;

    void Gather() override;
    void Apply() override;

    QTreeWidget* List() const { return m_list; }
    QLineEdit* FromEdit() const { return m_fromEdit; }
    QLineEdit* ToEdit() const { return m_toEdit; }
    QLineEdit* MaskEdit() const { return m_maskEdit; }

    // Copies the three edits into the entry of row (the selected row when
    // null).
    void StoreEdits(QTreeWidgetItem* row = nullptr);
    void OnAdd();
    void OnEdit();
    void OnRemove();
    void OnMove(bool up);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool ReadEdits(bool ask = true);
    void FillList();
    QTreeWidgetItem* InsertRow(size_t entry);
    void SetRowTexts(QTreeWidgetItem& row, const OtherAlarmEntry& entry);
    size_t EntryOf(const QTreeWidgetItem& row) const;
    void OnRowSelected();
    void Refuse(QLineEdit* edit, bool ask);

    AlarmDialogServices m_services;
    uint32_t m_from = 0;
    uint32_t m_to = 255;
    std::string m_mask = "*";
    QLineEdit* m_fromEdit;
    QLineEdit* m_toEdit;
    QLineEdit* m_maskEdit;
    QTreeWidget* m_list;
};

// Makes the console use these two pages in place of their stand-ins.
PLX_EXPORT void DmqInstallAlarmPages();
