// The controls of a dialog as its rules see them: values read and written by
// control id. The dialogs' rules work on this interface only, so that they
// run in tests on MemoryControls; the dialogs on screen hand them
// WidgetControls over their widgets (widget_controls.h).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace plxcfg {

// A row of a report list: its cells and its icon (an icon number, 0: none).
struct Row {
    std::vector<std::string> cells;
    uint32_t icon = 0;
    bool operator==(const Row&) const = default;
};

class Controls {
public:
    virtual ~Controls() = default;

    // The text of an edit, of a combo box's edit field or current entry, of a
    // button's label.
    virtual std::string Text(uint32_t id) const = 0;
    virtual void SetText(uint32_t id, const std::string& text) = 0;
    virtual bool Checked(uint32_t id) const = 0;
    virtual void SetChecked(uint32_t id, bool checked) = 0;
    virtual bool Enabled(uint32_t id) const = 0;
    virtual void SetEnabled(uint32_t id, bool enabled) = 0;
    virtual void SetVisible(uint32_t id, bool visible) = 0;
    // The entries of a combo box.
    virtual std::vector<std::string> Items(uint32_t id) const = 0;
    virtual void SetItems(uint32_t id, const std::vector<std::string>& items) = 0;
    // The rows of a report list.
    virtual std::vector<Row> Rows(uint32_t id) const = 0;
    virtual void SetRows(uint32_t id, const std::vector<Row>& rows) = 0;
    // The selected entry or row, -1 for none. Selecting an entry of a combo
    // box shows it in its field.
    virtual int Selected(uint32_t id) const = 0;
    virtual void Select(uint32_t id, int index) = 0;
    // Gives the control the focus with its whole text selected.
    virtual void Focus(uint32_t id) = 0;
};

// Controls held in memory, as a dialog's rules leave them: what the tests of
// the rules read and set in the user's place.
class MemoryControls : public Controls {
public:
    struct Control {
        std::string text;
        bool checked = false;
        bool enabled = true;
        bool visible = true;
        std::vector<std::string> items;
        std::vector<Row> rows;
        int selected = -1;
    };

    std::string Text(uint32_t id) const override { return Get(id).text; }
    void SetText(uint32_t id, const std::string& text) override { controls_[id].text = text; }
    bool Checked(uint32_t id) const override { return Get(id).checked; }
    void SetChecked(uint32_t id, bool checked) override { controls_[id].checked = checked; }
    bool Enabled(uint32_t id) const override { return Get(id).enabled; }
    void SetEnabled(uint32_t id, bool enabled) override { controls_[id].enabled = enabled; }
    void SetVisible(uint32_t id, bool visible) override { controls_[id].visible = visible; }
    bool Visible(uint32_t id) const { return Get(id).visible; }
    std::vector<std::string> Items(uint32_t id) const override { return Get(id).items; }
    void SetItems(uint32_t id, const std::vector<std::string>& items) override;
    std::vector<Row> Rows(uint32_t id) const override { return Get(id).rows; }
    void SetRows(uint32_t id, const std::vector<Row>& rows) override;
    int Selected(uint32_t id) const override { return Get(id).selected; }
    void Select(uint32_t id, int index) override;
    void Focus(uint32_t id) override { focus_ = id; }
    uint32_t focus() const { return focus_; }

private:
    const Control& Get(uint32_t id) const;

    std::map<uint32_t, Control> controls_;
    uint32_t focus_ = 0;
};

} // namespace plxcfg
