/*
 * Asks which networks a search should cover: global, local, or one remote network given by number.
 * The radio buttons stand for the choices 0, 1 and 2, and ChoiceChanged() enables the number only
 * for the last. Choice() reads the widgets back into a new WhoIsChoice.
 */
#include "WhoIsDlg.h"

#include "ControlName.h"
#include "control_ids.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

namespace objscout {

CWhoIsDlg::CWhoIsDlg(const WhoIsChoice& choice, QWidget* parent)
    : QDialog(parent), global_(new QRadioButton("&Global network", this)),
      local_(new QRadioButton("&Local network", this)),
      remote_(new QRadioButton("&Remote network", this)), network_(new QSpinBox(this)) {
    setWindowTitle("Who is");
    setObjectName(QString::number(kTemplate));
    global_->setObjectName(ControlName(ctl::who_is::kGlobal));
    local_->setObjectName(ControlName(ctl::who_is::kLocal));
    remote_->setObjectName(ControlName(ctl::who_is::kRemote));
    network_->setObjectName(ControlName(ctl::who_is::kNetwork));
    // The range is that of uint16_t, so the narrowing cast in Choice() loses nothing. Five
    // characters are enough for 65535.
    network_->setRange(0, UINT16_MAX);
    network_->findChild<QLineEdit*>()->setMaxLength(5);
    network_->setValue(choice.network);
    QRadioButton* radios[] = {global_, local_, remote_};
    // The array order defines the choice numbers and has to agree with Choice(). Values outside
    // are clamped: -1 selects global and 7 selects remote.
    radios[std::clamp(choice.choice, 0, 2)]->setChecked(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QGridLayout(this);
    layout->addWidget(global_, 0, 0, 1, 2);
    layout->addWidget(local_, 1, 0, 1, 2);
    layout->addWidget(remote_, 2, 0);
    layout->addWidget(network_, 2, 1);
    layout->addWidget(buttons, 3, 0, 1, 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    for (QRadioButton* radio : radios)
        connect(radio, &QRadioButton::toggled, this, [this] { ChoiceChanged(); });
    setTabOrder(global_, local_);
    setTabOrder(local_, remote_);
    setTabOrder(remote_, network_);
    // The signals were connected after the initial check, so the network field is set up by this
    // call.
    ChoiceChanged();
}

void CWhoIsDlg::ChoiceChanged() {
    network_->setEnabled(remote_->isChecked());
    if (remote_->isChecked())
        network_->setFocus();
}

WhoIsChoice CWhoIsDlg::Choice() const {
    const int choice = remote_->isChecked() ? 2 : local_->isChecked() ? 1 : 0;
    // The number is returned for the other choices too, so it is not lost when remote is
    // deselected.
    return {choice, static_cast<uint16_t>(network_->value())};
}

} // namespace objscout
