// Helpers of the client layer's tests: a scratch working directory (the
// driver's files live in the current directory) and the capture of standard
// error, where the debugger lines and the log's lines go, and of standard
// output, where the event trace goes.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "plx_testenv.h"

namespace brxtest {

// Makes a scratch directory the current one while the object lives.
class WorkDir {
public:
    WorkDir() : home_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir_.path());
    }
    ~WorkDir() { std::filesystem::current_path(home_); }
    WorkDir(const WorkDir&) = delete;
    WorkDir& operator=(const WorkDir&) = delete;

    std::string file(const std::string& name) const { return dir_.file(name); }
    std::string read(const std::string& name) const { return plxtest::slurp(file(name)); }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(file(name), std::ios::binary) << text;
    }

private:
    std::filesystem::path home_;
    plxtest::TempDir dir_;
};

// Sends standard error (or another stream of the process) to a file while
// the object lives; text() reads what came so far.
class StderrCapture {
public:
    explicit StderrCapture(int fd = STDERR_FILENO, FILE* stream = stderr)
        : fd_(fd), stream_(stream) {
        std::fflush(stream_);
        saved_ = dup(fd_);
        const int file = open(dir_.file("captured").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(file, fd_);
        close(file);
    }
    ~StderrCapture() {
        std::fflush(stream_);
        dup2(saved_, fd_);
        close(saved_);
    }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    std::string text() const {
        std::fflush(stream_);
        return plxtest::slurp(dir_.file("captured"));
    }

private:
    plxtest::TempDir dir_;
    int fd_;
    FILE* stream_;
    int saved_ = -1;
};

// Standard output sent to a file while the object lives.
class StdoutCapture : public StderrCapture {
public:
    StdoutCapture() : StderrCapture(STDOUT_FILENO, stdout) {}
};

// How often needle occurs in text.
inline size_t count(const std::string& text, const std::string& needle) {
    size_t n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++n;
    return n;
}

} // namespace brxtest
