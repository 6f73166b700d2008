// The host's users: one line "name:hash:flags" each in the users file, the
// hash a yescrypt hash of the password, the flags "admin" and "disabled"
// separated by commas. The file has mode 0600 and is replaced whole.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include <crypt.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "brx_sim.h"
#include "host_internal.h"

namespace {

// Answers login and administrator questions from a text file that is read again on each call, so
// an outside change counts from the next call on. BrxSimAddUser hashes the password, replaces the
// entry of that name and writes the whole list back. g_usersMutex spans its load, change and save,
// so two additions in this process cannot lose each other's entry.
struct User {
    std::string name;
    std::string hash;
    bool admin = false;
    bool disabled = false;
};

std::mutex g_usersMutex;
std::string g_file; // "" until set: "users" in the working folder

std::string users_file() {
    return g_file.empty() ? brxsim::work_dir() + "users" : g_file;
}

// Compares whole items between commas, so "administrator" does not count as "admin".
bool has_flag(const std::string& flags, const char* flag) {
    std::stringstream s(flags);
    std::string item;
    while (std::getline(s, item, ','))
        if (item == flag)
            return true;
    return false;
}

std::vector<User> load() {
    std::vector<User> users;
    std::ifstream in(users_file());
    std::string line;
    while (std::getline(in, line)) {
        size_t a = line.find(':');
        // A line with fewer than two colons is skipped, and so is gone after the next save. In
        // "ann:H:admin" a is 3 and b is 5, which gives name "ann", hash "H" and the flags from
        // position 6.
        size_t b = a == std::string::npos ? a : line.find(':', a + 1);
        if (b == std::string::npos)
            continue;
        std::string flags = line.substr(b + 1);
        users.push_back({line.substr(0, a), line.substr(a + 1, b - a - 1), has_flag(flags, "admin"),
                         has_flag(flags, "disabled")});
    }
    return users;
}

// Writes a sibling file with mode 0600 and renames it over the users file.
bool save(const std::vector<User>& users) {
    std::string text;
    for (const User& u : users) {
        std::string flags = u.admin ? "admin" : "";
        if (u.disabled)
            flags += flags.empty() ? "disabled" : ",disabled";
        text += u.name + ":" + u.hash + ":" + flags + "\n";
    }
    // The same folder keeps the rename within one file system, where it replaces the old file in
    // one step: a reader sees either the old list or the new one.
    std::string temp = users_file() + ".new";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    // The mode given to open counts only for a new file, so a leftover one needs fchmod. A short
    // write is a failure, and fsync puts the data on disk before the rename makes it the users
    // file.
    bool ok = ::fchmod(fd, 0600) == 0 &&
              ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
              ::fsync(fd) == 0;
    // close comes first in the expression, so the descriptor is closed even when a step above
    // failed.
    ok = ::close(fd) == 0 && ok;
    if (ok && std::rename(temp.c_str(), users_file().c_str()) == 0)
        return true;
    ::unlink(temp.c_str());
    return false;
}

// The yescrypt hash of the password with a fresh salt; "" on failure.
std::string hash_password(const char* password) {
    char salt[CRYPT_GENSALT_OUTPUT_SIZE];
    // Without random bytes of our own the library draws the salt itself, and count 0 selects its
    // default cost.
    if (crypt_gensalt_rn("$y$", 0, nullptr, 0, salt, sizeof salt) == nullptr)
        return {};
    crypt_data data{};
    const char* hash = crypt_rn(password, salt, &data, sizeof data);
    // A failed crypt_rn may return text beginning with '*' instead of null. The copy is made
    // before data, which the hash points into, is wiped.
    std::string result = hash != nullptr && hash[0] != '*' ? hash : "";
    explicit_bzero(&data, sizeof data);
    return result;
}

bool password_matches(const char* password, const std::string& hash) {
    crypt_data data{};
    // The stored hash is also the setting: it carries the method, cost and salt needed to repeat
    // the calculation.
    const char* again = crypt_rn(password, hash.c_str(), &data, sizeof data);
    bool same = again != nullptr && std::strlen(again) == hash.size();
    unsigned diff = 0;
    // Differences are gathered over the full length, so the time taken does not show where the
    // first one lies.
    for (size_t i = 0; same && i < hash.size(); ++i)
        diff |= static_cast<unsigned char>(again[i] ^ hash[i]);
    explicit_bzero(&data, sizeof data);
    return same && diff == 0;
}

// A colon or line break in a name would split its line in the users file.
bool valid_name(const char* name) {
    return name != nullptr && name[0] != '\0' && std::strpbrk(name, ":\r\n") == nullptr;
}

} // namespace

extern "C" {

uint16_t BrxSimSetUsersFile(const char* path) {
    if (path == nullptr || path[0] != '/')
        return BRX_ERR_PARAM;
    std::lock_guard lock(g_usersMutex);
    g_file = path;
    return BRX_OK;
}

uint16_t BrxSimAddUser(const char* name, const char* password, int32_t admin) {
    if (!valid_name(name) || password == nullptr || std::strpbrk(password, "\r\n") != nullptr)
        return BRX_ERR_PARAM;
    // Hashed before the lock is taken, because yescrypt is slow by design.
    std::string hash = hash_password(password);
    if (hash.empty())
        return BRX_ERR_REFUSED;
    std::lock_guard lock(g_usersMutex);
    std::vector<User> users = load();
    // Adding an existing name replaces its entry, and the new one is always enabled.
    std::erase_if(users, [&](const User& u) { return u.name == name; });
    users.push_back({name, hash, admin != 0, false});
    return save(users) ? BRX_OK : BRX_ERR_IO;
}

int32_t UMCheckLogin(const char* user, const char* password) {
    if (user == nullptr || password == nullptr)
        return UM_UNKNOWN_USER;
    std::lock_guard lock(g_usersMutex);
    for (const User& u : load()) {
        if (u.name != user)
            continue;
        if (u.disabled)
            return UM_USER_DISABLED;
        return password_matches(password, u.hash) ? UM_OK : UM_WRONG_PASSWORD;
    }
    return UM_UNKNOWN_USER;
}

int32_t UMIsUserAdministrator(const char* user) {
    if (user == nullptr)
        return 0;
    std::lock_guard lock(g_usersMutex);
    for (const User& u : load())
        if (u.name == user)
            return u.admin && !u.disabled ? 1 : 0;
    return 0;
}

} // extern "C"
