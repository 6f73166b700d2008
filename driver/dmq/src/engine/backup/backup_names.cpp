// Default names and filters of the backup and contents files.
#include <cstdio>

#include "BackupFiles.h"

namespace {

std::string FolderOrCurrent(const std::string& folder) {
    return folder.empty() ? std::string(".") : folder;
}

} // namespace

std::string DefaultBackupName(const std::string& folder, uint32_t device, std::time_t now) {
    std::tm local{};
    localtime_r(&now, &local);
    char name[64];
    std::snprintf(name, sizeof name, "%u-%04u%02u%02u-%02u%02u%02u.%s", device,
                  static_cast<unsigned>(local.tm_year + 1900),
                  static_cast<unsigned>(local.tm_mon + 1), static_cast<unsigned>(local.tm_mday),
                  static_cast<unsigned>(local.tm_hour), static_cast<unsigned>(local.tm_min),
                  static_cast<unsigned>(local.tm_sec), kBackupExtension);
    return FolderOrCurrent(folder) + "/" + name;
}

std::string DefaultRestoreName(const std::string& folder) {
    return FolderOrCurrent(folder) + "/*." + kBackupExtension;
}

std::string DefaultContentsName(uint32_t device, uint32_t file) {
    return std::to_string(device) + "." + std::to_string(file) + "." + kContentsExtension;
}

std::string BackupFileFilter(const char* extension) {
    char filter[64];
    std::snprintf(filter, sizeof filter, "%s files (*.%s)", extension, extension);
    return filter;
}
