// The Read object lists dialog: the three options of the object-list read.
#pragma once

#include <QDialog>

#include "ObjectListReader.h"
#include "plx_prompt.h"

class QCheckBox;
class QLabel;
class QSpinBox;

namespace objscout {

class CReadObjectListsDlg : public QDialog {
public:
    static constexpr int kTemplate = 20046;
    // errors shows a group size out of range; the dialog then stays open.
    CReadObjectListsDlg(const ObjectListOptions& options, plxprompt::MessageBox& errors,
                        QWidget* parent = nullptr);
    const ObjectListOptions& Options() const { return options_; }
    void accept() override;

private:
    void Enable();

    ObjectListOptions options_;
    plxprompt::MessageBox& errors_;
    QCheckBox* names_;
    QCheckBox* multiple_;
    QLabel* groupLabel_;
    QSpinBox* group_;
};

} // namespace objscout
