// Small helpers that make the controls of the configuration dialogs, each
// named by its control id.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <cstdint>

namespace plxcfg::ui {

// An edit; max_length 0 leaves the length open; digits takes digits only.
QLineEdit* MakeEdit(QWidget* parent, uint32_t id, int max_length = 0, bool digits = false);
QComboBox* MakeDropDown(QWidget* parent, uint32_t id);
QComboBox* MakeEditCombo(QWidget* parent, uint32_t id, int max_length);
QCheckBox* MakeCheck(QWidget* parent, uint32_t id, const char* text);
QRadioButton* MakeRadio(QWidget* parent, uint32_t id, const char* text);
QPushButton* MakeButton(QWidget* parent, uint32_t id, const char* text);
// A label that gives its mnemonic to buddy; id 0 for a label without one.
QLabel* MakeLabel(QWidget* parent, const char* text, QWidget* buddy, uint32_t id = 0);
// A report list with these column titles and widths in pixels.
QTreeWidget* MakeReportList(QWidget* parent, uint32_t id, const char* const* titles,
                            const int* widths, int columns);
// A form of labelled fields appended to layout.
QFormLayout* AddForm(QBoxLayout* layout);
// OK (1) and Cancel (2), wired to the dialog's accept and reject.
QDialogButtonBox* MakeOkCancel(QDialog* dialog);

} // namespace plxcfg::ui
