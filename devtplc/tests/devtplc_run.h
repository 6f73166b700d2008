// Runs the devtplc program as a user would, on descriptions written into a
// scratch directory, and reads back what it printed and generated.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "plx_testenv.h"

extern char** environ;

namespace devtplc_test {

using Octets = std::vector<uint8_t>;

struct Outcome {
    int exitCode = -1;
    std::string console; // what the program printed
    std::string source;  // the generated file, "" when none exists
    bool created = false;
};

inline std::string Program() {
    return (plxtest::build_dir() / "bin" / "devtplc").string();
}

// Runs a program (argv[0] its path) with its standard output and error in a
// file; extraEnv entries ("NAME=value") are added to the test's environment.
// The exit code, -1 when it did not start or did not exit.
inline int Spawn(std::vector<std::string> argv, const std::string& consoleFile,
                 const std::vector<std::string>& extraEnv = {}) {
    std::vector<char*> cargs;
    for (auto& a : argv)
        cargs.push_back(a.data());
    cargs.push_back(nullptr);
    std::vector<std::string> env(extraEnv);
    for (char** e = environ; *e != nullptr; ++e)
        env.emplace_back(*e);
    std::vector<char*> cenv;
    for (auto& e : env)
        cenv.push_back(e.data());
    cenv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, consoleFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, cargs[0], &actions, nullptr, cargs.data(), cenv.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// A scratch directory in which descriptions are compiled.
class Workspace {
public:
    std::string file(const std::string& name) const { return dir_.file(name); }

    void Write(const std::string& name, const std::string& text) const {
        FILE* f = std::fopen(file(name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }

    // Compiles the description into out.c with the label "dev".
    Outcome Compile(const std::string& description, const std::vector<std::string>& extraEnv = {}) {
        Write("in.tpi", description);
        return CompileFile(file("in.tpi"), extraEnv);
    }

    Outcome CompileFile(const std::string& input, const std::vector<std::string>& extraEnv = {}) {
        std::filesystem::remove(file("out.c"));
        return Invoke({input, file("out.c"), "dev"}, extraEnv);
    }

    Outcome Invoke(const std::vector<std::string>& args,
                   const std::vector<std::string>& extraEnv = {}) {
        Outcome run;
        std::vector<std::string> argv{Program()};
        argv.insert(argv.end(), args.begin(), args.end());
        run.exitCode = Spawn(argv, file("console.txt"), extraEnv);
        run.console = plxtest::slurp(file("console.txt"));
        run.created = std::filesystem::exists(file("out.c"));
        run.source = plxtest::slurp(file("out.c"));
        return run;
    }

private:
    plxtest::TempDir dir_;
};

// The section of a description: a device on line 3, then the given objects
// (brace-enclosed object texts separated by commas) from line 4.
inline std::string Description(const std::string& objects = "") {
    std::string text = "List of Objects in test device:\n"
                       "{\n"
                       "  { object-identifier: (device, 1) object-name: \"dev\" }";
    text += objects.empty() ? "\n" : ",\n" + objects + "\n";
    return text + "}\nEnd of BACnet Protocol Implementation Conformance Statement\n";
}

// An object of the given type with one more property: identifier and name on
// the object's first line, the property on the next.
inline std::string Object(const std::string& type, const std::string& property) {
    return "  { object-identifier: (" + type + ", 1) object-name: \"o\"\n    " + property + " }";
}

// The octets of the generated array with the name, checked against its
// declared size.
inline Octets ArrayOctets(const std::string& source, const std::string& name) {
    const std::string head = "static BYTE " + name + "[";
    const size_t at = source.find(head);
    if (at == std::string::npos)
        return {};
    const size_t declared = std::stoul(source.substr(at + head.size()));
    const size_t open = source.find('{', at);
    const size_t close = source.find("};", open);
    std::string body = source.substr(open + 1, close - open - 1);
    for (size_t c = body.find("/*"); c != std::string::npos; c = body.find("/*"))
        body.erase(c, body.find("*/", c) + 2 - c);
    Octets octets;
    for (size_t pos = 0; pos < body.size();) {
        const size_t start = body.find_first_not_of(" ,\n", pos);
        if (start == std::string::npos)
            break;
        char* end = nullptr;
        octets.push_back(static_cast<uint8_t>(std::strtoul(body.c_str() + start, &end, 0)));
        pos = static_cast<size_t>(end - body.c_str());
    }
    EXPECT_EQ(octets.size(), declared) << name;
    return octets;
}

// The flags of a property row: "{(PELORIX_PROPERTY_ID)%3u, 0x%02X, sizeof(<name>)".
inline int PropertyFlags(const std::string& source, const std::string& name) {
    const size_t at = source.find(", sizeof(" + name + ")");
    if (at == std::string::npos || at < 4)
        return -1;
    return static_cast<int>(std::strtoul(source.substr(at - 4, 4).c_str(), nullptr, 16));
}

} // namespace devtplc_test
