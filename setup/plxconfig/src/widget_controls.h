// The Controls of a dialog on screen: each control is the child widget whose
// objectName is its id. Values written here do not raise the widgets'
// signals, so that only the user's own actions reach the dialog's rules.
#pragma once

#include <QIcon>

#include "controls.h"

class QWidget;

namespace plxcfg {

class WidgetControls : public Controls {
public:
    explicit WidgetControls(QWidget* root) : root_(root) {}

    std::string Text(uint32_t id) const override;
    void SetText(uint32_t id, const std::string& text) override;
    bool Checked(uint32_t id) const override;
    void SetChecked(uint32_t id, bool checked) override;
    bool Enabled(uint32_t id) const override;
    void SetEnabled(uint32_t id, bool enabled) override;
    void SetVisible(uint32_t id, bool visible) override;
    std::vector<std::string> Items(uint32_t id) const override;
    void SetItems(uint32_t id, const std::vector<std::string>& items) override;
    std::vector<Row> Rows(uint32_t id) const override;
    void SetRows(uint32_t id, const std::vector<Row>& rows) override;
    int Selected(uint32_t id) const override;
    void Select(uint32_t id, int index) override;
    void Focus(uint32_t id) override;

    QWidget* Find(uint32_t id) const;

private:
    QWidget* root_;
};

// A combo box whose entries are secrets: it lists them masked and keeps
// their texts apart, and its field is emptied once an entry is chosen.
void MarkMasked(QWidget* combo);

// A slot that runs a rule on the controls of root (a dialog or a page).
template <typename F> auto OnControls(QWidget* root, F rule) {
    return [root, rule] {
        WidgetControls controls(root);
        rule(controls);
    };
}

// The picture of a row icon number.
QIcon RowIconPicture(uint32_t icon);

} // namespace plxcfg
