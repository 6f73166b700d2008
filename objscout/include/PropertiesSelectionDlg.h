// The Properties selection dialog: the properties of an object type with
// check boxes, and the use of ReadPropertyMultiple / WritePropertyMultiple
// in groups of 2..100.
#pragma once

#include <QDialog>

#include "BrowserView.h"
#include "plx_prompt.h"

class QCheckBox;
class QLabel;
class QSpinBox;
class QTreeWidget;

namespace objscout {

class CPropertiesSelectionDlg : public QDialog {
public:
    static constexpr int kTemplate = 20047;
    // selection gets the result on OK.
    CPropertiesSelectionDlg(PropertySelection& selection, plxprompt::MessageBox& errors,
                            QWidget* parent = nullptr);
    void accept() override;
    QTreeWidget* List() const { return list_; }

private:
    void Enable();

    PropertySelection& selection_;
    plxprompt::MessageBox& errors_;
    QTreeWidget* list_;
    QCheckBox* multiple_;
    QLabel* groupLabel_;
    QSpinBox* group_;
};

} // namespace objscout
