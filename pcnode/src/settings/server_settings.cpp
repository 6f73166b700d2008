/*
 * Keeps the device's identity, the icon choice and the vendor in an XML file. Loading begins with
 * the default settings and replaces the values the file gives in readable form, so a missing file,
 * a different root element or an absent attribute leaves defaults in place. Saving writes a
 * complete new document beside the old file and then renames it over that file.
 */
#include "ServerSettings.h"

#include <algorithm>
#include <cstdint>
#include <tinyxml2.h>

namespace pcnode {
namespace {

constexpr char kRoot[] = "pcnode";
constexpr char kDevice[] = "DeviceProperties";
constexpr char kOptions[] = "Options";
constexpr char kVendor[] = "Vendor";

void ReadDevice(const tinyxml2::XMLElement* device, ServerSettings& settings) {
    if (device == nullptr)
        return;
    // The number is stored as a signed int, so -1 in the file becomes 4294967295 here. The wider
    // read is tried only when this one fails, and its result is capped at 4294967295.
    if (int instance = 0; device->QueryIntAttribute("Instance", &instance) == tinyxml2::XML_SUCCESS)
        settings.instance = static_cast<uint32_t>(instance);
    else if (int64_t wide = 0;
             device->QueryInt64Attribute("Instance", &wide) == tinyxml2::XML_SUCCESS)
        settings.instance = static_cast<uint32_t>(std::min<int64_t>(wide, UINT32_MAX));
    if (const char* name = device->Attribute("Name"))
        settings.name = name;
}

void ReadVendor(const tinyxml2::XMLElement* vendor, ServerSettings& settings) {
    if (vendor == nullptr)
        return;
    // An identifier above kMaxVendorId is ignored and the default stays, while the name below is
    // still taken.
    if (unsigned id = 0;
        vendor->QueryUnsignedAttribute("Identifier", &id) == tinyxml2::XML_SUCCESS &&
        id <= kMaxVendorId)
        settings.vendorId = id;
    if (const char* name = vendor->Attribute("Name"))
        settings.vendorName = name;
}

} // namespace

ServerSettings LoadSettings(const std::filesystem::path& file) {
    ServerSettings settings;
    tinyxml2::XMLDocument document;
    if (document.LoadFile(file.c_str()) != tinyxml2::XML_SUCCESS)
        return settings;
    const tinyxml2::XMLElement* root = document.RootElement();
    // Name() gives a char pointer, so the string is built to compare the text and not the
    // addresses.
    if (root == nullptr || std::string(root->Name()) != kRoot)
        return settings;
    ReadDevice(root->FirstChildElement(kDevice), settings);
    // The query leaves showIcon untouched when the attribute is missing or is no number, which
    // keeps the default.
    if (const auto* options = root->FirstChildElement(kOptions))
        options->QueryIntAttribute("ShowIcon", &settings.showIcon);
    ReadVendor(root->FirstChildElement(kVendor), settings);
    return settings;
}

bool SaveSettings(const std::filesystem::path& file, const ServerSettings& settings) {
    tinyxml2::XMLDocument document;
    // The declaration has to be the first node. tinyxml2 writes the names' bytes without
    // converting them, and the dialog supplies them in Latin-1, which matches the encoding named
    // here.
    document.InsertEndChild(
        document.NewDeclaration(R"(xml version="1.0" encoding="ISO-8859-1" standalone="yes")"));
    tinyxml2::XMLElement* root = document.NewElement(kRoot);
    document.InsertEndChild(root);
    tinyxml2::XMLElement* device = root->InsertNewChildElement(kDevice);
    device->SetAttribute("Instance", static_cast<int>(settings.instance));
    device->SetAttribute("Name", settings.name.c_str());
    root->InsertNewChildElement(kOptions)->SetAttribute("ShowIcon", settings.showIcon);
    tinyxml2::XMLElement* vendor = root->InsertNewChildElement(kVendor);
    vendor->SetAttribute("Identifier", settings.vendorId);
    vendor->SetAttribute("Name", settings.vendorName.c_str());
    // The temporary file lies in the same folder, so the rename stays within one file system. When
    // the write fails, the old settings are still whole.
    const std::filesystem::path temporary = file.string() + ".new";
    if (document.SaveFile(temporary.c_str()) != tinyxml2::XML_SUCCESS)
        return false;
    std::error_code error;
    std::filesystem::rename(temporary, file, error);
    if (!error)
        return true;
    std::filesystem::remove(temporary, error);
    return false;
}

} // namespace pcnode
