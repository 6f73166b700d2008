// "Select an object": a device and one of its objects from the driver's
// object tree, for the alarm rules page.
#pragma once

#include <QDialog>
#include <cstdint>
#include <memory>

#include "ObjectBrowserClient.h"

class QComboBox;

class PLX_EXPORT CSelectObjectDlg : public QDialog {
public:
    static constexpr int kTemplate = 20056;
    static constexpr uint32_t kNone = 0xFFFFFFFF;

    CSelectObjectDlg(std::shared_ptr<IBrowserClient> client, QWidget* parent = nullptr);

    // An object entry's data: instance << 10 | type.
    static uint32_t EntryData(const PELORIX_OBJECT_ID& object);

    QComboBox* Devices() const { return m_devices; }
    QComboBox* Objects() const { return m_objects; }
    // Accepted only with a device and an object chosen.
    void accept() override;

    // Presets before the dialog is shown, results after OK.
    uint32_t m_deviceInstance = kNone;
    uint32_t m_objectType = kNone;
    uint32_t m_objectInstance = kNone;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FillDevices();
    void FillObjects();

    std::shared_ptr<IBrowserClient> m_client;
    bool m_filled = false;
    QComboBox* m_devices;
    QComboBox* m_objects;
};
