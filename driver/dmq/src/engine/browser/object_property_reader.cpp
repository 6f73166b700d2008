/*
 * Walks the property list of the object's type and reads one property after another from the
 * device, turning each successful answer into a row. The page is asked through Step before each
 * read, so it can end the listing between two reads.
 */
#include "ObjectPropertyReader.h"

#include "PropertyContents.h"

namespace dmq::browser {

namespace {

constexpr int kValueTextSize = 12288;
constexpr unsigned kPercent = 100;
constexpr int32_t kWholeProperty = -1;

} // namespace

void ReadPropertyRows(IBrowserClient& client, const ItemRef& ref, PropertyListing& listing,
                      CAsyncCallBack& callback) {
    const PELORIX_HDEVICE handle = client.GetDeviceHandle(ref.device);
    const PELORIX_PROPERTY_ID* properties = CBacGeneral::GetObjectPropList(ref.object.Type);
    const unsigned count = CBacGeneral::GetObjectPropsNumber(ref.object.Type);
    // A type without a property list gives no rows. Inside the loop count is above 0, which the
    // division below needs.
    for (unsigned i = 0; properties != nullptr && i < count; ++i) {
        const PELORIX_PROPERTY_ID property = properties[i];
        const char* name = CBacGeneral::GetPropIDString(property);
        // The percentage counts finished properties: the third of eight shows 100 * 2 / 8 = 25,
        // and 100 is never reached.
        if (!listing.Step(name, static_cast<int>(kPercent * i / count)))
            return;
        // Made anew in each round, so no row can show the previous property's value.
        CPropertyContents value;
        PELORIX_ERROR error{};
        const PELORIX_STATUS status = client.AsyncReadProperty(
            handle, ref.object, property, kWholeProperty, value, &error, callback);
        if (status == PELORIX_STATUS_TRANSACTION_ABORTED)
            return;
        if (status == PELORIX_STATUS_OK)
            listing.Show({property, name, PropertyValueText(value, property)});
    }
}

std::string PropertyValueText(const PELORIX_PROPERTY_CONTENTS& value,
                              PELORIX_PROPERTY_ID property) {
    std::string text(kValueTextSize, '\0');
    // The buffer is zero-filled, and returning c_str() drops its unused rest.
    CBacGeneral::PrintContents(text.data(), kValueTextSize, &value, property, 1);
    return text.c_str();
}

} // namespace dmq::browser
