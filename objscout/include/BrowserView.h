// What the browser's rules ask of the main window: timer 1, showing the
// lists and the value anew, and the dialogs of the flows. The window
// implements it with widgets; tests with a script.
#pragma once

#include <cstdint>
#include <memory>

#include "ObjectListReader.h"

class CPropertyContents;

namespace objscout {

// The Who-Is destination: 0 global, 1 local, 2 the remote network.
struct WhoIsChoice {
    int choice = 0;
    uint16_t network = 0;
};

enum class EditOutcome { NotEditable, Confirmed, Cancelled };

class BrowserView {
public:
    virtual ~BrowserView() = default;
    // (Re)starts timer 1 as a single shot; when it fires the window calls
    // BrowserPresenter::OnTimer.
    virtual void StartTimer(int milliseconds) = 0;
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
};

} // namespace objscout
