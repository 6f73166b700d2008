// A configuration console on the offscreen platform with scripted services:
// the login dialog runs the next scripted step, the boxes, tray and help
// are recorded, and the run directory and working folder are the test's.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>

#include "ConfigConsole.h"
#include "brx_host.h"
#include "brx_sim.h"
#include "plx_prompt_doubles.h"
#include "plx_testenv.h"
#include "qt_offscreen.h"
#include "spin_until.h"

// SetUp prepares the directories and the environment, and the first call of Console() builds the
// console on the services from Services(). A test can therefore write its files and queue its
// login steps in between. The services record into members of the fixture, which the test reads
// afterwards. TearDown ends the console before it undoes the rest.
class ConsoleFixture : public ::testing::Test {
protected:
    using LoginStep = std::function<std::optional<DmqLoginEntry>(const std::string& user)>;

    void SetUp() override {
        home_ = std::filesystem::current_path();
        std::filesystem::create_directory(dir_.file("run"));
        std::filesystem::create_directory(dir_.file("work"));
        std::filesystem::current_path(dir_.path());
        // The variable and the working directory belong to the process, so both are set before a
        // console exists and undone in TearDown.
        setenv("PELORIX_RUNDIR", dir_.file("run").c_str(), 1);
        ASSERT_EQ(BrxSimSetWorkDir(dir_.file("work").c_str()), BRX_OK);
    }
    void TearDown() override {
        // The services capture this fixture, and the console may still use its run directory, so
        // it goes before anything is undone.
        console_.reset();
        unsetenv("PELORIX_RUNDIR");
        std::filesystem::current_path(home_);
    }

    DmqConsoleServices Services() {
        DmqConsoleServices services;
        services.messages = boxes_;
        services.tray = tray_;
        services.askLogin = [this](QWidget*, const std::string& user) {
            prefilled_.push_back(user);
            // Without a scripted step the login returns no entry, as if it had been cancelled, so
            // a test does not hang on it.
            if (logins_.empty()) {
                return std::optional<DmqLoginEntry>();
            }
            // Taken off the queue before it runs, so a step may queue further steps or lead to
            // another login.
            LoginStep step = std::move(logins_.front());
            logins_.pop_front();
            return step(user);
        };
        services.checkLogin = [](const std::string& user, const std::string& password) {
            // The password follows from the name: \"admin\" is let in with \"admin-pw\", and
            // anything else is a wrong password.
            return user + "-pw" == password ? UM_OK : UM_WRONG_PASSWORD;
        };
        services.isAdministrator = [](const std::string& user) { return user == "admin"; };
        services.showHelp = [this](unsigned context) { helped_.push_back(context); };
        services.showAbout = [this](QWidget*, const std::string& versions) {
            abouts_.push_back(versions);
        };
        return services;
    }
    CConfigConsole& Console() {
        if (!console_) {
            // The second argument is the console's end callback; ended_ counts its calls, so a
            // test can tell one end from two.
            console_ = std::make_unique<CConfigConsole>(Services(), [this] { ++ended_; });
        }
        return *console_;
    }
    static LoginStep As(const std::string& user) {
        // The step ignores the prefilled name and enters its own user with the password that
        // checkLogin accepts.
        return [user](const std::string&) { return DmqLoginEntry{user, user + "-pw"}; };
    }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& asked : boxes_->asked()) {
            texts.push_back(asked.text);
        }
        return texts;
    }
    std::string WorkFile(const std::string& name) const { return dir_.file("work/" + name); }
    std::string SocketPath() const { return dir_.file("run/dmq-console"); }

    plxtest::TempDir dir_;
    std::filesystem::path home_;
    // Shared with the console through the services, so the recorded boxes can still be read once
    // the console is gone.
    std::shared_ptr<plxprompt::ScriptedMessageBox> boxes_ =
        std::make_shared<plxprompt::ScriptedMessageBox>();
    std::shared_ptr<plxprompt::RecordingTray> tray_ = std::make_shared<plxprompt::RecordingTray>();
    std::vector<unsigned> helped_;
    std::deque<LoginStep> logins_;
    std::vector<std::string> prefilled_;
    std::vector<std::string> abouts_;
    int ended_ = 0;
    std::unique_ptr<CConfigConsole> console_;
};
