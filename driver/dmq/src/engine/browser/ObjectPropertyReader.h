// The listing of an object's properties on the object browser page, without
// its widgets: every property of the object's type read from the device in
// the type's order, each handed to the page as a row to show.
#pragma once

#include <string>

#include "ObjectBrowserClient.h"
#include "ObjectBrowserRules.h"

namespace dmq::browser {

struct PropertyRow {
    PELORIX_PROPERTY_ID property;
    std::string name;
    std::string value;
};

// What a listing asks of the page. Called on the GUI thread.
class PropertyListing {
public:
    virtual ~PropertyListing() = default;
    // Shows the property about to be read and how far the listing is; lets
    // the window's events run. False ends the listing (the user cancelled,
    // or the console is ending).
    virtual bool Step(const std::string& name, int percent) = 0;
    virtual void Show(const PropertyRow& row) = 0;
};

// Reads the properties of ref's object; a property the device refuses is
// left out, and an aborted transaction ends the listing. callback waits on
// each read.
void ReadPropertyRows(IBrowserClient& client, const ItemRef& ref, PropertyListing& listing,
                      CAsyncCallBack& callback);

// A property's value as the page's list shows it.
std::string PropertyValueText(const PELORIX_PROPERTY_CONTENTS& value, PELORIX_PROPERTY_ID property);

} // namespace dmq::browser
