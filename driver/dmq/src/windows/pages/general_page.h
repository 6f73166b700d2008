// The General page: start-up options, the settings text file, the working
// folder and the network control tags.
#pragma once

#include <memory>

#include "DmqConsolePage.h"
#include "GeneralPageRules.h"
#include "page_task.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class CPleaseWaitDlg;

class CGeneralPage : public CDmqConsolePage {
public:
    CGeneralPage(DmqPageServices services, QWidget* parent);
    ~CGeneralPage() override;

    void Gather() override;
    void Apply() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Build();
    QGroupBox* BuildStartup();
    QGroupBox* BuildInitFile();
    QGroupBox* BuildNetworks();
    void ShowRules();
    void ShowRows();
    void ShowNetworks();
    void ShowTags();
    // Copies the check boxes into the rules; used by both their signal and Gather.
    void ReadChecks();
    void Connect();

    DmqPageServices services_;
    // Constructed from services_, so it has to stay declared after it.
    CGeneralPageRules rules_;
    QCheckBox* syncTime_;
    QCheckBox* transferHistory_;
    QCheckBox* refreshAlarms_;
    QLineEdit* workingDirectory_;
    QTreeWidget* list_;
    QComboBox* networks_;
    QComboBox* tags_;
    QPushButton* connect_;
    QPushButton* disconnect_;
    // Set while a connect task runs and reset by its completion callback.
    std::unique_ptr<CPleaseWaitDlg> wait_;
    // Declared last and therefore destroyed first, while wait_ and services_ still exist. Keep it
    // below the members its callbacks use.
    CPageTask task_{this};
};
