// Device backup and restore against the scripted device: the file images,
// the service sequence around them and the refusals of broken input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "DeviceBackup.h"
#include "backup_doubles.h"
#include "hex_bytes.h"
#include "plx_prompt_doubles.h"
#include "plx_testenv.h"
#include "scripted_protocol.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Lowest byte first, as the backup image stores its numbers: 1000 is 0x3E8 and becomes e8 03 00
// 00.
Bytes U32(uint32_t value) {
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
            static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Test pattern 3, 10, 17 and so on, modulo 256. It repeats after 256 octets, so a block stored at
// the wrong position shows up unless it is off by a multiple of 256.
Bytes Octets(size_t count) {
    Bytes out(count);
    for (size_t i = 0; i < count; ++i)
        out[i] = static_cast<uint8_t>(i * 7 + 3);
    return out;
}

Bytes ReadAll(const std::string& path) {
    const std::string text = plxtest::slurp(path);
    return Bytes(text.begin(), text.end());
}

void WriteAll(const std::string& path, const Bytes& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    // A fatal check leaves this function but not the test that called it; it also keeps fwrite
    // from getting a null file.
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

// The stream flag is left at its default here, whereas Records has to clear it.
ScriptedFile Stream(const Bytes& octets) {
    ScriptedFile file;
    file.octets = octets;
    return file;
}

ScriptedFile Records(std::vector<Bytes> records) {
    ScriptedFile file;
    file.stream = false;
    file.records = std::move(records);
    return file;
}

// The procedure under test with recording seams and short waits.
struct Backup {
    CScriptedProtocol device;
    RecordingProgress progress;
    RecordingErrors errors;
    plxprompt::ScriptedMessageBox boxes;
    plxtest::TempDir dir;

    // The procedure is given this object's device and, with dialogs, pointers to its recorders, so
    // the Backup must outlive it. Without dialogs the BackupUi stays as constructed.
    CDeviceBackup Procedure(bool withDialogs) {
        BackupUi ui;
        if (withDialogs)
            ui = BackupUi{&progress, &errors, &boxes};
        CDeviceBackup procedure(device, ui);
        procedure.SetWaitStep(std::chrono::milliseconds(1));
        return procedure;
    }
    // Backs up without dialogs, so these tests judge by the result, the calls and the log.
    bool Run(const std::string& name) {
        return Procedure(false).BackupDevice({1200, "", dir.file(name)});
    }
    // Restores with dialogs, so that message boxes and reported errors are recorded for the
    // checks.
    bool Restore(const std::string& name) {
        return Procedure(true).RestoreDevice(1200, "pw", dir.file(name));
    }
    std::vector<std::string> Boxes() const {
        std::vector<std::string> texts;
        for (const auto& asked : boxes.asked())
            texts.push_back(asked.text);
        return texts;
    }
};

// The octets of the two-file device below.
const Bytes kStream = Octets(1000);

TEST(DeviceBackup, NoConfigurationFilesGiveFourZeroBytesAndWaitForTheDevice) {
    Backup b;
    // The device reports backup in progress twice and then 0. The procedure asks for property 112,
    // the system status, until that state is over, which makes the three reads expected below.
    b.device.systemStatus = {PLX_DEVICE_STATUS_BACKUP_IN_PROGRESS,
                             PLX_DEVICE_STATUS_BACKUP_IN_PROGRESS, 0};
    ASSERT_TRUE(b.Run("empty.BDB"));
    // The image still starts with its file count, here zero, and nothing follows.
    EXPECT_EQ(ReadAll(b.dir.file("empty.BDB")), Hex("00 00 00 00"));
    EXPECT_EQ(b.device.Reinits(),
              (std::vector<uint32_t>{PLX_REINIT_STARTBACKUP, PLX_REINIT_ENDBACKUP}));
    EXPECT_EQ(b.device.CallsStartingWith("ReadProperty 8:1200 112").size(), 3u);
    EXPECT_TRUE(b.device.Logged("I Backup succeeded"));
}

TEST(DeviceBackup, AFileThatCannotBeCreatedStillEndsTheBackupMode) {
    Backup b;
    // The folder "missing" does not exist, so creating the file fails after the backup mode was
    // started. The end request must follow all the same, or the device would be left in that mode.
    EXPECT_FALSE(b.Procedure(false).BackupDevice({1200, "", b.dir.file("missing/x.BDB")}));
    EXPECT_EQ(b.device.Reinits(),
              (std::vector<uint32_t>{PLX_REINIT_STARTBACKUP, PLX_REINIT_ENDBACKUP}));
    EXPECT_TRUE(b.device.Logged("E Backup failed"));
}

TEST(DeviceBackup, AFailedStartBackupSendsNothingMore) {
    Backup b;
    // The hook sees each call as text and its return value becomes the status of that call. Here
    // the start request times out and any other call would succeed.
    b.device.onCall = [](const std::string& call) {
        return call == "ReinitializeDevice 2" ? PELORIX_STATUS_TIMEOUT : PELORIX_STATUS_OK;
    };
    EXPECT_FALSE(b.Run("x.BDB"));
    // Comparing the full call list shows that no end request follows a start that failed.
    EXPECT_EQ(b.device.Calls(), std::vector<std::string>{"ReinitializeDevice 2"});
    EXPECT_TRUE(b.device.Logged("E Backup failed"));
}

TEST(DeviceBackup, StreamAndRecordFilesMakeTheExactImageInTransferSizedReads) {
    Backup b;
    // 480 gives reads of 459 octets, 21 fewer than the APDU length. The 1000 octets therefore take
    // three reads, at 0, 459 and 918, and the last one still asks for 459 though 82 remain.
    b.device.maxApdu = 480;
    b.device.configurationFiles = {1, 2};
    b.device.files[1] = Stream(kStream);
    b.device.files[2] = Records({Hex("61 62"), Hex("63 64 65")});
    ASSERT_TRUE(b.Run("two.BDB"));

    // The image is the file count, then for each file its object type, instance, access method (1
    // stream, 0 records) and size or record count, then the data. Each record has its length in
    // front. That makes 4 + 16 + 1000 + 16 + 6 + 7 = 1049 bytes.
    const Bytes image =
        Join({U32(2), U32(PLX_OBJ_FILE), U32(1), U32(1), U32(1000), kStream, U32(PLX_OBJ_FILE),
              U32(2), U32(0), U32(2), U32(2), Hex("61 62"), U32(3), Hex("63 64 65")});
    EXPECT_EQ(ReadAll(b.dir.file("two.BDB")), image);
    EXPECT_EQ(
        b.device.CallsStartingWith("ReadFile 10:1"),
        (std::vector<std::string>{"ReadFile 10:1 stream 0 459", "ReadFile 10:1 stream 459 459",
                                  "ReadFile 10:1 stream 918 459"}));
    for (const char* line :
         {"I Backup of device 1200", "I Calling STARTBACKUP", "I 2 files to backup",
          "I Access method is STREAM", "I File size is 1000", "I Reading 459 bytes at position 0",
          "I Access method is RECORD", "I Record count is 2", "I Readind record 0",
          "I Calling ENDBACKUP", "I Backup succeeded"})
        EXPECT_TRUE(b.device.Logged(line)) << line;
}

TEST(DeviceBackup, AStreamEndingEarlyStoresTheSizeItStoredAndRestoresWhatFollows) {
    Backup b;
    b.device.configurationFiles = {1, 2};
    b.device.files[1] = Stream(kStream);
    // The device announces 1000 octets but delivers 700.
    b.device.files[1].endAfter = 700;
    b.device.files[2] = Records({Hex("61 62"), Hex("63 64 65")});
    ASSERT_TRUE(b.Run("short.BDB"));
    const Bytes image = ReadAll(b.dir.file("short.BDB"));
    // Keeps the iterators below inside the image: 20 bytes of header and 700 of data.
    ASSERT_GE(image.size(), 20u + 700u);
    // The size sits at offset 16, after the file count, type, instance and method of four bytes
    // each. It must say 700: with 1000, a restore would take the start of the second file for
    // stream data.
    EXPECT_EQ(Bytes(image.begin() + 16, image.begin() + 20), U32(700));
    EXPECT_EQ(Bytes(image.begin() + 20, image.begin() + 720),
              Bytes(kStream.begin(), kStream.begin() + 700));

    // With the device emptied, whatever the checks find afterwards can only have come from the
    // image.
    b.device.files.clear();
    ASSERT_TRUE(b.Restore("short.BDB"));
    EXPECT_EQ(b.device.files[1].octets, Bytes(kStream.begin(), kStream.begin() + 700));
    EXPECT_EQ(b.device.files[2].records, (std::vector<Bytes>{Hex("61 62"), Hex("63 64 65")}));
    // A stream that ends early does not make the backup fail.
    EXPECT_TRUE(b.device.Logged("I Backup succeeded"));
}

TEST(DeviceBackup, AStopBetweenFilesStillSendsEndBackup) {
    Backup b;
    std::atomic<bool> stop{false};
    b.device.configurationFiles = {1, 2};
    b.device.files[1] = Stream(Octets(10));
    b.device.files[2] = Stream(Octets(10));
    // The stop is raised while the first file is being read, and the read itself succeeds, so it
    // is the flag and not an error that ends the backup before the second file.
    b.device.onCall = [&stop](const std::string& call) {
        if (call.rfind("ReadFile 10:1", 0) == 0)
            stop = true;
        return PELORIX_STATUS_OK;
    };
    // Built directly because Procedure() passes no stop flag. The flag is declared earlier and so
    // outlives the procedure that points to it.
    CDeviceBackup procedure(b.device, BackupUi{}, &stop);
    EXPECT_FALSE(procedure.BackupDevice({1200, "", b.dir.file("stop.BDB")}));
    EXPECT_TRUE(b.device.CallsStartingWith("ReadFile 10:2").empty());
    EXPECT_EQ(b.device.Reinits().back(), PLX_REINIT_ENDBACKUP);
}

TEST(DeviceRestore, AFailingSecondFileAbortsTheRestore) {
    Backup b;
    const Bytes image = Join({U32(2), U32(PLX_OBJ_FILE), U32(1), U32(1), U32(3), Hex("01 02 03"),
                              U32(PLX_OBJ_FILE), U32(2), U32(1), U32(2), Hex("04 05")});
    WriteAll(b.dir.file("r.BDB"), image);
    b.device.onCall = [](const std::string& call) {
        // rfind with position 0 tests for a prefix, so a write to the second file times out at any
        // position while the first file goes through.
        return call.rfind("WriteFile 10:2", 0) == 0 ? PELORIX_STATUS_TIMEOUT : PELORIX_STATUS_OK;
    };
    EXPECT_FALSE(b.Restore("r.BDB"));
    // One failed file ends the restore with the abort request in place of the normal end.
    EXPECT_EQ(b.device.Reinits(),
              (std::vector<uint32_t>{PLX_REINIT_STARTRESTORE, PLX_REINIT_ABORTRESTORE}));
    EXPECT_EQ(b.errors.operations, std::vector<std::string>{"WriteFile()"});
}

TEST(DeviceRestore, AMissingFileIsCreatedAndAStreamTruncatedBeforeItIsWritten) {
    Backup b;
    // File 4 is not on the scripted device, so the restore has to create it before writing to it.
    WriteAll(b.dir.file("r.BDB"),
             Join({U32(1), U32(PLX_OBJ_FILE), U32(4), U32(1), U32(3), Hex("01 02 03")}));
    ASSERT_TRUE(b.Restore("r.BDB"));
    const std::vector<std::string> calls = b.device.Calls();
    const auto created = std::find(calls.begin(), calls.end(), "CreateObject 10:4 1 1");
    // Property 42 is the BACnet file size; writing 0 empties the stream, so no old octets can
    // remain behind shorter new contents.
    const auto truncated = std::find(calls.begin(), calls.end(), "WriteProperty 10:4 42=0");
    const auto written = std::find(calls.begin(), calls.end(), "WriteFile 10:4 stream 0 3");
    ASSERT_NE(created, calls.end());
    ASSERT_NE(written, calls.end());
    // Positions in the call list stand for the order in time. No separate check for the truncating
    // call is needed: if it were missing, its iterator would be the end and the next comparison
    // would fail.
    EXPECT_LT(created, truncated);
    EXPECT_LT(truncated, written);
    EXPECT_EQ(b.device.files[4].octets, Hex("01 02 03"));
    EXPECT_EQ(b.device.Reinits().back(), PLX_REINIT_ENDRESTORE);
}

TEST(DeviceRestore, BrokenInputIsRefusedWithItsBoxAndAborts) {
    // Header of a record file up to its access method, shared by the cases that break off or go
    // wrong after it.
    const Bytes record = Join({U32(PLX_OBJ_FILE), U32(2), U32(0)});
    // Each image breaks at a different field, and the box must name that field. "huge record"
    // claims 100000 bytes where two follow, "data short" claims four where three follow, and "not
    // a file" carries another object type and is reported as a bad file id.
    const struct {
        const char* name;
        Bytes image;
        const char* box;
    } cases[] = {
        {"huge record", Join({U32(1), record, U32(1), U32(100000), Hex("01 02")}),
         "Failed to read RecordData"},
        {"data short", Join({U32(1), U32(PLX_OBJ_FILE), U32(1), U32(1), U32(4), Hex("01 02 03")}),
         "Failed to read data"},
        {"no method", Join({U32(1), U32(PLX_OBJ_FILE), U32(1)}), "Failed to read AccessMethod"},
        {"no size", Join({U32(1), U32(PLX_OBJ_FILE), U32(1), U32(1)}), "Failed to read FileSize"},
        {"no count", Join({U32(1), record}), "Failed to read RecordCount"},
        {"no length", Join({U32(1), record, U32(1)}), "Failed to read RecordSize"},
        {"no file id", Join({U32(1), U32(PLX_OBJ_FILE)}), "Failed to read FileId"},
        {"not a file", Join({U32(1), U32(PLX_OBJ_DEVICE), U32(2), U32(0), U32(0)}),
         "Failed to read FileId"},
        {"no count of files", Hex("01 00"), "Failed to read FileCount"},
    };
    for (const auto& c : cases) {
        // A fresh fixture for each case keeps boxes and calls of one image out of the checks of
        // the next.
        Backup b;
        // Both files the images refer to already exist, so no case has a reason to create one.
        b.device.files[1] = Stream({});
        b.device.files[2] = Records({});
        WriteAll(b.dir.file("r.BDB"), c.image);
        EXPECT_FALSE(b.Restore("r.BDB")) << c.name;
        EXPECT_EQ(b.Boxes(), std::vector<std::string>{c.box}) << c.name;
        EXPECT_EQ(b.device.Reinits().back(), PLX_REINIT_ABORTRESTORE) << c.name;
        // Broken data must be noticed before it is sent: in "data short" the three octets present
        // are not written either.
        EXPECT_TRUE(b.device.CallsStartingWith("WriteFile").empty()) << c.name;
        EXPECT_TRUE(b.device.CallsStartingWith("CreateObject").empty()) << c.name;
    }
}

TEST(DeviceRestore, ARecordFileWithoutRecordsRestoresEmpty) {
    Backup b;
    // The old record has to disappear even though the image brings none to replace it.
    b.device.files[2] = Records({Hex("01")});
    WriteAll(b.dir.file("r.BDB"), Join({U32(1), U32(PLX_OBJ_FILE), U32(2), U32(0), U32(0)}));
    ASSERT_TRUE(b.Restore("r.BDB"));
    EXPECT_TRUE(b.device.files[2].records.empty());
    // Property 141 is the BACnet record count. Setting it to 0 empties the file, and with no
    // records to send there is no write.
    EXPECT_EQ(b.device.CallsStartingWith("WriteProperty 10:2 141=0").size(), 1u);
    EXPECT_TRUE(b.device.CallsStartingWith("WriteFile").empty());
}

// With the last argument true, the file leaves out the object type, instance and access method of
// a backup image. A stream is stored as bare octets without a size, records as their count and
// then a length before each one.
TEST(SingleFile, ContentsFilesHoldOnlyTheOctetsOrTheCountAndTheRecords) {
    Backup b;
    b.device.files[3] = Stream(Octets(600));
    b.device.files[5] = Records({Hex("61 62"), Hex("63")});
    const PELORIX_HDEVICE handle = b.device.GetDeviceHandle(1200);
    const PELORIX_OBJECT_ID stream{PLX_OBJ_FILE, 3};
    const PELORIX_OBJECT_ID records{PLX_OBJ_FILE, 5};
    const std::string streamPath = b.dir.file(DefaultContentsName(1200, 3));
    const std::string recordPath = b.dir.file(DefaultContentsName(1200, 5));
    EXPECT_EQ(DefaultContentsName(1200, 3), "1200.3.BFB");
    {
        // Both output files go out of scope before their paths are read back below.
        CBackupFile out;
        ASSERT_TRUE(out.Create(streamPath));
        ASSERT_TRUE(b.Procedure(true).SaveFileObject(handle, stream, out, true));
        CBackupFile more;
        ASSERT_TRUE(more.Create(recordPath));
        ASSERT_TRUE(b.Procedure(true).SaveFileObject(handle, records, more, true));
    }
    EXPECT_EQ(ReadAll(streamPath), Octets(600));
    EXPECT_EQ(ReadAll(recordPath), Join({U32(2), U32(2), Hex("61 62"), U32(1), Hex("63")}));

    // The device now holds different contents, 18 octets and three records, so the restore must
    // replace the data and also cut the record file back to two.
    b.device.files[3] = Stream(Hex("ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff"));
    b.device.files[5] = Records({Hex("ff"), Hex("ff"), Hex("ff")});
    CBackupFile in;
    ASSERT_TRUE(in.Open(streamPath));
    ASSERT_TRUE(b.Procedure(true).RestoreFileObject(handle, stream, in, true));
    // The same object is opened again on the second path once the stream has been restored.
    ASSERT_TRUE(in.Open(recordPath));
    ASSERT_TRUE(b.Procedure(true).RestoreFileObject(handle, records, in, true));
    EXPECT_EQ(b.device.files[3].octets, Octets(600));
    EXPECT_EQ(b.device.files[5].records, (std::vector<Bytes>{Hex("61 62"), Hex("63")}));
}

TEST(BackupFiles, TransferSizeHoldsEachOperandWithinApduBounds) {
    // Both lengths are held between 50 and 1476, and the smaller one less 21 is the transfer size:
    // 480 gives 459, 206 gives 185, and 10 is raised to 50 and gives 29. An own length of -1
    // becomes the largest unsigned value in the cast, so it is cut to 1476.
    const struct {
        uint32_t device;
        int32_t own;
        uint32_t size;
    } cases[] = {{480, 1476, 459},  {10, 0, 29},      {1476, -1, 1455},
                 {50000, -1, 1455}, {1476, 206, 185}, {0, 1476, 29}};
    for (const auto& c : cases)
        EXPECT_EQ(TransferSize(c.device, static_cast<uint32_t>(c.own)), c.size)
            << c.device << " " << c.own;

    CScriptedProtocol device;
    // With the device's length unreadable and the own one at -1, the upper bound applies: 1476 -
    // 21 = 1455.
    device.maxApduReadable = false;
    device.apduMaxLength = -1;
    EXPECT_EQ(TransferSize(device, device.GetDeviceHandle(1200)), 1455u);
    device.maxApduReadable = true;
    device.maxApdu = 10;
    device.apduMaxLength = 0;
    EXPECT_EQ(TransferSize(device, device.GetDeviceHandle(1200)), 29u);
}

TEST(BackupFiles, DefaultNamesUseSlashesAndTheCurrentFolderWhenEmpty) {
    // The expected names hold a time of day, so the zone must be fixed for them to match on any
    // machine. tzset makes the change take effect, and it stays in force for later tests in the
    // same process.
    setenv("TZ", "UTC", 1);
    tzset();
    const std::time_t when = 1797555723; // 2026-12-18 01:02:03 UTC
    // An empty folder becomes "." so that the name is still a path with a slash. Date and time are
    // padded to a fixed width, giving 010203 for 01:02:03.
    EXPECT_EQ(DefaultBackupName("", 1200, when), "./1200-20261218-010203.BDB");
    EXPECT_EQ(DefaultBackupName("/srv/b", 7, when), "/srv/b/7-20261218-010203.BDB");
    EXPECT_EQ(DefaultRestoreName(""), "./*.BDB");
    EXPECT_EQ(BackupFileFilter("BFB"), "BFB files (*.BFB)");
}

} // namespace
