// The browser's settings file "objscout.xml" (window placement and the
// sizes of its panes, the return position and bookmarks, the client
// library's APDU properties) and the tree export "BACnetTree.xml" of what was
// discovered.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "BrowserClient.h"

namespace objscout {

// A device, object and property; every field kUnset when unset.
struct Position {
    uint32_t device = kUnset;
    uint32_t objectType = kUnset;
    uint32_t objectInstance = kUnset;
    uint32_t property = kUnset;
    bool operator==(const Position&) const = default;
};

// Slot 0 is the return position, slots 1..9 the bookmarks.
inline constexpr size_t kPositionSlots = 10;

// The window placement as the file holds it: showCmd 1 normal, 2 minimised,
// 3 maximised; the normal rectangle in screen coordinates. flags and the
// minimised and maximised positions are kept for the file only.
struct WindowPlacement {
    int32_t flags = 0;
    int32_t showCmd = 1;
    int32_t minX = -1, minY = -1;
    int32_t maxX = -1, maxY = -1;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Where the window's two splitter bars stand, as the sizes of the panes on
// either side: the lists above the value field, and the device and property
// lists beside the object list. Each size is 1..kMaxPaneSize pixels.
struct PaneSizes {
    int32_t listsHeight = 0, valueHeight = 0;
    int32_t leftWidth = 0, rightWidth = 0;
    bool operator==(const PaneSizes&) const = default;
};
inline constexpr int32_t kMaxPaneSize = 32767;

struct BrowserSettings {
    // Set only when the file held all ten placement values.
    std::optional<WindowPlacement> placement;
    // Set only when the file held all four sizes, each within its bounds.
    std::optional<PaneSizes> panes;
    std::array<Position, kPositionSlots> positions{};
    PELORIX_APDU_PROP apdu{};
};

// Fills what the file holds and keeps the rest; a missing or unreadable file
// changes nothing.
void LoadSettings(const std::string& path, BrowserSettings& settings);
// Writes the whole file (the APDU fields whose presence bits are set)
// through a temporary file renamed over it; false when it cannot be written.
bool SaveSettings(const std::string& path, const BrowserSettings& settings);
// Writes the devices, their objects and the property lists read.
bool ExportTree(const std::string& path, const CBrowserClient& client);

} // namespace objscout
