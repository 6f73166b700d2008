/*
 * Describes the device to the library as static data: each property has an area with its encoded
 * value, a table points at the areas, and the device and template records point at the table.
 * Nothing is allocated or copied, so the areas must stay in place as long as the library uses the
 * template. Start replaces the name, vendor identifier and vendor name through the library after
 * initialising it.
 */
#include "DeviceTemplate.h"

#include <array>
#include <cstring>
#include <vector>

#include "plxenums.h"

namespace pcnode {
namespace {

constexpr BYTE kRequired = TEMPLATE_P_REQUIRED;

// A value's area: the encoding followed by zeros up to the area's size.
template <size_t N> struct Area {
    // Octets that the encoding does not fill stay zero. An encoding may have at most N octets.
    std::array<BYTE, N> bytes{};
    constexpr Area(std::initializer_list<BYTE> encoding) {
        size_t i = 0;
        for (BYTE b : encoding)
            bytes[i++] = b;
    }
};

// A character string of character set 0 in its 103-octet area.
constexpr Area<kStringArea> Text(const char* text) {
    // For "pcnode" the area begins 0x75, 0x07, 0x00, followed by the 6 letters, so 9 of its 103
    // octets are used. Three octets go before the text, which leaves room for 100 characters.
    Area<kStringArea> area{};
    size_t length = 0;
    while (text[length] != '\0')
        ++length;
    area.bytes[0] = 0x75; // character string, length in the next octet
    // The length counts the character set octet as well as the text, hence the added 1.
    area.bytes[1] = static_cast<BYTE>(1 + length);
    area.bytes[2] = 0; // ANSI X3.4
    for (size_t i = 0; i < length; ++i)
        area.bytes[3 + i] = static_cast<BYTE>(text[i]);
    return area;
}

// Device 6969; the start gives the device its own instance.
Area<5> objectIdentifier{0xC4, 0x02, 0x00, 0x1B, 0x39};
Area<kStringArea> objectName = Text(kDefaultDeviceName);
Area<2> objectType{0x91, PLX_OBJ_DEVICE};
Area<2> systemStatus{0x91, 0x00}; // operational
Area<kStringArea> vendorName = Text(kDefaultVendorName);
// 0xFFFF is 65535. The encoding is kept by hand, so a change of kDefaultVendorId has to be
// repeated here.
Area<3> vendorIdentifier{0x22, 0xFF, 0xFF}; // kDefaultVendorId
Area<kStringArea> modelName = Text("pcnode");
Area<kStringArea> firmwareRevision = Text("2.2.0.0");
Area<kStringArea> applicationSoftwareVersion = Text("2.2.0.0");
Area<5> protocolVersion{0x21, 0x01};
Area<5> protocolRevision{0x21, 0x04};
// 40 bits: ReadProperty, ReadPropertyMultiple, WriteProperty,
// WritePropertyMultiple, I-Am, I-Have, Who-Has and Who-Is.
Area<8> servicesSupported{0x85, 0x06, 0x00, 0x00, 0x0B, 0x80, 0x30, 0x60};
// 25 bits: the device object type alone.
Area<7> objectTypesSupported{0x85, 0x05, 0x07, 0x00, 0x80, 0x00, 0x00};
// One element (a little-endian count), the device itself.
Area<7> objectList{0x01, 0x00, 0xC4, 0x02, 0x00, 0x1B, 0x39};
// The two octets after the tag hold the number, high octet first: 0x05 * 256 + 0xC4 is 1280 + 196
// = 1476. The encoding takes 3 octets of the 5, and the rest are zeros.
Area<5> maxApduLengthAccepted{0x22, 0x05, 0xC4}; // 1476
Area<2> segmentationSupported{0x91, PLX_SEGMENTATION_SEGMENTED_BOTH};
Area<5> maxSegmentsAccepted{0x21, 0x20};      // 32
Area<5> apduSegmentTimeout{0x22, 0x07, 0xD0}; // 2000
Area<5> apduTimeout{0x22, 0x0B, 0xB8};        // 3000
Area<5> numberOfApduRetries{0x21, 0x03};
Area<4> deviceAddressBinding{0x00, 0x00, 0x00, 0x00}; // empty
Area<5> databaseRevision{0x21, 0x00};

// The size given is that of the whole area and not of the encoding: 5 for protocolVersion, whose
// encoding takes 2. The reference matters, since a copy's address would dangle after the return.
template <size_t N> TEMPLATE_PROPERTY Property(PELORIX_PROPERTY_ID id, Area<N>& area) {
    return TEMPLATE_PROPERTY{id, kRequired, static_cast<PROP_VALUE_SIZE>(N), area.bytes.data()};
}

TEMPLATE_PROPERTY properties[] = {
    Property(PLX_PROP_OBJECT_IDENTIFIER, objectIdentifier),
    Property(PLX_PROP_OBJECT_NAME, objectName),
    Property(PLX_PROP_OBJECT_TYPE, objectType),
    Property(PLX_PROP_SYSTEM_STATUS, systemStatus),
    Property(PLX_PROP_VENDOR_NAME, vendorName),
    Property(PLX_PROP_VENDOR_IDENTIFIER, vendorIdentifier),
    Property(PLX_PROP_MODEL_NAME, modelName),
    Property(PLX_PROP_FIRMWARE_REVISION, firmwareRevision),
    Property(PLX_PROP_APPLICATION_SOFTWARE_VERSION, applicationSoftwareVersion),
    Property(PLX_PROP_PROTOCOL_VERSION, protocolVersion),
    Property(PLX_PROP_PROTOCOL_REVISION, protocolRevision),
    Property(PLX_PROP_PROTOCOL_SERVICES_SUPPORTED, servicesSupported),
    Property(PLX_PROP_PROTOCOL_OBJECT_TYPES_SUPPORTED, objectTypesSupported),
    Property(PLX_PROP_OBJECT_LIST, objectList),
    Property(PLX_PROP_MAX_APDU_LENGTH_ACCEPTED, maxApduLengthAccepted),
    Property(PLX_PROP_SEGMENTATION_SUPPORTED, segmentationSupported),
    Property(PLX_PROP_MAX_SEGMENTS_ACCEPTED, maxSegmentsAccepted),
    Property(PLX_PROP_APDU_SEGMENT_TIMEOUT, apduSegmentTimeout),
    Property(PLX_PROP_APDU_TIMEOUT, apduTimeout),
    Property(PLX_PROP_NUMBER_OF_APDU_RETRIES, numberOfApduRetries),
    Property(PLX_PROP_DEVICE_ADDRESS_BINDING, deviceAddressBinding),
    Property(PLX_PROP_DATABASE_REVISION, databaseRevision),
};
// Stops the build when a row is added or lost without this number being changed too. The count in
// the device record follows the table by itself.
static_assert(std::size(properties) == 22);

TEMPLATE_OBJECT device{static_cast<PELORIX_PROPERTY_COUNT>(std::size(properties)), properties};

// The 4 and 2 are the same pair that LibraryServer::Start passes to PelorixInitSrvInit, and the
// two places have to agree.
TEMPLATE_DEVICE deviceTemplate{"DEVTPLC v4.2.00", 4, 2, 1, &device};

} // namespace

// Each call gives the same writable record, which the caller must not free.
TEMPLATE_DEVICE* DeviceTemplate() {
    return &deviceTemplate;
}

} // namespace pcnode
