// What the browser's rules ask of the main window: timer 1, showing the
// lists and the value anew, and the dialogs of the flows. The window
// implements it with widgets; tests with a script.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ObjectListReader.h"

class CPropertyContents;

namespace objscout {

// The Who-Is destination: 0 global, 1 local, 2 the remote network.
struct WhoIsChoice {
    int choice = 0;
    uint16_t network = 0;
};

// What Who-Has asks for: kind 0 by object identifier, 1 by object name.
struct WhoHasChoice {
    int kind = 0;
    uint32_t objectType = 0;
    uint32_t objectInstance = 0;
    std::string name;
};

// A list of reported entries shown in a dialog of list view 1002 and
// status edit 1047: the object list of Who-Has and the summaries.
struct ReportColumn {
    std::string title;
    int width;
    bool rightAligned = false;
};
struct ReportList {
    int templateId;
    std::string caption;
    std::vector<ReportColumn> columns;
    std::vector<std::vector<std::string>> rows;
    std::string status;
};

// The Properties selection dialog's inputs and, on OK, its outputs: the
// ticked properties in list order, the use of the multiple services and
// the group size (2..100).
struct PropertySelection {
    uint32_t objectType = 0;
    std::vector<uint32_t> available; // empty: every property of the type
    std::optional<uint32_t> preselected;
    std::vector<uint32_t> ticked;
    bool useMultiple = false;
    uint32_t groupSize = 5;
};

enum class EditOutcome { NotEditable, Confirmed, Cancelled };

class BrowserView {
public:
    virtual ~BrowserView() = default;
    // (Re)starts timer 1 as a single shot; when it fires the window calls
    // BrowserPresenter::OnTimer.
    virtual void StartTimer(int milliseconds) = 0;
    // (Re)starts the watch of the link to the service as a single shot;
    // when it fires the window calls BrowserPresenter::OnLinkWatch.
    virtual void StartLinkWatch(int milliseconds) = 0;
    // The rows, counts, filters or current selection changed.
    virtual void ListsChanged() = 0;
    // The value text or its data-type name changed.
    virtual void ValueChanged() = 0;

    // The dialogs; false on Cancel. They change their argument only on OK.
    virtual bool AskWhoIs(WhoIsChoice& choice) = 0;
    virtual bool AskReadOptions(ObjectListOptions& options) = 0;
    // "Input priority for writing", 1..16.
    virtual bool AskPriority(int& priority) = 0;
    // The value editor of the property, run once on value.
    virtual EditOutcome EditValue(uint32_t objectType, uint32_t property,
                                  CPropertyContents& value) = 0;
    // The please-wait dialog, open while the returned object lives.
    virtual std::unique_ptr<ReadProgress> OpenProgress() = 0;
    // Lets the window's events run for milliseconds.
    virtual void Wait(int milliseconds) = 0;
    virtual bool AskWhoHas(WhoHasChoice& choice) = 0;
    // "Use &UTC" in and out.
    virtual bool AskTimeSync(bool& utc) = 0;
    virtual bool AskEnrollmentFilter(PELORIX_ENRL_FILTER& filter) = 0;
    // The row chosen on OK, none without a selected row.
    virtual std::optional<size_t> ChooseRow(const ReportList& list) = 0;
    virtual bool AskProperties(PropertySelection& selection) = 0;
};

} // namespace objscout
