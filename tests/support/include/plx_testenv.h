// Helpers every test program shares: a private scratch directory that holds the
// configuration store, the run directory and the log of one test, and bounded
// waits for conditions instead of sleeps.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace plxtest {

// The key below which the stack keeps its configuration.
inline constexpr char kParametersKey[] =
    "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\Pelorix\\Parameters";

// The whole content of a file ("" when it cannot be read).
inline std::string slurp(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// What a shell command printed on its standard output.
inline std::string command_output(const std::string& command) {
    std::string text;
    FILE* out = popen(command.c_str(), "r");
    if (out == nullptr)
        return text;
    char chunk[512];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, out)) > 0)
        text.append(chunk, n);
    pclose(out);
    return text;
}

// Writes a configuration store: the file header, the OSA\LogFile value when a
// log is given, then body (registry text with full key paths). The file is
// replaced by rename, as the store's writers do, so readers see it whole.
inline void write_store(const std::string& file, const std::string& log, const std::string& body) {
    std::string temp = file + ".new";
    {
        std::ofstream out(temp);
        out << "Windows Registry Editor Version 5.00\n\n";
        if (!log.empty())
            out << "[" << kParametersKey << "\\OSA]\n\"LogFile\"=\"" << log << "\"\n\n";
        out << body;
    }
    std::filesystem::rename(temp, file);
}

// A scratch directory removed with everything in it when the object goes.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "plxtest.XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Points PELORIX_REGISTRY and PELORIX_RUNDIR into a fresh scratch directory for
// the lifetime of the object, so tests never touch /etc or /run.
class StackEnv {
public:
    StackEnv() {
        std::filesystem::create_directories(dir_.path() / "run");
        use();
    }
    ~StackEnv() {
        unsetenv("PELORIX_REGISTRY");
        unsetenv("PELORIX_RUNDIR");
    }
    // Points the variables at this environment again: a test with several
    // services starts each one after pointing them at its own.
    void use() const {
        setenv("PELORIX_REGISTRY", registry().c_str(), 1);
        setenv("PELORIX_RUNDIR", rundir().c_str(), 1);
    }
    std::string registry() const { return dir_.file("pelorix.reg"); }
    std::string rundir() const { return dir_.file("run"); }
    std::string file(const std::string& name) const { return dir_.file(name); }
    const TempDir& dir() const { return dir_; }

private:
    TempDir dir_;
};

// A registry string list in the export form (UTF-16LE): every text with its
// NUL, then the closing NUL.
inline std::string hex7(const std::vector<std::string>& texts) {
    std::string out = "hex(7):";
    char octet[8];
    for (const std::string& t : texts)
        for (size_t i = 0; i <= t.size(); ++i) {
            std::snprintf(octet, sizeof octet, "%02x,00,",
                          static_cast<unsigned char>(t.c_str()[i]));
            out += octet;
        }
    return out + "00,00";
}

// The build tree (programs in bin/, libraries in lib/, test programs in tests/).
inline std::filesystem::path build_dir() {
    const char* dir = std::getenv("PLX_BUILD_DIR");
    if (dir != nullptr)
        return dir;
    // Test programs live in <build>/tests.
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        std::abort();
    self[n] = '\0';
    return std::filesystem::path(self).parent_path().parent_path();
}

// How often the part occurs in the text (a line in a log, for instance).
inline size_t occurrences(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Polls the condition until it holds or the limit passes; true when it held.
inline bool wait_until(const std::function<bool()>& cond,
                       std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!cond()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace plxtest
