// The common steps of the backup and restore procedures: progress, log,
// failure reports and the number reads and writes of file properties.
#include <thread>

#include "DeviceBackup.h"

CDeviceBackup::CDeviceBackup(IDmqProtocol& protocol, BackupUi ui, const std::atomic<bool>* stop)
    : protocol_(protocol), ui_(ui), stop_(stop) {}

bool CDeviceBackup::Stopped() const {
    return stop_ != nullptr && stop_->load();
}

void CDeviceBackup::Caption(const std::string& caption) {
    if (ui_.progress != nullptr)
        ui_.progress->SetCaption(caption);
}

void CDeviceBackup::Status(const std::string& text, uint64_t done, uint64_t total) {
    if (ui_.progress == nullptr)
        return;
    // In 64 bits: a file of more than 42 MB overflows done * 100 in 32.
    const uint64_t percent = total == 0 ? 0 : done * 100 / total;
    ui_.progress->SetStatus(text, static_cast<int>(percent > 100 ? 100 : percent));
}

void CDeviceBackup::Info(const std::string& text) {
    protocol_.LogInf(text.c_str());
}

void CDeviceBackup::Error(const std::string& text) {
    protocol_.LogErr(text.c_str());
}

void CDeviceBackup::Report(const char* operation, PELORIX_STATUS status,
                           const PELORIX_ERROR& error) {
    if (ui_.progress != nullptr && ui_.errors != nullptr)
        ui_.errors->ReportError(operation, status, error);
    else
        Error(ServiceFailureText(operation, status, error));
}

void CDeviceBackup::InputFailure(const char* text) {
    if (ui_.boxes != nullptr)
        ui_.boxes->Ask(text, "Restore", plxprompt::Buttons::Ok, plxprompt::Icon::Stop);
    else
        Error(text);
}

PELORIX_STATUS CDeviceBackup::ReadNumber(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object,
                                         PELORIX_PROPERTY_ID property, int32_t index,
                                         uint32_t& number, PELORIX_ERROR& error) {
    PELORIX_PROPERTY_CONTENTS value{};
    number = 0;
    if (!protocol_.InitContentsToBuf(&value, &number, sizeof number))
        return PELORIX_STATUS_INVALID_PARAMETER;
    return protocol_.ReadProperty(device, object, property, index, value, &error);
}

PELORIX_STATUS CDeviceBackup::WriteNumber(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object,
                                          PELORIX_PROPERTY_ID property, uint32_t number,
                                          PELORIX_ERROR& error) {
    PELORIX_PROPERTY_CONTENTS value{};
    if (!protocol_.InitContentsToBuf(&value, &number, sizeof number))
        return PELORIX_STATUS_INVALID_PARAMETER;
    value.Type = PELORIX_DT_UNSIGNED;
    value.ElementsNum = 1;
    return protocol_.WriteProperty(device, object, property, kDmqWholeProperty, kDmqNoPriority,
                                   value, &error);
}

void CDeviceBackup::WaitForDevice(uint32_t device, uint32_t busyStatus) {
    constexpr int kPolls = 100;
    constexpr int kStepsPerPoll = 10;
    const PELORIX_HDEVICE handle = protocol_.GetDeviceHandle(device);
    const PELORIX_OBJECT_ID self{PLX_OBJ_DEVICE, device};
    for (int poll = 0; poll < kPolls && !Stopped(); ++poll) {
        if (ui_.progress != nullptr) {
            ui_.progress->SetStatus("Waiting for device to be ready", poll);
            if (!ui_.progress->Pump() || ui_.progress->IsCancelled())
                return;
        }
        uint32_t status = 0;
        PELORIX_ERROR error{};
        if (ReadNumber(handle, self, PLX_PROP_SYSTEM_STATUS, kDmqWholeProperty, status, error) !=
                PELORIX_STATUS_OK ||
            status != busyStatus)
            return;
        for (int step = 0; step < kStepsPerPoll && !Stopped(); ++step) {
            std::this_thread::sleep_for(waitStep_);
            if (ui_.progress != nullptr && !ui_.progress->Pump())
                return;
        }
    }
}
