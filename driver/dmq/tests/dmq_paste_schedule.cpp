// Pastes a weekly schedule in a process of its own: takes the value out of
// the clipboard block in the file named by the first argument and writes it
// to the weekly-schedule of schedule 1 of the device whose instance and
// B/IP address (four address bytes and the port) follow, through the
// client layer started from the INT file of the working directory.
// Exit codes: 2 a refused block, 3 no client layer, 4 a failed write.
#include <cstdlib>

#include "BacGeneral.h"
#include "block_file.h"

namespace {
constexpr PELORIX_OBJECT_ID kSchedule{17, 1};
constexpr PELORIX_PROPERTY_ID kWeeklySchedule = 123;
constexpr int kNoPriority = -1;
constexpr int kArguments = 8;
constexpr unsigned kBipLength = 6;
} // namespace

int main(int argc, char** argv) {
    if (argc != kArguments)
        return 1;
    CPropertyContents value;
    const BlockFile read = ReadBlockFile(argv[1], value);
    if (read != BlockFile::Read)
        return read == BlockFile::Refused ? 2 : 1;

    PELORIX_ADDRESS address{};
    for (unsigned i = 0; i < 4; ++i)
        address.MAC[i] = static_cast<BYTE>(std::strtoul(argv[3 + i], nullptr, 10));
    const unsigned long port = std::strtoul(argv[7], nullptr, 10);
    address.MAC[4] = static_cast<BYTE>(port >> 8);
    address.MAC[5] = static_cast<BYTE>(port);
    address.MACLength = kBipLength;

    CBacGeneral* client = CBacGeneral::GetInstance();
    if (client->InitClient() != PELORIX_STATUS_OK)
        return 3;
    const auto instance = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10));
    PELORIX_HDEVICE device = client->CreateDeviceImage(&address, instance);
    PELORIX_ERROR error{};
    const PELORIX_STATUS status =
        client->WriteProperty(device, kSchedule, kWeeklySchedule, -1, kNoPriority, value, &error);
    client->CloseInstance();
    delete client;
    return status == PELORIX_STATUS_OK ? 0 : 4;
}
