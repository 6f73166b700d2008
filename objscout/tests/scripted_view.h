// A scripted view of the browser's main window for the presenter's tests:
// it answers the dialogs from its fields and records what was asked.
#pragma once

#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include "BrowserPresenter.h"

namespace objscout::testing {

// Runs duringStep at each step, as events of the window would run there.
struct NoProgress : ReadProgress {
    explicit NoProgress(std::function<void()> step) : duringStep(std::move(step)) {}
    bool Step(const std::string&, int) override {
        // Calling an empty std::function throws std::bad_function_call, so a view without a
        // duringStep needs this check.
        if (duringStep)
            duringStep();
        return true;
    }
    std::function<void()> duringStep;
};

// Answers the dialogs from its fields and records what was asked.
struct ScriptedView : BrowserView {
    void StartTimer(int ms) override { delays.push_back(ms); }
    void StartLinkWatch(int ms) override { linkWatches.push_back(ms); }
    void ListsChanged() override {}
    // The text is copied at the moment of the call, so later changes to *valueSource leave the
    // entries as they were. With no source an empty string goes in, and values.size() still counts
    // the calls.
    void ValueChanged() override { values.push_back(valueSource ? *valueSource : ""); }
    bool AskWhoIs(WhoIsChoice& choice) override {
        ++whoIsAsked;
        // Without an answer the caller's choice stays untouched and the result is false, as for a
        // dismissed dialog. The counter has gone up in both cases.
        if (whoIsAnswer)
            choice = *whoIsAnswer;
        return whoIsAnswer.has_value();
    }
    bool AskReadOptions(ObjectListOptions& options) override {
        options = readOptions;
        return true;
    }
    bool AskPriority(int& priority) override {
        ++priorityAsked;
        if (priorityAnswer)
            priority = *priorityAnswer;
        return priorityAnswer.has_value();
    }
    EditOutcome EditValue(uint32_t, uint32_t, CPropertyContents&) override {
        ++edits;
        // The outcomes are used up from the front: with two in editAnswers, the third call returns
        // Cancelled. The property contents are not touched, whatever the outcome.
        if (editAnswers.empty())
            return EditOutcome::Cancelled;
        const EditOutcome next = editAnswers.front();
        editAnswers.erase(editAnswers.begin());
        return next;
    }
    std::unique_ptr<ReadProgress> OpenProgress() override {
        ++progressOpened;
        // The progress gets its own copy of duringStep, so a function set later reaches only a
        // progress opened after that.
        return std::make_unique<NoProgress>(duringStep);
    }
    void Wait(int milliseconds) override {
        // No time passes here. The waits are added up, so Wait(100) and Wait(250) leave 350, and
        // duringWait already sees the new sum.
        waited += milliseconds;
        if (duringWait)
            duringWait();
    }
    bool AskWhoHas(WhoHasChoice& choice) override {
        ++whoHasAsked;
        if (whoHasAnswer)
            choice = *whoHasAnswer;
        return whoHasAnswer.has_value();
    }
    bool AskTimeSync(bool& utc) override {
        if (timeSyncAnswer)
            utc = *timeSyncAnswer;
        return timeSyncAnswer.has_value();
    }
    bool AskEnrollmentFilter(PELORIX_ENRL_FILTER& filter) override {
        // The filter is recorded before the answer overwrites it, so filterShown holds what the
        // caller offered and not what came back.
        std::memcpy(&filterShown, &filter, sizeof filter);
        ++filterAsked;
        if (filterAnswer)
            std::memcpy(&filter, &*filterAnswer, sizeof filter);
        return filterAnswer.has_value();
    }
    bool AskProperties(PropertySelection& selection) override {
        // Recorded before the script is looked at, so a cancelled call is in the list too.
        selectionsShown.push_back(selection);
        if (selectionAnswers.empty())
            return false;
        const PropertySelection answer = selectionAnswers.front();
        selectionAnswers.erase(selectionAnswers.begin());
        // Just these three fields come from the script; the rest of the selection stays as the
        // caller filled it.
        selection.ticked = answer.ticked;
        selection.useMultiple = answer.useMultiple;
        selection.groupSize = answer.groupSize;
        return true;
    }
    std::optional<size_t> ChooseRow(const ReportList& list) override {
        lists.push_back(list);
        // Runs before rowAnswer is read, so duringList can still set the row that this same call
        // returns.
        if (duringList)
            duringList();
        return rowAnswer;
    }

    std::vector<int> delays;
    std::vector<int> linkWatches;
    std::vector<std::string> values;
    // Not owned: the string must live as long as ValueChanged can be called, or the pointer must
    // be null.
    const std::string* valueSource = nullptr;
    std::optional<WhoIsChoice> whoIsAnswer;
    ObjectListOptions readOptions;
    // The one optional answer with a default: unless a test resets it, the priority dialog is
    // accepted with 16.
    std::optional<int> priorityAnswer = 16;
    std::vector<EditOutcome> editAnswers;
    int whoIsAsked = 0, priorityAsked = 0, edits = 0, progressOpened = 0;
    std::function<void()> duringStep;
    int waited = 0, whoHasAsked = 0, filterAsked = 0;
    std::function<void()> duringWait, duringList;
    std::optional<WhoHasChoice> whoHasAnswer;
    std::optional<bool> timeSyncAnswer;
    std::optional<PELORIX_ENRL_FILTER> filterAnswer;
    PELORIX_ENRL_FILTER filterShown{};
    std::vector<ReportList> lists;
    std::optional<size_t> rowAnswer;
    std::vector<PropertySelection> selectionsShown, selectionAnswers;
};

} // namespace objscout::testing
