/*
 * Fills two linked combo boxes from the client's lists, devices first and then the objects of the
 * chosen device, and turns the choice back into numbers. The first show fills both boxes and
 * applies the presets in the public members; from then on a device change refills the object box.
 * Each real row carries its number as item data and the placeholder rows carry none, which is how
 * accept() tells a choice from no choice. The public members change only on acceptance, so a
 * cancelled dialog leaves the presets in place.
 */
#include "SelectObjectDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

#include "BrowserIds.h"
#include "ControlName.h"

namespace {

constexpr uint32_t kTypeBits = 10;
constexpr uint32_t kTypeMask = (1u << kTypeBits) - 1;
constexpr int kListWidth = 280;

} // namespace

CSelectObjectDlg::CSelectObjectDlg(std::shared_ptr<IBrowserClient> client, QWidget* parent)
    : QDialog(parent), m_client(std::move(client)) {
    setWindowTitle("Select an object");
    m_devices = new QComboBox;
    m_devices->setObjectName(ControlName(dmqctl::select_object::kDevices));
    m_devices->setMinimumWidth(kListWidth);
    m_objects = new QComboBox;
    m_objects->setObjectName(ControlName(dmqctl::select_object::kObjects));
    m_objects->setMinimumWidth(kListWidth);
    auto* deviceLabel = new QLabel("&Device");
    deviceLabel->setBuddy(m_devices);
    auto* objectLabel = new QLabel("&Object");
    objectLabel->setBuddy(m_objects);
    auto* grid = new QGridLayout;
    grid->addWidget(deviceLabel, 0, 0);
    grid->addWidget(m_devices, 0, 1);
    grid->addWidget(objectLabel, 1, 0);
    grid->addWidget(m_objects, 1, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &CSelectObjectDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    // While the first fill runs, m_filled is still false, so the index changes made by
    // FillDevices() do not query the objects once per change.
    connect(m_devices, &QComboBox::currentIndexChanged, this, [this] {
        if (m_filled)
            FillObjects();
    });
}

// Ten bits for the type leave 22 for the instance in the 32-bit value. Type 8, instance 5 gives 5
// * 1024 + 8 = 5128; accept() gets back 5128 & 1023 = 8 and 5128 >> 10 = 5.
uint32_t CSelectObjectDlg::EntryData(const PELORIX_OBJECT_ID& object) {
    return object.InstNum << kTypeBits | (object.Type & kTypeMask);
}

void CSelectObjectDlg::showEvent(QShowEvent* event) {
    if (!m_filled) {
        FillDevices();
        FillObjects();
        m_filled = true;
    }
    QDialog::showEvent(event);
}

void CSelectObjectDlg::FillDevices() {
    m_devices->clear();
    m_devices->addItem("<no device>");
    std::vector<uint32_t> devices;
    m_client->GetDevLst(devices);
    for (uint32_t device : devices) {
        std::string name;
        if (!m_client->GetDevName(device, name))
            name.clear();
        char text[64];
        std::snprintf(text, sizeof text, "%u - ", device);
        m_devices->addItem(QString(text) + QString::fromStdString(name), device);
        // Without a match the box stays on "<no device>", which became current as the first row
        // added.
        if (device == m_deviceInstance)
            m_devices->setCurrentIndex(m_devices->count() - 1);
    }
}

void CSelectObjectDlg::FillObjects() {
    m_objects->clear();
    struct Entry {
        QString text;
        QVariant data;
    };
    std::vector<Entry> entries{{"<no object>", QVariant()}};
    const QVariant device = m_devices->currentData();
    if (device.isValid()) {
        std::vector<PELORIX_OBJECT_ID> objects;
        m_client->GetObjLst(device.toUInt(), objects);
        for (const PELORIX_OBJECT_ID& object : objects) {
            std::string name;
            m_client->GetObjName(device.toUInt(), object, name);
            entries.push_back({QString::fromStdString(name), EntryData(object)});
        }
    }
    // Sorted by text, as the list always keeps its entries.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.text.compare(b.text, Qt::CaseInsensitive) < 0;
    });
    // Both parts must be preset: kNone does not fit the packed form and would be cut down to a
    // value that looks like an ordinary entry.
    const bool preset = m_objectType != kNone && m_objectInstance != kNone;
    const uint32_t wanted = EntryData({m_objectType, m_objectInstance});
    int selected = -1;
    for (const Entry& entry : entries) {
        m_objects->addItem(entry.text, entry.data);
        const int at = m_objects->count() - 1;
        // Sorting can put names before "<no object>", so its row has to be searched for. The test
        // on selected keeps it from replacing a preset found earlier: with the preset in row 0 and
        // the placeholder in row 1, row 0 stays selected.
        if (!entry.data.isValid() && selected < 0)
            selected = at;
        if (preset && entry.data.isValid() && entry.data.toUInt() == wanted)
            selected = at;
    }
    m_objects->setCurrentIndex(selected);
}

void CSelectObjectDlg::accept() {
    const QVariant device = m_devices->currentData();
    const QVariant object = m_objects->currentData();
    if (!device.isValid() || !object.isValid())
        return;
    m_deviceInstance = device.toUInt();
    m_objectType = object.toUInt() & kTypeMask;
    m_objectInstance = object.toUInt() >> kTypeBits;
    QDialog::accept();
}
