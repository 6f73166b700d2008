/*
 * Keeps the General page's state without widgets and translates it to and from GeneralSettings,
 * subscribing control tags at the host on the way. Lists are refilled on demand, and choices are
 * kept as indexes that are checked against the list before use. Messages and file dialogs go
 * through services_. Apply and Gather expect the caller to hold the settings lock, as the page
 * does.
 */
#include <algorithm>
#include <filesystem>

#include "GeneralPageRules.h"
#include "SettingsTextFile.h"
#include "brx_host.h"
#include "host_tags.h"
#include "page_texts.h"

namespace {

// The start-up bits this page owns. Gather clears and sets just these and carries the other bits
// of startupFlags over unchanged.
constexpr uint32_t kStartupMask =
    kStartupSyncTime | kStartupTransferHistory | kStartupRefreshAlarms;
constexpr uint32_t kCurrentValue = 11;
constexpr size_t kPathSize = 1024;

// The chosen file, with ".txt" when the user typed no extension.
std::string WithTextExtension(const std::string& path) {
    // "settings" becomes "settings.txt", while "settings.ini" stays as typed. A name like
    // "site.v2" also counts as having an extension.
    if (std::filesystem::path(path).has_extension())
        return path;
    return path + ".txt";
}

} // namespace

std::string CGeneralPageRules::NetworkText(unsigned network) {
    return "Network " + std::to_string(network);
}

void CGeneralPageRules::ReadWorkingDirectory() {
    char path[kPathSize] = {};
    char extension[16] = {};
    if (BrxGetFilePathSufix(BRX_PATH_WORKDIR, path, sizeof path, extension, sizeof extension) ==
        BRX_OK) {
        // Terminates the text even if the host filled the whole buffer. When the call fails,
        // workingDirectory keeps its former value.
        path[kPathSize - 1] = '\0';
        workingDirectory = path;
    }
}

void CGeneralPageRules::Apply(AllPropPages& settings) {
    const GeneralSettings& general = settings.general;
    syncTime = (general.startupFlags & kStartupSyncTime) != 0;
    transferHistory = (general.startupFlags & kStartupTransferHistory) != 0;
    refreshAlarms = (general.startupFlags & kStartupRefreshAlarms) != 0;
    rows.clear();
    const uint8_t hook = Hook();
    for (NetworkControlTag& entry : settings.general.networkTags) {
        // Each entry goes to the front, so the rows show the stored list in reverse order.
        rows.insert(rows.begin(), {static_cast<uint16_t>(entry.network), entry.tagName});
        entry.hostTagId = RegisterHostTag(hook, entry.tagName);
        if (entry.hostTagId == kNoHostTag)
            continue;
        double value = 0;
        // A network is disabled only when its tag was found, its value could be read and that
        // value is 0. An unknown tag or a failed read leaves the network as it is.
        if (BrxGetGateVal(hook, kCurrentValue, entry.hostTagId, &value, 0, 0) == BRX_OK &&
            value == 0)
            services_.layer->DisableNetwork(entry.network);
    }
}

void CGeneralPageRules::Gather(AllPropPages& settings) {
    GeneralSettings& general = settings.general;
    uint32_t flags = general.startupFlags & ~kStartupMask;
    flags |= syncTime ? kStartupSyncTime : 0;
    flags |= transferHistory ? kStartupTransferHistory : 0;
    flags |= refreshAlarms ? kStartupRefreshAlarms : 0;
    general.startupFlags = flags;
    general.workingDirectory = workingDirectory;
    const uint8_t hook = Hook();
    // The old ids are released before the clear below, which discards them. The loop that follows
    // then subscribes the tag of every remaining row, so a deleted row leaves no subscription
    // behind.
    for (const NetworkControlTag& entry : general.networkTags) {
        if (entry.hostTagId != kNoHostTag)
            UnsubscribeHostTag(hook, entry.hostTagId);
    }
    general.networkTags.clear();
    for (const GeneralNetworkRow& row : rows) {
        general.networkTags.push_back(
            {row.tagName, row.network, RegisterHostTag(hook, row.tagName)});
    }
}

void CGeneralPageRules::RefillTags() {
    const uint8_t hook = Hook();
    // The user is told that no host client is active, but the refill goes on and normally ends
    // with an empty list and index -1.
    if (hook == BRX_NO_CLIENT)
        Tell(kNotActive);
    tags = DigitalTagNames(hook);
    // The choice is followed by name, since positions shift as tags come and go: a tag that moves
    // from 2 to 3 gives index 3. If it is missing, the first tag is shown, but chosenTag is kept,
    // so the tag is selected again once it returns.
    const auto found = std::find(tags.begin(), tags.end(), chosenTag);
    if (found != tags.end())
        tagIndex = static_cast<int>(found - tags.begin());
    else
        tagIndex = tags.empty() ? -1 : 0;
}

void CGeneralPageRules::RefillNetworks() {
    networks = services_.layer->NetworkNumbers();
    // The old index could point to a different network in the new list, so a new choice is
    // required.
    networkIndex = -1;
}

void CGeneralPageRules::SelectTag(int index) {
    tagIndex = index;
    if (index >= 0 && index < static_cast<int>(tags.size()))
        chosenTag = tags[index];
}

// Leaves network untouched and returns false when the index is outside the current list, including
// -1.
bool CGeneralPageRules::SelectedNetwork(unsigned& network) const {
    if (networkIndex < 0 || networkIndex >= static_cast<int>(networks.size()))
        return false;
    network = networks[networkIndex];
    return true;
}

void CGeneralPageRules::Disconnect() {
    unsigned network = 0;
    if (SelectedNetwork(network))
        services_.layer->DisableNetwork(network);
}

// Returns false only for a network that is already listed. With no network or tag chosen it adds
// nothing and still returns true, so true does not prove that a row was added.
bool CGeneralPageRules::Add() {
    unsigned network = 0;
    if (!SelectedNetwork(network) || tagIndex < 0 || tagIndex >= static_cast<int>(tags.size()))
        return true;
    // A network may have one control tag; the same tag may serve several networks.
    const bool listed = std::any_of(rows.begin(), rows.end(),
                                    [network](const auto& row) { return row.network == network; });
    if (listed) {
        Tell(kAlreadyListed);
        return false;
    }
    rows.insert(rows.begin(), {static_cast<uint16_t>(network), tags[tagIndex]});
    return true;
}

void CGeneralPageRules::Delete(int row) {
    // An index of -1, as from an item that is not found, is ignored.
    if (row >= 0 && row < static_cast<int>(rows.size()))
        rows.erase(rows.begin() + row);
}

bool CGeneralPageRules::ExportFile() {
    const auto path = services_.files->ChooseSave("Export Init File", "", kFileFilter);
    if (!path)
        return false;
    return CSettingsTextFile(Hook(), *services_.messages).Export(WithTextExtension(*path));
}

bool CGeneralPageRules::ImportFile() {
    const plxprompt::Answer answer =
        services_.messages->Ask(kImportQuestion, kImportCaption, plxprompt::Buttons::YesNoCancel,
                                plxprompt::Icon::Question);
    // No and Cancel both end here, before a file is chosen.
    if (answer != plxprompt::Answer::Yes)
        return false;
    const auto path = services_.files->ChooseOpen("Import Init File", "", kFileFilter);
    if (!path)
        return false;
    return CSettingsTextFile(Hook(), *services_.messages).Import(*path);
}

void CGeneralPageRules::Tell(const char* text) {
    services_.messages->Ask(text, kPageCaption, plxprompt::Buttons::Ok,
                            plxprompt::Icon::Information);
}
