/*
 * Builds the version list and finds a component's version by searching the shared objects loaded
 * in this process, then reading the file that was found. The lookup is passed to the text builder
 * as a function, so the two work independently.
 */
#include "AboutVersions.h"

#include <filesystem>
#include <link.h>

#include "FileVersionInfo.h"

const char* const kDmqAboutComponents[3] = {"xdidriver.so", "libbrxlink.so", "libdmq.so"};

std::string
DmqAboutVersionsText(const std::function<std::string(const std::string& component)>& versionOf) {
    std::string text = "Versions:\r\n\r\n";
    for (const char* component : kDmqAboutComponents) {
        std::string version = versionOf(component);
        if (!version.empty()) {
            text += std::string(component) + ": " + version + "\r\n";
        }
    }
    return text;
}

namespace {

struct Search {
    const std::string* name;
    std::string path;
};

int MatchLoadedObject(dl_phdr_info* info, size_t, void* data) {
    auto search = static_cast<Search*>(data);
    // The main program appears with an empty name and is passed over.
    if (info->dlpi_name == nullptr || info->dlpi_name[0] == '\0') {
        return 0;
    }
    if (std::filesystem::path(info->dlpi_name).filename() == *search->name) {
        search->path = info->dlpi_name;
        // A non-zero result stops dl_iterate_phdr, so the first match wins.
        return 1;
    }
    return 0;
}

} // namespace

std::string DmqLoadedComponentVersion(const std::string& component) {
    Search search{&component, {}};
    dl_iterate_phdr(MatchLoadedObject, &search);
    CFileVersionInfo info;
    if (search.path.empty() || !info.Open(search.path)) {
        return {};
    }
    return info.GetFileVersion();
}
