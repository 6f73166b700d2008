// pcnode's window: the device's instance and name, Start, Stop, Shutdown,
// About, the tray option and the state. Hidden at creation; closing it
// hides it and the device keeps serving; only Shutdown ends the program.
#pragma once

#include <QDialog>

#include "ServerPresenter.h"

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QVBoxLayout;

namespace pcnode {

class CServerDlg : public QDialog, public ServerView {
public:
    static constexpr int kTemplate = 102;
    static constexpr int kAboutTemplate = 103;
    static constexpr int kAboutText = 1000;
    // The first start waits this long after the window is made.
    static constexpr int kFirstStartMs = 250;

    explicit CServerDlg(ServerPresenter& presenter, QWidget* parent = nullptr);
    // The window's end is the program's: the device stops and the settings
    // are written.
    ~CServerDlg() override;

    void ShowRunningState(const RunningControls& controls) override;
    bool IsShown() const override;
    void ShowToFront() override;
    void HideWindow() override;
    void Quit() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void reject() override;

private:
    void BuildControls();
    QGridLayout* BuildFields();
    QLabel* BuildInstance();
    QVBoxLayout* BuildButtons();
    void Start();
    void About();

    ServerPresenter& presenter_;
    QSpinBox* spin_ = nullptr;
    QLineEdit* instance_ = nullptr;
    QLineEdit* name_ = nullptr;
    QCheckBox* showIcon_ = nullptr;
    QLineEdit* status_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* stop_ = nullptr;
};

} // namespace pcnode
