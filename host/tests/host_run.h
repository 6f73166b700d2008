// Runs the real brxhost with the test plug-in in a scratch working folder:
// writes its configuration, script and probe files, and reads back its
// replies, its standard output (the plug-in's trace) and the probe answers.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "plx_process.h"
#include "plx_testenv.h"

namespace hosttest {

inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class HostRun {
public:
    HostRun() {
        namespace fs = std::filesystem;
        fs::copy_file(plxtest::build_dir() / "tests" / "libbrxtestplugin.so", plugin());
        ::chmod(plugin().c_str(), 0700);
    }

    std::string dir() const { return dir_.path().string(); }
    std::string file(const std::string& name) const { return dir_.file(name); }
    std::string plugin() const { return dir_.file("plugin.so"); }

    void write(const std::string& name, const std::string& text) const {
        std::ofstream(file(name), std::ios::trunc) << text;
    }
    void config(const std::string& text) const { write("host.cfg", text); }
    // The calls of the n-th operation 17 of the run.
    void probe(int n, const std::string& text) const {
        write("probe" + std::to_string(n) + ".txt", text);
    }

    // Runs brxhost on the script with the default options and the extra ones;
    // returns its exit code (-1 when it did not end within the limit).
    int run(const std::string& script, const std::vector<std::string>& extra = {}) const {
        write("script.txt", script);
        std::string cmd = (plxtest::build_dir() / "bin" / "brxhost").string() + " --workdir " +
                          dir() + " --plugin " + plugin() + " --script " + file("script.txt") +
                          " --reply " + file("replies.txt");
        if (std::filesystem::exists(file("host.cfg")))
            cmd += " --config " + file("host.cfg");
        for (const auto& e : extra)
            cmd += " " + e;
        cmd += " > " + file("trace.txt") + " 2> " + file("stderr.txt");
        plxtest::ChildProcess p({"/bin/sh", "-c", cmd});
        return p.wait_exit(std::chrono::seconds(30));
    }

    std::vector<std::string> replies() const {
        return lines_of(plxtest::slurp(file("replies.txt")));
    }
    std::string trace() const { return plxtest::slurp(file("trace.txt")); }
    std::string errors() const { return plxtest::slurp(file("stderr.txt")); }
    std::vector<std::string> probe_out(int n) const {
        return lines_of(plxtest::slurp(file("probe" + std::to_string(n) + ".out")));
    }

private:
    plxtest::TempDir dir_;
};

} // namespace hosttest
