// Device backup and restore through the real client layer and the pelorix
// service, against a device of the server library whose hooks serve its
// configuration files, in a network namespace of the test's own.
#include "DeviceBackup.h"
#include "client_network.h"

namespace {

using brxtest::ClientNetwork;
using Bytes = std::string;

Bytes U32(uint32_t value) {
    return {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
            static_cast<char>(value >> 24)};
}

Bytes FileHead(uint32_t instance, uint32_t method) {
    return U32(PLX_OBJ_FILE) + U32(instance) + U32(method);
}

// The device's seeded files: stream 1 of 1000 octets, records "ab", "cde".
Bytes SeededFiles() {
    Bytes stream;
    for (int i = 0; i < 1000; ++i)
        stream += static_cast<char>(i * 7 + 3);
    return FileHead(1, kStreamAccessMethod) + U32(1000) + stream +
           FileHead(2, kRecordAccessMethod) + U32(2) + U32(2) + "ab" + U32(3) + "cde";
}

void Write(const std::string& path, const Bytes& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

class BackupNetwork : public ClientNetwork {};

TEST_F(BackupNetwork, BackupAndRestoreThroughTheClientLayerAndTheService) {
    IN_OWN_NETWORK();
    start_discovered("WHOISTIMEOUT 1\n", 0, "dmq_backup_device");
    if (HasFatalFailure())
        return;
    CBacGeneralProtocol protocol(*client_);
    CDeviceBackup procedure(protocol, BackupUi{});
    plxtest::TempDir dir;

    const std::string first = dir.file("first.BDB");
    ASSERT_TRUE(procedure.BackupDevice({brxtest::kDeviceInstance, "", first}))
        << driver_log() << device_side_.log();
    EXPECT_EQ(plxtest::slurp(first), U32(2) + SeededFiles());

    // A restore that shortens file 1, rewrites file 2 and creates file 3.
    const Bytes restored = U32(3) + FileHead(1, kStreamAccessMethod) + U32(5) + "hello" +
                           FileHead(2, kRecordAccessMethod) + U32(1) + U32(1) + "z" +
                           FileHead(3, kStreamAccessMethod) + U32(3) + "xyz";
    Write(dir.file("restore.BDB"), restored);
    ASSERT_TRUE(procedure.RestoreDevice(brxtest::kDeviceInstance, "", dir.file("restore.BDB")))
        << driver_log() << device_side_.log();
    const std::string device_log = device_side_.log();
    for (const char* line :
         {"Device: reinitialize 2", "Device: reinitialize 3", "Device: reinitialize 4",
          "Device: reinitialize 5", "Device: write 10:1 property 42 = 0",
          "Device: write 10:2 property 141 = 0", "Device: created 10:3 access method 1"})
        EXPECT_NE(device_log.find(line), std::string::npos) << line << device_log;

    const std::string second = dir.file("second.BDB");
    ASSERT_TRUE(procedure.BackupDevice({brxtest::kDeviceInstance, "", second})) << driver_log();
    EXPECT_EQ(plxtest::slurp(second), restored);
    EXPECT_NE(driver_log().find("Backup of device 1001"), std::string::npos) << driver_log();
}

} // namespace
