// The console's "History" page: per device, the trend logs or data objects
// whose records go into the host history, the limit of a device's transfer,
// the window of a manual transfer and the host tag that starts automatic
// ones; "Get history" runs a manual transfer under a progress dialog. The
// page owns the history transfer. GUI thread only.
#pragma once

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

// What the page works with; each outlives the page.
struct HistoryPageEnv {
    IDmqProtocol* protocol = nullptr;
    const CTagList* tags = nullptr;
    // The records the transfer asks for at once.
    int32_t bufferSize = 10;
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
    // driver's allPropPages.history). Starts a transfer at once when the
    // start-up option says so.
    CHistoryPage(const HistoryPageEnv& env, HistorySettings& settings, QWidget* parent = nullptr);
    // Cancels a running transfer and waits for its thread.
    ~CHistoryPage() override;

    void Gather() override;
    void Apply() override;
    // The console's request for an automatic transfer, of one trend log or
    // (null) of the configured set.
    bool StartHistoryTransfer(std::unique_ptr<PELORIX_DEV_OBJ_REFERENCE>& reference) override;

    // The transfer this page owns, for whoever drives it beside the page.
    CHistoryManager& Manager() { return *manager_; }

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
    void RunManualTransfer();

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
    std::unique_ptr<CHistoryManager> manager_;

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

// The page over the driver's protocol layer, host and settings, plugged in
// as the console's History tab when the library loads.
PLX_EXPORT std::unique_ptr<CDmqConsolePage> DmqCreateHistoryPage(QWidget* parent);
