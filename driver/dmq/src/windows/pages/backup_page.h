// The Backup page: the automatic device backup's devices, trigger tag and
// folder.
#pragma once

#include "BackupPageRules.h"
#include "DmqConsolePage.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTreeWidget;

class CBackupPage : public CDmqConsolePage {
public:
    CBackupPage(DmqPageServices services, QWidget* parent);
    ~CBackupPage() override;

    void Gather() override;
    void Apply() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Creates the controls and must run first, since the other private methods use the pointers it
    // sets.
    void Build();
    void ShowTags();
    void ShowDevices();
    void ChooseFolder();

    DmqPageServices services_;
    // Declared after services_ because it is constructed from it, and members are initialised in
    // the order of declaration.
    CBackupPageRules rules_;
    QCheckBox* enabled_;
    QTreeWidget* devices_;
    QComboBox* tags_;
    QLineEdit* folder_;
};
