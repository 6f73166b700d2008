// The host's folders, file names and environment keys.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <mutex>

#include "brx_sim.h"
#include "host_internal.h"

namespace {

// Holds the working folder and the environment keys under one mutex and answers path and key
// queries by copying into the caller's buffers. The path functions build on work_dir, which takes
// the lock itself, so they must not hold it when calling. Folders are kept with a closing slash,
// which lets file names be appended directly.
std::mutex g_environmentMutex;
std::string g_work_dir;                   // absolute, ending in "/"; the current folder until set
std::map<std::string, std::string> g_env; // keys upper case: they are case-insensitive

std::string upper(std::string s) {
    // The unsigned char parameter matters, as toupper is undefined for negative char values.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

// An empty path becomes "/".
std::string with_slash(std::string path) {
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

} // namespace

namespace brxsim {

std::string work_dir() {
    std::lock_guard lock(g_environmentMutex);
    // The current folder is looked up once and kept, so a later change of directory does not move
    // the working folder.
    if (g_work_dir.empty()) {
        std::error_code ec;
        g_work_dir = with_slash(std::filesystem::current_path(ec).string());
    }
    return g_work_dir;
}

std::string image_dir() {
    return work_dir() + "images/";
}

} // namespace brxsim

extern "C" {

uint16_t BrxSimSetWorkDir(const char* path) {
    // Relative paths are refused; whether the folder exists is not checked.
    if (path == nullptr || path[0] != '/')
        return BRX_ERR_PARAM;
    std::lock_guard lock(g_environmentMutex);
    g_work_dir = with_slash(path);
    return BRX_OK;
}

uint16_t BrxSimSetEnv(const char* key, const char* value) {
    if (key == nullptr || key[0] == '\0' || value == nullptr)
        return BRX_ERR_PARAM;
    std::lock_guard lock(g_environmentMutex);
    g_env[upper(key)] = value;
    return BRX_OK;
}

uint16_t BrxGetEnv(uint8_t id, const char* key, char* value, uint32_t size) {
    if (key == nullptr || value == nullptr)
        return BRX_ERR_PARAM;
    if (!brxsim::client_exists(id))
        return BRX_ERR_CLIENT;
    std::lock_guard lock(g_environmentMutex);
    auto it = g_env.find(upper(key));
    if (it == g_env.end())
        return BRX_ERR_NOT_FOUND;
    return brxsim::copy_out(it->second, value, size) ? BRX_OK : BRX_ERR_SPACE;
}

uint16_t BrxGetFilePathSufix(uint32_t kind, char* path, uint32_t pathSize, char* extension,
                             uint32_t extensionSize) {
    std::string folder;
    if (kind == BRX_PATH_WORKDIR)
        folder = brxsim::work_dir();
    else if (kind == BRX_PATH_IMAGES)
        folder = brxsim::image_dir();
    else
        return BRX_ERR_PARAM;
    // A failed copy has two causes: a null buffer is a parameter error, otherwise the buffer was
    // too small.
    if (!brxsim::copy_out(folder, path, pathSize))
        return path == nullptr ? BRX_ERR_PARAM : BRX_ERR_SPACE;
    // The extension is optional. If its buffer is too small, path has already been filled. For the
    // working folder the extension is empty.
    if (extension == nullptr)
        return BRX_OK;
    std::string ext = kind == BRX_PATH_IMAGES ? brxsim::kImageExtension : "";
    return brxsim::copy_out(ext, extension, extensionSize) ? BRX_OK : BRX_ERR_SPACE;
}

uint16_t ZfrGetFileName(uint32_t kind, const char* name, char* path, uint32_t size) {
    // The name is appended to the working folder as it is, so one containing a slash is refused.
    if (kind != BRX_FILE_MACRO || name == nullptr || name[0] == '\0' || path == nullptr ||
        std::string(name).find('/') != std::string::npos)
        return BRX_ERR_PARAM;
    return brxsim::copy_out(brxsim::work_dir() + name, path, size) ? BRX_OK : BRX_ERR_SPACE;
}

} // extern "C"
