// The weekly schedule of a device of the server library copied in this
// process and pasted by another, which has only the clipboard block: the
// device ends with the schedule it had when it was copied.
#include "block_file.h"
#include "client_network.h"
#include "weekly_schedule.h"

namespace {

using brxtest::ClientNetwork;

constexpr uint32_t kScheduleDevice = 1101;
constexpr PELORIX_OBJECT_ID kSchedule{17, 1};
constexpr PELORIX_PROPERTY_ID kWeeklySchedule = 123;
constexpr int kNoPriority = -1;
constexpr int kWholeArray = -1;
constexpr WORD kDays = 7;
constexpr DWORD kReadRoom = 12288;

class ScheduleClipboard : public ClientNetwork {
protected:
    void start() {
        ASSERT_TRUE(device_side_.start()) << device_side_.log();
        device_ =
            device_side_.run({brxtest::program("dmq_schedule_device")}, "Schedule device: serves");
        ASSERT_NE(device_, nullptr) << device_side_.log();
        start_client("WHOISTIMEOUT 1\n");
        if (HasFatalFailure())
            return;
        const PELORIX_ADDRESS address = brxtest::bip(brxtest::kDeviceSideIp);
        device_handle_ = client_->CreateDeviceImage(&address, kScheduleDevice);
        ASSERT_NE(device_handle_, nullptr);
    }

    // The device's weekly schedule, as a value of its own.
    void read(CPropertyContents& week) {
        std::vector<std::byte> room(kReadRoom);
        PELORIX_PROPERTY_CONTENTS raw{PELORIX_DT_RAW_BUFFER, room.data(), kReadRoom, 0};
        PELORIX_ERROR error{};
        ASSERT_EQ(client_->ReadProperty(device_handle_, kSchedule, kWeeklySchedule, kWholeArray,
                                        raw, &error),
                  PELORIX_STATUS_OK)
            << client_->GetBacLastErrorString();
        week.CopyFrom(raw);
    }

    PELORIX_HDEVICE device_handle_ = nullptr;
};

TEST_F(ScheduleClipboard, PastedInAnotherProcessWritesTheCopiedSchedule) {
    IN_OWN_NETWORK();
    start();
    if (HasFatalFailure())
        return;
    CPropertyContents copied;
    read(copied);
    if (HasFatalFailure())
        return;
    ASSERT_EQ(copied.Type, PELORIX_DT_DAILY_SCHEDULE);
    ASSERT_EQ(copied.ElementsNum, kDays);
    const std::string expected = WeekText(copied);
    ASSERT_NE(expected.find("5 2 13:0"), std::string::npos) << expected;

    const std::string block = dir_.file("block");
    ASSERT_TRUE(WriteBlockFile(block, copied));

    // The device's schedule is emptied, so only the paste can bring it back.
    PELORIX_DAILY_SCHEDULE empty[kDays]{};
    CPropertyContents cleared;
    cleared.Type = PELORIX_DT_DAILY_SCHEDULE;
    cleared.ElementsNum = kDays;
    cleared.Assign(sizeof empty, empty);
    PELORIX_ERROR error{};
    ASSERT_EQ(client_->WriteProperty(device_handle_, kSchedule, kWeeklySchedule, kWholeArray,
                                     kNoPriority, cleared, &error),
              PELORIX_STATUS_OK);
    CPropertyContents now;
    read(now);
    EXPECT_EQ(WeekText(now), "");

    // The pasting process has its own client layer, with its own INT file.
    const std::string home = dir_.file("paster");
    std::filesystem::create_directory(home);
    std::ofstream(home + "/XDIBCN01.INT") << "WHOISTIMEOUT 1\nPROCESSID 0\n";
    const uint8_t* ip = brxtest::kDeviceSideIp;
    const std::string command = "cd " + home + " && " + brxtest::program("dmq_paste_schedule") +
                                " " + block + " " + std::to_string(kScheduleDevice) + " " +
                                std::to_string(ip[0]) + " " + std::to_string(ip[1]) + " " +
                                std::to_string(ip[2]) + " " + std::to_string(ip[3]) + " " +
                                std::to_string(brxtest::kBipUdp) + "; echo exit=$?";
    EXPECT_NE(plxtest::command_output(command).find("exit=0"), std::string::npos)
        << device_side_.log();

    CPropertyContents pasted;
    read(pasted);
    EXPECT_EQ(WeekText(pasted), expected);
}

} // namespace
