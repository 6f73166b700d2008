/*
 * Shows the device's identity, state and buttons in a dialog and passes the user's actions to the
 * presenter, which answers by calling ShowRunningState. The controls are built before the
 * presenter is attached, because attaching already sets their state. Closing the window or
 * pressing Escape only hides it and leaves the device running. The program ends through Quit,
 * which the presenter calls after a confirmed shutdown.
 */
#include "ServerDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "ControlName.h"
#include "ProgramAboutDlg.h"
#include "server_dlg_ids.h"

namespace pcnode {
namespace {

// Seven digits are enough for 4194303 but also allow 9999999, so the presenter still checks the
// range.
constexpr int kInstanceDigits = 7;

QPushButton* Button(QWidget* parent, const char* text, int id) {
    auto* button = new QPushButton(QObject::tr(text), parent);
    button->setObjectName(ControlName(id));
    // An auto-default button would become the dialog's default when it gets the focus.
    // ShowRunningState alone chooses between Start and Stop.
    button->setAutoDefault(false);
    return button;
}

} // namespace

CServerDlg::CServerDlg(ServerPresenter& presenter, QWidget* parent)
    : QDialog(parent), presenter_(presenter) {
    setObjectName(ControlName(kTemplate));
    setWindowTitle(kTitle);
    setWindowIcon(QIcon(":/pcnode/128.png"));
    BuildControls();
    presenter_.Attach(*this);
    {
        // Without the blocker, checking the box would run ShowIconToggled, as if the user had
        // chosen the icon, and show it a second time.
        QSignalBlocker quiet(showIcon_);
        showIcon_->setChecked(presenter_.IconShown());
    }
    // The first start waits for the event loop. If the user has started the device by then, the
    // presenter's Start returns without doing anything; if the dialog is gone, the timer does not
    // fire.
    QTimer::singleShot(kFirstStartMs, this, [this] { presenter_.FirstStart(); });
}

CServerDlg::~CServerDlg() {
    // Finish may still call ShowRunningState, so it runs while the view is attached and the
    // controls exist. After Quit it returns at once.
    presenter_.Finish();
    presenter_.Detach();
}

void CServerDlg::BuildControls() {
    auto* icon = new QLabel(this);
    icon->setObjectName(ControlName(ctl::kIcon));
    icon->setPixmap(QPixmap(":/pcnode/136.png"));
    // The fields come first because BuildButtons continues the tab order from showIcon_.
    QGridLayout* fields = BuildFields();
    QVBoxLayout* buttons = BuildButtons();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addLayout(fields, 1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// The device's instance and name, the tray icon's choice and the state.
QGridLayout* CServerDlg::BuildFields() {
    QLabel* instanceLabel = BuildInstance();
    name_ = new QLineEdit(this);
    name_->setObjectName(ControlName(ctl::kName));
    // A longer name from the file is cut in the edit. The settings keep the full name until Start
    // is clicked.
    name_->setMaxLength(kMaxNameLength);
    name_->setText(QString::fromLatin1(presenter_.Settings().name));
    name_->setMinimumWidth(220);
    auto* nameLabel = new QLabel(tr("&Name"), this);
    nameLabel->setBuddy(name_);

    showIcon_ = new QCheckBox(tr("Show &icon in system tray"), this);
    showIcon_->setObjectName(ControlName(ctl::kShowIcon));
    connect(showIcon_, &QCheckBox::toggled, this,
            [this](bool on) { presenter_.ShowIconToggled(on); });

    status_ = new QLineEdit(this);
    status_->setObjectName(ControlName(ctl::kStatus));
    status_->setReadOnly(true);
    status_->setFocusPolicy(Qt::NoFocus);

    auto* identity = new QHBoxLayout;
    identity->setSpacing(0);
    identity->addWidget(instance_);
    identity->addWidget(spin_);
    auto* fields = new QGridLayout;
    fields->addWidget(instanceLabel, 0, 0);
    fields->addLayout(identity, 0, 1);
    fields->addWidget(nameLabel, 1, 0);
    fields->addWidget(name_, 1, 1);
    fields->addWidget(showIcon_, 2, 0, 1, 2);
    fields->addWidget(status_, 3, 0, 1, 2);
    // The tab order is a chain built link by link: BuildButtons goes on from the check box to
    // Start, Stop, Shutdown and About.
    setTabOrder(instance_, name_);
    setTabOrder(name_, showIcon_);
    return fields;
}

// The instance's edit takes up to seven digits; its arrows stay within the
// device range, while the edit can show a value read from the file that is
// beyond it (Start then refuses it). Gives the edit's label.
QLabel* CServerDlg::BuildInstance() {
    instance_ = new QLineEdit(this);
    instance_->setObjectName(ControlName(ctl::kInstance));
    instance_->setMaxLength(kInstanceDigits);
    instance_->setValidator(
        new QRegularExpressionValidator(QRegularExpression("[0-9]{0,7}"), instance_));
    instance_->setText(QString::number(presenter_.Settings().instance));
    spin_ = new QSpinBox(this);
    spin_->setObjectName(ControlName(ctl::kInstanceArrows));
    spin_->setRange(0, static_cast<int>(kMaxInstance));
    // With the width set to the height and the inner edit hidden, little more than the arrows
    // remains of the spin box.
    spin_->setFixedWidth(spin_->sizeHint().height());
    if (auto* digits = spin_->findChild<QLineEdit*>())
        digits->setVisible(false);
    spin_->setFocusPolicy(Qt::NoFocus);
    // The value is set before valueChanged is connected, so the edit's text is not rewritten. For
    // an instance beyond the range the arrows stay at 0, and a first step up writes 1 into the
    // edit.
    if (presenter_.Settings().instance <= kMaxInstance)
        spin_->setValue(static_cast<int>(presenter_.Settings().instance));
    connect(spin_, &QSpinBox::valueChanged, this,
            [this](int value) { instance_->setText(QString::number(value)); });
    // textEdited reports typing but not setText, so a step of the arrows does not come back here.
    // An empty text or a number beyond the range leaves the arrows at their last value.
    connect(instance_, &QLineEdit::textEdited, this, [this](const QString& text) {
        bool number = false;
        const uint value = text.toUInt(&number);
        if (number && value <= kMaxInstance) {
            // Typing 007 sets the arrows to 7. Unblocked, their signal would replace the text with
            // 7 while the user is still typing.
            QSignalBlocker quiet(spin_);
            spin_->setValue(static_cast<int>(value));
        }
    });
    auto* instanceLabel = new QLabel(tr("&Instance"), this);
    instanceLabel->setBuddy(instance_);
    return instanceLabel;
}

QVBoxLayout* CServerDlg::BuildButtons() {
    start_ = Button(this, "&Start", ctl::kStart);
    stop_ = Button(this, "&Stop", ctl::kStop);
    QPushButton* shutdown = Button(this, "S&hutdown", ctl::kShutdown);
    QPushButton* about = Button(this, "&About", ctl::kAbout);
    connect(start_, &QPushButton::clicked, this, [this] { Start(); });
    connect(stop_, &QPushButton::clicked, this, [this] { presenter_.StopClicked(); });
    connect(shutdown, &QPushButton::clicked, this, [this] { presenter_.ShutdownClicked(); });
    connect(about, &QPushButton::clicked, this, [this] { About(); });

    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {start_, stop_, shutdown, about})
        buttons->addWidget(button);
    buttons->addStretch();
    setTabOrder(showIcon_, start_);
    setTabOrder(start_, stop_);
    setTabOrder(stop_, shutdown);
    setTabOrder(shutdown, about);
    return buttons;
}

void CServerDlg::ShowRunningState(const RunningControls& controls) {
    instance_->setEnabled(controls.identityEnabled);
    spin_->setEnabled(controls.identityEnabled);
    name_->setEnabled(controls.identityEnabled);
    start_->setEnabled(controls.startEnabled);
    stop_->setEnabled(controls.stopEnabled);
    // The buttons are enabled before this point because a disabled one cannot take the focus.
    // While the device runs, Stop is the default, so Enter stops it.
    QPushButton* preferred = controls.stopIsDefault ? stop_ : start_;
    start_->setDefault(preferred == start_);
    stop_->setDefault(preferred == stop_);
    // A hidden window is left alone, as when Attach calls this from the constructor.
    if (isVisible())
        preferred->setFocus();
    status_->setText(tr(controls.status));
}

bool CServerDlg::IsShown() const {
    // Qt counts a minimised window as visible, so a tray click hides it and the next one brings it
    // to the front.
    return isVisible();
}

void CServerDlg::ShowToFront() {
    // Only the minimised flag is cleared, so a maximised window stays maximised.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void CServerDlg::HideWindow() {
    hide();
}

void CServerDlg::Quit() {
    // The device is stopped and the settings are saved before the event loop is told to end. The
    // destructor's later call to Finish then has no effect.
    presenter_.Finish();
    hide();
    QCoreApplication::quit();
}

void CServerDlg::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps Qt from closing the window, and the device goes on running behind
    // the hidden dialog.
    event->ignore();
    hide();
}

// Escape closes no more than the caption's button does.
void CServerDlg::reject() {
    hide();
}

// The window moves with the mouse from anywhere on its background.
void CServerDlg::mousePressEvent(QMouseEvent* event) {
    // windowHandle() is null until the native window exists. Presses on the buttons and edits are
    // handled by those controls and do not start a move.
    if (event->button() == Qt::LeftButton && windowHandle() != nullptr) {
        windowHandle()->startSystemMove();
        event->accept();
        return;
    }
    QDialog::mousePressEvent(event);
}

void CServerDlg::Start() {
    // The validator lets an empty text through, and the presenter answers that with its message.
    // The name goes out in Latin-1, the encoding in which BuildFields reads it.
    presenter_.StartClicked(instance_->text().toStdString(),
                            name_->text().toLatin1().toStdString());
}

void CServerDlg::About() {
    CProgramAboutDlg about(ProgramAboutText(QApplication::applicationFilePath().toStdString()),
                           kAboutTemplate, kAboutText, this);
    // exec() returns when the box is closed, so the local object lives long enough.
    about.exec();
}

} // namespace pcnode
