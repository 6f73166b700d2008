// The console's "History" page: per device, the trend logs or data objects
// whose records go into the host history, the limit of a device's transfer,
// the window of a manual transfer and the host tag that starts automatic
// ones; "Get history" runs a manual transfer under a progress dialog. The
// transfer is the driver's one history manager, which the console's
// automatic requests and the control tag start too. GUI thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "DmqConsolePage.h"
#include "HistoryManager.h"
#include "HistoryPageRules.h"
#include "plx_prompt.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimeEdit;

// What the page works with; host and messages outlive the page.
struct HistoryPageEnv {
    // Lists the devices and their objects.
    std::shared_ptr<IDmqProtocol> protocol;
    // The driver's history transfer, asked for at each use and held only
    // while used; null while the driver's jobs do not run.
    std::function<std::shared_ptr<CHistoryManager>()> manager;
    // The console's host client id.
    uint8_t hostClient = dmq::history::kNoHostClient;
    IHistoryPageHost* host = nullptr;
    plxprompt::MessageBox* messages = nullptr;
};

class PLX_EXPORT CHistoryPage : public CDmqConsolePage {
public:
    static constexpr int kTemplate = 20008;
    static constexpr int kPollMs = 100;

    // settings: the record the page edits under the manager lock (the
    // driver's allPropPages.history). Starts an automatic transfer at once
    // when the start-up option says so.
    CHistoryPage(const HistoryPageEnv& env, HistorySettings& settings, QWidget* parent = nullptr);

    void Gather() override;
    void Apply() override;

    // The transfer the page works with now; null without one.
    std::shared_ptr<CHistoryManager> Manager() const;

    // The steps the widgets trigger.
    void RefreshLists();
    void SelectDevice(const std::string& name);
    void SetDefinitionMode(int mode);
    void SetLimitSession(int flag);
    void SetLimitKind(int kind);
    void SetBoundMode(bool start, int mode);
    void SelectAll(bool select);
    void OnGetHistory();

    const std::string& CurrentDevice() const { return currentDevice_; }
    QWidget* Control(int id) const;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct BoundControls {
        QDateEdit* date;
        QTimeEdit* time;
        QComboBox* indicator;
        QLineEdit* daysBack;
        QLabel* dateLabel;
        QLabel* timeLabel;
    };

    void BuildWidgets();
    QWidget* BuildDeviceGroup();
    QWidget* BuildLimitGroup();
    QWidget* BuildObjectsGroup();
    QWidget* BuildTransferGroup();
    QWidget* BuildBoundGroup(const char* title, BoundControls& bound, int dateId, int timeId,
                             int indicatorId, int daysId);
    void Connect();

    void FillDeviceCombo();
    void FillTagCombo();
    void ShowLastTransfer();
    void GatherEntry();
    void ApplyEntry();
    void GatherBound(const BoundControls& controls, HistoryBound& bound) const;
    void ApplyBound(const BoundControls& controls, const HistoryBound& bound);
    void RefreshBoundLook(const BoundControls& controls);
    void EnableEntryControls(bool enable);
    void RunManualTransfer(CHistoryManager& manager);

    HistoryPageEnv env_;
    HistorySettings& settings_;
    std::string currentDevice_ = "?";
    int force2001_ = -1;
    int definitionMode_ = -1;
    int limitSession_ = -1;
    int limitKind_ = -1;
    // The combos are filled when the page is first shown; until then a
    // gather keeps the stored device and control tag.
    bool listed_ = false;
    bool transferring_ = false;

    QComboBox* devices_ = nullptr;
    QCheckBox* force2001Box_ = nullptr;
    QRadioButton* trendMode_ = nullptr;
    QRadioButton* dataMode_ = nullptr;
    QCheckBox* limitBox_ = nullptr;
    QLabel* limitLabel_ = nullptr;
    QRadioButton* byCount_ = nullptr;
    QRadioButton* byTime_ = nullptr;
    QSpinBox* limit_ = nullptr;
    QLabel* unit_ = nullptr;
    QListWidget* objects_ = nullptr;
    QPushButton* selectAll_ = nullptr;
    QPushButton* unselectAll_ = nullptr;
    QPushButton* test_ = nullptr;
    QComboBox* controlTag_ = nullptr;
    QLineEdit* lastTransfer_ = nullptr;
    BoundControls start_{};
    BoundControls end_{};
    QPushButton* getHistory_ = nullptr;
};

// What the page works with in the driver: the client layer of the moment,
// the driver manager's host client, the host runtime and the driver's one
// history transfer (DmqHistoryManager), with messages shown by messages.
PLX_EXPORT HistoryPageEnv DmqDriverHistoryPageEnv(plxprompt::MessageBox& messages);
// The page as the driver wires it, with Qt message boxes, plugged in as the
// console's History tab when the library loads.
PLX_EXPORT std::unique_ptr<CDmqConsolePage> DmqCreateHistoryPage(QWidget* parent);
