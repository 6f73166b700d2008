// The Time synchronization page, its one-second timer that drives the
// cyclic synchronisation, and the device selection dialog.
#pragma once

#include <QDialog>
#include <QTimer>
#include <vector>

#include "DmqConsolePage.h"
#include "TimeSyncEngine.h"
#include "TimeSyncPageRules.h"
#include "page_task.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class CSpinEdit;

// "Select devices to synchronize": OK writes the selected devices into the
// time-sync device list of allPropPages, under the manager lock.
class CSelectDevicesDlg : public QDialog {
public:
    static constexpr const char* kCaption = "Select devices to synchronize";

    CSelectDevicesDlg(IDmqPageLayer& layer, QWidget* parent);
    void accept() override;

private:
    QTreeWidget* list_;
    QCheckBox* all_;
    std::vector<TimeSyncDeviceRow> rows_;
};

class CTimeSyncPage : public CDmqConsolePage {
public:
    CTimeSyncPage(DmqPageServices services, QWidget* parent);
    ~CTimeSyncPage() override;

    void Gather() override;
    void Apply() override;
    // The timer's step, also for tests.
    void OnTimer();
    // "Synchronize &now".
    void SynchronizeNow();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Build();
    QGridLayout* BuildClock();
    QHBoxLayout* BuildColumns(QPushButton* select);
    void ConnectControls(QPushButton* select);
    void ReadControls();
    void ShowMasters();
    void ShowEnabling();
    void ShowClock();
    // Synchronises off the console's thread with a copy of the settings
    // taken under the manager lock; cyclic only when due.
    void StartSynchronisation(bool cyclic);

    DmqPageServices services_;
    CTimeSyncPageRules rules_;
    CTimeSyncEngine engine_;
    QLabel* date_;
    QLabel* time_;
    QLabel* zone_;
    QCheckBox* cyclic_;
    CSpinEdit* period_;
    QCheckBox* utc_;
    QRadioButton* localMaster_;
    QRadioButton* deviceMaster_;
    QLabel* masterLabel_;
    QComboBox* master_;
    QPushButton* now_;
    QLabel* last_;
    QTimer timer_;
    CPageTask task_{this};
};
