// The menu flows of backup and restore over their seams: what is asked of
// the user, what is shown, and that a cancelled question sends nothing.
#include <gtest/gtest.h>

#include <QDialog>
#include <QWidget>
#include <filesystem>

#include "BackupMenus.h"
#include "backup_doubles.h"
#include "hex_bytes.h"
#include "plx_prompt_doubles.h"
#include "plx_testenv.h"
#include "qt_offscreen.h"
#include "scripted_protocol.h"

namespace {

// Each test scripts the answers of the file chooser and the password prompt, runs menu commands
// against a scripted device and reads back what each double recorded. Menus owns the doubles and
// Make wires them into a fresh CBackupMenus, so the records of several commands add up in one
// place, in order. A command asks for the file first, then for the password, and only then shows
// progress and talks to the device. An answer without a value stands for a cancelled question.
struct ScriptedPassword : IDmqPasswordPrompt {
    std::optional<std::string> answer = std::string("secret");
    std::vector<uint32_t> asked;
    std::optional<std::string> AskDevicePassword(uint32_t device) override {
        asked.push_back(device);
        return answer;
    }
};

// Holds everything the menus work on. Make hands out the address of this object in a callback, so
// it must stay in place while a CBackupMenus made from it is in use.
struct Menus {
    CScriptedProtocol device;
    plxprompt::ScriptedFileChooser files;
    plxprompt::ScriptedMessageBox boxes;
    ScriptedPassword password;
    RecordingErrors errors;
    int progressShown = 0;
    plxtest::TempDir dir;

