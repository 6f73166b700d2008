// A scripted stand-in for the value editors' dialogs: each input dialog
// takes the next scripted answer, the list dialog runs a scripted sequence
// over its rules. What each dialog was asked is kept for the test. While it
// lives it also stands in for the dialogs every window opens.
#pragma once

#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "ListDialogRules.h"
#include "WindowValueDialogs.h"

class ScriptedDialogs final : public IValueDialogs {
public:
    using ValueScript = std::function<bool(ValueDialogRequest&)>;
    using ListScript = std::function<bool(CListDialogRules&)>;

    ScriptedDialogs() { SetValueDialogs(this); }
    ~ScriptedDialogs() override { SetValueDialogs(nullptr); }

    bool RunValueDialog(ValueDialogRequest& request) override {
        labels.push_back(request.label);
        dialogs.push_back(request.dialog);
        if (values.empty())
            return false;
        ValueScript next = std::move(values.front());
        values.pop_front();
        return next(request);
    }

    bool RunListDialog(CListDialogRules& rules) override {
        captions.push_back(rules.Caption());
        labels.push_back(rules.Label());
        return list ? list(rules) : false;
    }

    // An answer that confirms with record as the value.
    template <typename Record> static ValueScript Confirm(const Record& record) {
        return [record](ValueDialogRequest& request) {
            std::memcpy(request.value, &record, sizeof record);
            return true;
        };
    }

    std::deque<ValueScript> values;
    ListScript list;
    std::vector<std::string> labels;
    std::vector<std::string> captions;
    std::vector<ValueDialog> dialogs;
};
