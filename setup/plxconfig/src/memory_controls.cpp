// Controls held in memory for the tests of the dialogs' rules.
#include "controls.h"

namespace plxcfg {

// Serves the dialogs' rules from a map by control id: reading an unknown id yields a shared
// default control and adds nothing, while writing creates the entry.
const MemoryControls::Control& MemoryControls::Get(uint32_t id) const {
    static const Control kAbsent;
    auto it = controls_.find(id);
    return it == controls_.end() ? kAbsent : it->second;
}

void MemoryControls::SetItems(uint32_t id, const std::vector<std::string>& items) {
    Control& c = controls_[id];
    c.items = items;
    // The old index need not fit the new entries.
    c.selected = -1;
}

void MemoryControls::SetRows(uint32_t id, const std::vector<Row>& rows) {
    Control& c = controls_[id];
    c.rows = rows;
    c.selected = -1;
}

void MemoryControls::Select(uint32_t id, int index) {
    Control& c = controls_[id];
    // Rows take precedence over items: with 3 rows, indexes 0 to 2 are kept and others become -1.
    const size_t count = c.rows.empty() ? c.items.size() : c.rows.size();
    c.selected = index >= 0 && static_cast<size_t>(index) < count ? index : -1;
    if (c.selected >= 0 && !c.items.empty())
        c.text = c.items[static_cast<size_t>(c.selected)];
}

} // namespace plxcfg
