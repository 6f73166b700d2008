// The rules of the console's General page without its widgets: the
// start-up options, the working folder, the network control tags and their
// registration with the host, and the two combo boxes the rows are made of.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "AllPropPages.h"
#include "ConsolePages.h"
#include "plxtypes.h"

// Bits of GeneralSettings::startupFlags.
inline constexpr uint32_t kStartupSyncTime = 1;
inline constexpr uint32_t kStartupTransferHistory = 2;
inline constexpr uint32_t kStartupRefreshAlarms = 4;

struct GeneralNetworkRow {
    uint16_t network = 0;
    std::string tagName;
};

class PLX_EXPORT CGeneralPageRules {
public:
    static constexpr const char* kNotActive = "Brxpro is not Active";
    static constexpr const char* kAlreadyListed = "Network already exists in list";
    static constexpr const char* kImportQuestion =
        "This will override current settings.\nDo you confirm loading of new configuration?";
    static constexpr const char* kImportCaption = "Import";
    static constexpr const char* kFileFilter = "Text files (*.txt)";

    explicit CGeneralPageRules(DmqPageServices& services) : services_(services) {}

    // The host's working folder, shown in the read-only edit.
    void ReadWorkingDirectory();
    // Fills the controls from settings, registering every network control tag
    // with the host (the rows end up in reverse order: each goes on top).
    // A control tag that reads 0 disconnects its network at once.
    void Apply(AllPropPages& settings);
    // Copies the controls into settings: the network control tags are
    // unsubscribed and rebuilt from the rows, top to bottom.
    void Gather(AllPropPages& settings);

    // Page shown: the digital host tags into the tag combo box; the text last
    // chosen stays chosen, else the first entry.
    void RefillTags();
    // The networks combo box opened: the layer's networks.
    void RefillNetworks();
    void SelectNetwork(int index) { networkIndex = index; }
    void SelectTag(int index);
    bool CanConnect() const { return networkIndex >= 0; }
    // The selected network's number; false without a selection.
    bool SelectedNetwork(unsigned& network) const;
    void Disconnect();
    // Adds a row from the two combo boxes (nothing without a choice in both);
    // false when the network is listed already (the user was told).
    bool Add();
    void Delete(int row);
    // The export to a text file the user chooses, and the import after the
    // user confirmed it; false when nothing was done.
    bool ExportFile();
    bool ImportFile();

    static std::string NetworkText(unsigned network);

    // The state of the controls.
    bool syncTime = false;
    bool transferHistory = false;
    bool refreshAlarms = false;
    std::string workingDirectory;
    std::vector<GeneralNetworkRow> rows; // top to bottom
    std::vector<uint16_t> networks;      // the networks combo box
    int networkIndex = -1;
    std::vector<std::string> tags; // the control-tag combo box
    int tagIndex = -1;
    std::string chosenTag; // the text last chosen in the tag combo box

private:
    uint8_t Hook() const { return services_.hook(); }
    void Tell(const char* text);

    DmqPageServices& services_;
};
