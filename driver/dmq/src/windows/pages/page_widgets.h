// The controls of the pages, each named after its control id so that tests
// and the help find them.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <functional>
#include <string>
#include <vector>

#include "ControlName.h"

template <typename Widget> Widget* Named(Widget* widget, int id) {
    widget->setObjectName(ControlName(id));
    return widget;
}

inline QCheckBox* CheckBox(const char* text, int id) {
    return Named(new QCheckBox(QString::fromUtf8(text)), id);
}

inline QPushButton* PushButton(const char* text, int id) {
    auto button = Named(new QPushButton(QString::fromUtf8(text)), id);
    button->setAutoDefault(false);
    return button;
}

inline QRadioButton* RadioButton(const char* text, int id) {
    return Named(new QRadioButton(QString::fromUtf8(text)), id);
}

// A list with grid lines, full-row selection and the given columns.
QTreeWidget* ReportList(int id, const QStringList& columns, bool multiSelect);

// A spin box whose edit the user may type beyond the spin's range, as the
// page's own edit beside an up-down control: the edit keeps what was typed,
// the arrows keep the value inside the range.
class CSpinEdit : public QWidget {
public:
    CSpinEdit(int editId, int spinId, int minimum, int maximum, int maxLength);
    QLineEdit* Edit() const { return edit_; }
    QSpinBox* Spin() const { return spin_; }
    void SetText(const QString& text) { edit_->setText(text); }
    // The edit's text as an unsigned decimal number (0 when it is none).
    unsigned Value() const;
    void SetEnabled(bool on);

private:
    QLineEdit* edit_;
    QSpinBox* spin_;
};

// Fills combo with texts, index chosen (-1: none), without signals.
void FillCombo(QComboBox* combo, const std::vector<std::string>& texts, int index);

// A combo box that calls back just before its list opens.
class COpeningCombo : public QComboBox {
public:
    explicit COpeningCombo(std::function<void()> opening) : opening_(std::move(opening)) {}
    void showPopup() override;

private:
    std::function<void()> opening_;
};
