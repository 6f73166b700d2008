// The host's error log, host-error.log in the working folder: one line per
// call with the local time to the millisecond, the caller's code and the text.
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

#include "brx_host.h"
#include "host_internal.h"

namespace {

std::mutex g_errorLogMutex;

std::string stamp() {
    timeval now{};
    gettimeofday(&now, nullptr);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(now.tv_usec / 1000));
    return text;
}

// Line breaks inside the text would split the entry; they become blanks.
std::string one_line(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    return text;
}

std::string format_text(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n < 0)
        return format;
    std::string text(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<size_t>(n));
    return text;
}

} // namespace

extern "C" void BrxErr(int32_t code, const char* format, ...) {
    if (format == nullptr)
        return;
    va_list args;
    va_start(args, format);
    std::string text = format_text(format, args);
    va_end(args);
    std::string line = stamp() + "\t" + std::to_string(code) + "\t" + one_line(text) + "\n";
    std::lock_guard lock(g_errorLogMutex);
    int fd = ::open((brxsim::work_dir() + "host-error.log").c_str(),
                    O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    ssize_t written = ::write(fd, line.data(), line.size());
    (void)written;
    ::close(fd);
}
