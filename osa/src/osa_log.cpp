// The log: one line per call, to the file named by OSA\LogFile, or to
// standard error when no file is configured. Every process that names the same
// file appends its own lines, each with one write.
#include <cerrno>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

#include "osa.h"
#include "osa_internal.h"
#include "osa_log.h"
#include "plxregistry.h"

namespace {

// The longest line, without its end.
constexpr size_t max_line = 1023;
// The longest configured log file name, with its NUL.
constexpr size_t max_log_name = 1024;

// Guards the buffers and the file descriptor, so that the lines of one
// process never interleave.
std::mutex g_log_lock;
int g_log_fd = -1;
char g_message[max_line + 1];
char g_line[max_line + 3]; // the longest line, CR LF and NUL

const char* level_word(int32_t level) {
    static const char* const words[] = {"EMERGENCY", "ERROR", "WARNING", "INFO"};
    return level >= 0 && level < 4 ? words[level] : "";
}

uint32_t tick_ms() {
    return static_cast<uint32_t>(osa::monotonic_ms());
}

// Prefix and message cut together at the longest line, then the line end.
size_t compose(const char* prefix, const char* end) {
    size_t len = std::strlen(prefix);
    size_t take = std::min(std::strlen(g_message), max_line - len);
    std::memcpy(g_line, prefix, len);
    std::memcpy(g_line + len, g_message, take);
    len += take;
    std::memcpy(g_line + len, end, std::strlen(end) + 1);
    return len + std::strlen(end);
}

void write_line(int fd, size_t len) {
    ssize_t ignored = write(fd, g_line, len);
    (void)ignored; // a log that cannot be written has nobody to tell
}

void emit(int32_t level, bool also_stderr) {
    char prefix[64];
    const char* word = level_word(level);
    if (g_log_fd >= 0) {
        std::snprintf(prefix, sizeof prefix, "%9" PRIu32 ": [%lu] %s: ", tick_ms(),
                      static_cast<unsigned long>(getpid()), word);
        write_line(g_log_fd, compose(prefix, "\r\n"));
    }
    if (g_log_fd < 0 || also_stderr) {
        std::snprintf(prefix, sizeof prefix, "PELORIX %s: ", word);
        write_line(STDERR_FILENO, compose(prefix, "\n"));
    }
}

void vlog(int32_t level, bool also_stderr, const char* format, va_list args) {
    if (level == OSA_LOG_DEBUG)
        return;
    std::lock_guard lock(g_log_lock);
    if (format == nullptr || std::vsnprintf(g_message, sizeof g_message, format, args) < 0)
        g_message[0] = '\0';
    emit(level, also_stderr);
}

// The configured log file name, left empty when none is configured; false
// (with the line already written) when it cannot be taken.
bool configured_log_file(std::string& name) {
    plxreg::Store store(plxreg::default_store_path());
    std::shared_ptr<const plxreg::Tree> tree;
    int rc = store.snapshot(tree);
    if (rc != 0) {
        OSALogMessage(OSA_LOG_ERROR, "Can't read the configuration store %s: %s",
                      store.file().c_str(), std::strerror(rc));
        OSALogMessage(OSA_LOG_ERROR, "Can't read LOG_FILE. error = %ld", static_cast<long>(rc));
        return false;
    }
    const plxreg::Value* value =
        tree->value(std::string(plxreg::parameters_key) + "\\OSA", "LogFile");
    if (value == nullptr)
        return true;
    if (value->type != plxreg::type_string) {
        OSALogMessage(OSA_LOG_ERROR, "Invalid LogFile parameter. Type: %ld",
                      static_cast<long>(value->type));
        return false;
    }
    if (value->data.size() > max_log_name) {
        OSALogMessage(OSA_LOG_ERROR, "Can't read LOG_FILE. error = %ld",
                      static_cast<long>(ENAMETOOLONG));
        return false;
    }
    name.assign(value->data.begin(), value->data.end());
    name.resize(std::strlen(name.c_str()));
    if (name.empty()) {
        OSALogMessage(OSA_LOG_ERROR, "Cannot open specified log file: Error=%ld",
                      static_cast<long>(ENOENT));
        return false;
    }
    return true;
}

} // namespace

namespace osa {

uint64_t monotonic_ms() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
}

void log_text(int32_t level, const char* text, bool also_stderr) {
    std::lock_guard lock(g_log_lock);
    std::snprintf(g_message, sizeof g_message, "%s", text);
    emit(level, also_stderr);
}

bool log_open() {
    log_close();
    std::string name;
    if (!configured_log_file(name))
        return false;
    if (name.empty())
        return true;
    int fd = open(name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        OSALogMessage(OSA_LOG_ERROR, "Cannot open specified log file: Error=%ld",
                      static_cast<long>(errno));
        return false;
    }
    std::lock_guard lock(g_log_lock);
    g_log_fd = fd;
    return true;
}

void log_close() {
    std::lock_guard lock(g_log_lock);
    if (g_log_fd >= 0)
        close(g_log_fd);
    g_log_fd = -1;
}

} // namespace osa

extern "C" PLX_EXPORT void OSALogMessage(int32_t level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    vlog(level, false, format, args);
    va_end(args);
}