    CBackupMenus Make() {
        CBackupMenus menus(device, BackupMenuUi{files, boxes, password, errors, [this] {
                                                    // Counts each progress display as it is created; a
                                                    // count of zero shows that the command ended before
                                                    // its work began.
                                                    ++progressShown;
                                                    return std::make_unique<RecordingProgress>();
                                                }});
        // Keeps each wait step at one millisecond, so the scripted device does not slow the tests.
        menus.SetWaitStep(std::chrono::milliseconds(1));
        return menus;
    }
    std::vector<std::pair<std::string, plxprompt::Icon>> Shown() const {
        std::vector<std::pair<std::string, plxprompt::Icon>> out;
        for (const auto& asked : boxes.asked())
            out.emplace_back(asked.text, asked.icon);
        return out;
    }
};

using Shown = std::vector<std::pair<std::string, plxprompt::Icon>>;
const PELORIX_OBJECT_ID kFile{PLX_OBJ_FILE, 3};

TEST(BackupMenus, BackupAsksFileAndPasswordThenTellsTheOutcome) {
    Menus m;
    m.files.Script({m.dir.file("a.BDB")});
    m.Make().BackupDevice(1200, "");
    ASSERT_EQ(m.files.asked().size(), 1u);
    EXPECT_TRUE(m.files.asked()[0].save);
    // Checks the beginning alone, because rfind with position 0 matches only at the start; the
    // rest of the proposed name is left open. An empty folder gives "./".
    EXPECT_EQ(m.files.asked()[0].start.rfind("./1200-", 0), 0u);
    EXPECT_EQ(m.files.asked()[0].filter, "BDB files (*.BDB)");
    EXPECT_EQ(m.password.asked, std::vector<uint32_t>{1200});
    EXPECT_EQ(m.progressShown, 1);
    EXPECT_EQ(m.Shown(), (Shown{{"Backup succeeded", plxprompt::Icon::Information}}));
    EXPECT_TRUE(std::filesystem::exists(m.dir.file("a.BDB")));

    Menus failing;
    failing.files.Script({failing.dir.file("b.BDB")});
    // Fails the one call that starts the backup and lets the others pass, so the error reported
    // can come from that step alone.
    failing.device.onCall = [](const std::string& call) {
        return call == "ReinitializeDevice 2" ? PELORIX_STATUS_TIMEOUT : PELORIX_STATUS_OK;
    };
    failing.Make().BackupDevice(1200, "/srv");
    EXPECT_EQ(failing.files.asked()[0].start.rfind("/srv/1200-", 0), 0u);
    EXPECT_EQ(failing.errors.operations,
              std::vector<std::string>{"ReinitializeDevice:REINIT_STARTBACKUP"});
    EXPECT_EQ(failing.Shown(), (Shown{{"Backup failed", plxprompt::Icon::Stop}}));
}

TEST(BackupMenus, ACancelledQuestionSendsNothing) {
    Menus noFile;
    // Two cancelled answers, one for the backup and one for the restore.
    noFile.files.Script({std::nullopt, std::nullopt});
    noFile.Make().BackupDevice(1200, "");
    noFile.Make().RestoreDevice(1200, "");
    EXPECT_TRUE(noFile.password.asked.empty());

    Menus noPassword;
    noPassword.password.answer.reset();
    // Both commands get a file name, so each goes on to the password question and is cancelled
    // there.
    noPassword.files.Script({noPassword.dir.file("a.BDB"), noPassword.dir.file("a.BDB")});
    noPassword.Make().BackupDevice(1200, "");
    noPassword.Make().RestoreDevice(1200, "");
    for (const Menus* m : {&noFile, &noPassword}) {
        EXPECT_TRUE(m->device.Calls().empty());
        EXPECT_EQ(m->progressShown, 0);
        EXPECT_TRUE(m->boxes.asked().empty());
    }
}

TEST(BackupMenus, RestoreOpensOnTheFolderAndTellsTheOutcome) {
    Menus m;
    m.device.configurationFiles = {3};
    m.device.files[3].octets = Hex("01 02");
    // One answer for each command below: the backup writes a.BDB, the first restore reads it back,
    // and none.BDB is never written, so the second restore fails.
    m.files.Script({m.dir.file("a.BDB"), m.dir.file("a.BDB"), m.dir.file("none.BDB")});
    m.Make().BackupDevice(1200, "");
    m.Make().RestoreDevice(1200, "/srv");
    m.Make().RestoreDevice(1200, "");
    // Entry 0 belongs to the backup; 1 and 2 are the restores, which open an existing file instead
    // of saving one.
    EXPECT_FALSE(m.files.asked()[1].save);
    EXPECT_EQ(m.files.asked()[1].start, "/srv/*.BDB");
    EXPECT_EQ(m.files.asked()[2].start, "./*.BDB");
    EXPECT_EQ(m.Shown(), (Shown{{"Backup succeeded", plxprompt::Icon::Information},
                                {"Restore succeeded", plxprompt::Icon::Information},
                                {"Restore failed", plxprompt::Icon::Stop}}));
}

TEST(BackupMenus, ContentsOfFileObjectsOnlyAndAFailedSaveLeavesNoFile) {
    Menus m;
    m.device.files[3].octets = Hex("01 02 03");
    const PELORIX_HDEVICE handle = m.device.GetDeviceHandle(1200);
    // A device object has no file contents, so both commands must end before the file chooser.
    m.Make().SaveContents(handle, PELORIX_OBJECT_ID{PLX_OBJ_DEVICE, 1200});
    m.Make().RestoreContents(handle, PELORIX_OBJECT_ID{PLX_OBJ_DEVICE, 1200});
    EXPECT_TRUE(m.files.asked().empty());

    const std::string saved = m.dir.file("1200.3.BFB");
    // The answers serve a good save, a failing save and a failing restore, in that order. The
    // restore reuses the first file, because it needs contents to send.
    m.files.Script({saved, m.dir.file("lost.BFB"), saved});
    m.Make().SaveContents(handle, kFile);
    // The proposed name joins the device instance and the file instance, here 1200 and 3.
    EXPECT_EQ(m.files.asked()[0].start, "1200.3.BFB");
    EXPECT_EQ(m.files.asked()[0].filter, "BFB files (*.BFB)");
    EXPECT_EQ(plxtest::slurp(saved), std::string("\x01\x02\x03"));
    EXPECT_TRUE(m.boxes.asked().empty());

    // Installed after the good save, since that save has to read the device to produce the file
    // the restore uses. Matching by prefix covers the calls whatever arguments follow the name.
    m.device.onCall = [](const std::string& call) {
        return call.rfind("ReadFile", 0) == 0 || call.rfind("WriteFile", 0) == 0
                   ? PELORIX_STATUS_TIMEOUT
                   : PELORIX_STATUS_OK;
    };
    m.Make().SaveContents(handle, kFile);
    // A failed read must not leave an empty or partial file that looks like a saved one.
    EXPECT_FALSE(std::filesystem::exists(m.dir.file("lost.BFB")));
    m.Make().RestoreContents(handle, kFile);
    EXPECT_EQ(m.errors.operations, (std::vector<std::string>{"ReadFile", "WriteFile()"}));
    EXPECT_EQ(m.Shown(), (Shown{{"File save failed", plxprompt::Icon::Stop},
                                {"File restore failed", plxprompt::Icon::Stop}}));
}

TEST(BackupMenus, TheDefaultErrorReportShowsOperationStatusAndReason) {
    plxprompt::ScriptedMessageBox boxes;
    CBoxServiceErrors errors(boxes);
    PELORIX_ERROR error{};
    error.FailureType = PELORIX_FAILURE_ERROR;
    errors.ReportError("ReadFile", PELORIX_STATUS_TIMEOUT, error);
    ASSERT_EQ(boxes.asked().size(), 1u);
    EXPECT_EQ(boxes.asked()[0].text.rfind("ReadFile: ", 0), 0u);
    // "ReadFile: " is ten characters long, so a longer text proves that something follows the
    // operation, without fixing the wording.
    EXPECT_GT(boxes.asked()[0].text.size(), 10u);
    EXPECT_EQ(boxes.asked()[0].icon, plxprompt::Icon::Stop);
}

TEST(BackupMenus, TheProgressSeamDrivesTheConsolesProgressDialog) {
    QWidget console;
    console.show();
    std::unique_ptr<IDmqProgress> progress = ShowPleaseWait(&console);
    progress->SetCaption("Starting backup procedure");
    progress->SetStatus("Reading file stream", 40);
    EXPECT_TRUE(progress->Pump());
    // The progress dialog is looked up as a child of the console window, which is passed in as its
    // parent.
    const QList<QDialog*> dialogs = console.findChildren<QDialog*>();
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs[0]->windowTitle(), QString("Starting backup procedure"));
    // The console takes no input while the progress is shown; destroying the progress object below
    // enables it again.
    EXPECT_FALSE(console.isEnabled());
    EXPECT_FALSE(progress->IsCancelled());
    // Rejecting is what closing the dialog does, and the seam reports it as a cancel.
    dialogs[0]->reject();
    EXPECT_TRUE(progress->IsCancelled());
    progress.reset();
    EXPECT_TRUE(console.isEnabled());
}

} // namespace
