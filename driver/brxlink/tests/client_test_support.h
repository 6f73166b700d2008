// Helpers of the client layer's tests: a scratch working directory (the
// driver's files live in the current directory) and the capture of standard
// error, where the debugger lines and the log's lines go.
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

// Sends standard error to a file while the object lives; text() reads what
// came so far.
class StderrCapture {
public:
    StderrCapture() {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int fd = open(dir_.file("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, STDERR_FILENO);
        close(fd);
    }
    ~StderrCapture() {
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    std::string text() const {
        std::fflush(stderr);
        return plxtest::slurp(dir_.file("stderr"));
    }

private:
    plxtest::TempDir dir_;
    int saved_ = -1;
};

// How often needle occurs in text.
inline size_t count(const std::string& text, const std::string& needle) {
    size_t n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++n;
    return n;
}

} // namespace brxtest
