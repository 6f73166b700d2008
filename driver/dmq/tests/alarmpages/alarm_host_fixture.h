// The host runtime set up for the alarm dialogs and pages: a working folder
// of the test's, a host client, the host's lists and image files from
// brxhost's configuration lines, and scripted desktop services whose modal
// dialogs run the test's next step.
#pragma once

#include <gtest/gtest.h>

#include <QDialog>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "AlarmDialogs.h"
#include "brx_host.h"
#include "brx_sim.h"
#include "config_file.h"
#include "plx_prompt_doubles.h"
#include "plx_testenv.h"
#include "qt_offscreen.h"

class AlarmHostFixture : public ::testing::Test {
protected:
    using DialogStep = std::function<int(QDialog&)>;

    // The host keeps its lists for the life of the process, so one working
    // folder and one configuration serve every test of the program.
    static constexpr const char* kHostLines = "access-group 3 Operators\n"
                                              "access-group 0 Admins\n"
                                              "alert-group 7 Night\n"
                                              "alert-group 9 Weekend\n"
                                              "window PLANT.ykp\n"
                                              "window overview\n"
                                              "sublevel L1\n"
                                              "sublevel L2\n"
                                              "image plan version=703 zones=Boiler,Pumps,Roof\n"
                                              "image hall version=910 zones=North,South\n";

    static void SetUpTestSuite() {
        static plxtest::TempDir work;
        static bool configured = false;
        s_work = work.path().string();
        ASSERT_EQ(BrxSimSetWorkDir(s_work.c_str()), BRX_OK);
        if (configured)
            return;
        configured = true;
        std::string line;
        std::istringstream in(kHostLines);
        while (std::getline(in, line)) {
            std::string error;
            ASSERT_TRUE(apply_config_line(line, &error)) << line << ": " << error;
        }
    }
    void SetUp() override { ASSERT_EQ(BrxMkClient("alarmtest", 0, 0, &client_), BRX_OK); }
    void TearDown() override {
        BrxRmClient(client_);
        std::error_code error;
        std::filesystem::remove(WorkFile("brxmacro"), error);
    }

    void WriteWorkFile(const std::string& name, const std::string& text) {
        std::ofstream(WorkFile(name), std::ios::binary) << text;
    }
    static std::string WorkFile(const std::string& name) { return s_work + "/" + name; }

    AlarmDialogServices Services() {
        AlarmDialogServices services;
        services.messages = boxes_;
        services.files = files_;
        services.hostClient = client_;
        services.runDialog = [this](QDialog& dialog) {
            titles_.push_back(dialog.windowTitle().toStdString());
            if (steps_.empty())
                return static_cast<int>(QDialog::Rejected);
            DialogStep step = std::move(steps_.front());
            steps_.pop_front();
            dialog.show();
            int result = step(dialog);
            dialog.hide();
            return result;
        };
        return services;
    }

    // A step that shows the dialog, lets the test change it, and ends it
    // with "OK" (what accept() decides) or with cancel.
    static DialogStep Accept(std::function<void(QDialog&)> change = nullptr) {
        return [change](QDialog& dialog) {
            if (change)
                change(dialog);
            dialog.accept();
            return dialog.result();
        };
    }
    static DialogStep Cancel() {
        return [](QDialog& dialog) {
            dialog.reject();
            return static_cast<int>(QDialog::Rejected);
        };
    }

    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& asked : boxes_->asked())
            texts.push_back(asked.text);
        return texts;
    }

    static inline std::string s_work;
    plxtest::TempDir dir_; // files outside the working folder
    uint8_t client_ = 0;
    std::shared_ptr<plxprompt::ScriptedMessageBox> boxes_ =
        std::make_shared<plxprompt::ScriptedMessageBox>();
    std::shared_ptr<plxprompt::ScriptedFileChooser> files_ =
        std::make_shared<plxprompt::ScriptedFileChooser>();
    std::deque<DialogStep> steps_;
    std::vector<std::string> titles_;
};
