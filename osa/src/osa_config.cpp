// The configuration store of the process and the naming of its values.
#include <cerrno>
#include <cstring>
#include <memory>

#include "osa.h"
#include "osa_config.h"
#include "osa_internal.h"

namespace osa {
namespace {

// The longest name of a key or value in a value path.
constexpr size_t max_component = 25;

// Set from the first OSAInit to the last OSAClose, which the init lock
// serialises; the store object serialises its own use.
std::unique_ptr<plxreg::Store> g_store;

// Components of a value path; empty ones (doubled or outer backslashes) name
// no key.
std::vector<std::string> components(const char* path) {
    std::vector<std::string> parts(1);
    bool skipping = false;
    for (const char* p = path; *p != '\0'; ++p) {
        if (*p == '\\') {
            parts.emplace_back();
            skipping = false;
        } else if (parts.back().size() < max_component) {
            parts.back() += *p;
        } else if (!skipping) {
            skipping = true;
            OSALogMessage(OSA_LOG_ERROR,
                          "Internal: Configuration entry name is too long, truncating.");
        }
    }
    return parts;
}

} // namespace

ConfigPath config_path(const char* path) {
    std::vector<std::string> parts = components(path);
    ConfigPath result{std::string(plxreg::parameters_key), std::move(parts.back())};
    parts.pop_back();
    for (const std::string& part : parts)
        if (!part.empty())
            result.key += "\\" + part;
    return result;
}

std::optional<plxreg::Value> config_value(const char* path) {
    if (path == nullptr || !g_store)
        return std::nullopt;
    ConfigPath where = config_path(path);
    std::shared_ptr<const plxreg::Tree> tree;
    if (g_store->snapshot(tree) != 0)
        return std::nullopt;
    const plxreg::Value* value = tree->value(where.key, where.name);
    if (value == nullptr)
        return std::nullopt;
    return *value;
}

size_t multi_string_length(const char* list) {
    const char* p = list;
    while (*p != '\0')
        p += std::strlen(p) + 1;
    return static_cast<size_t>(p - list + 1);
}

bool config_change(const std::function<int(plxreg::Tree&)>& change) {
    return g_store && g_store->update(change) == 0;
}

// A process that may not write the store (an application not running as root)
// still runs on what it can read: creating the missing key is only attempted.
// Every line of the store that was skipped is logged, since the setting it
// meant to make runs with its default.
bool config_open() {
    auto store = std::make_unique<plxreg::Store>(plxreg::default_store_path());
    std::shared_ptr<const plxreg::Tree> tree;
    std::vector<plxreg::Problem> problems;
    if (store->snapshot(tree, &problems) != 0)
        return false;
    for (const plxreg::Problem& p : problems)
        OSALogMessage(OSA_LOG_WARNING, "Configuration store %s, line %u skipped: %s",
                      store->file().c_str(), p.line, p.reason.c_str());
    if (tree->key(plxreg::parameters_key) == nullptr) {
        store->update([](plxreg::Tree& t) {
            return t.key(plxreg::parameters_key) ? EEXIST : t.add_key(plxreg::parameters_key);
        });
    }
    g_store = std::move(store);
    return true;
}

void config_close() {
    g_store.reset();
}

} // namespace osa
