// The console's other alarms page worked as a user works it (typing into its
// edits, clicking its rows and buttons) over the host runtime, in which the
// plug-in's alarm routing raises the alerts the page's ranges decide.
#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AlarmDialogIds.h"
#include "AlarmPages.h"
#include "AllPropPages.h"
#include "BacGeneral.h"
#include "ControlName.h"
#include "alarm_host_fixture.h"
#include "alarm_record.h"
#include "alarm_routing.h"
#include "alarm_start.h"
#include "brx_sim.h"
#include "driver_state.h"

class OtherAlarmsFixture : public AlarmHostFixture {
protected:
    void SetUp() override {
        AlarmHostFixture::SetUp();
        xdi::State().hostClient = client_;
        xdi::State().alarmStart = xdi::ChooseAlarmStart();
        allPropPages.otherAlarms = OtherAlarmSettings{};
        page_ = std::make_unique<COtherAlarmsPage>(Services());
        page_->resize(520, 320);
        page_->show();
    }
    void TearDown() override {
        page_.reset();
        allPropPages.otherAlarms = OtherAlarmSettings{};
        xdi::State().hostClient = BRX_NO_CLIENT;
        AlarmHostFixture::TearDown();
    }

    COtherAlarmsPage& Page() { return *page_; }
    QTreeWidget& List() { return *page_->List(); }

    static void Type(QLineEdit* edit, const std::string& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, QString::fromStdString(text));
    }
    static QPushButton* ButtonOf(QWidget& parent, const char* label) {
        for (QPushButton* button : parent.findChildren<QPushButton*>())
            if (button->text() == QLatin1String(label))
                return button;
        ADD_FAILURE() << "no button " << label;
        return nullptr;
    }
    static void Click(QWidget& parent, const char* label) {
        if (QPushButton* button = ButtonOf(parent, label))
            QTest::mouseClick(button, Qt::LeftButton);
    }
    void Click(const char* label) { Click(Page(), label); }

    void AddRange(uint32_t from, uint32_t to, const std::string& mask = "*") {
        Type(Page().FromEdit(), std::to_string(from));
        Type(Page().ToEdit(), std::to_string(to));
        Type(Page().MaskEdit(), mask);
        Click("&Add");
    }
    // Clicks the row whose first two columns read from and to.
    void ClickRow(uint32_t from, uint32_t to) {
        for (int i = 0; i < List().topLevelItemCount(); ++i) {
            QTreeWidgetItem* row = List().topLevelItem(i);
            if (row->text(0) == QString::number(from) && row->text(1) == QString::number(to)) {
                List().scrollToItem(row);
                QTest::mouseClick(List().viewport(), Qt::LeftButton, {},
                                  List().visualItemRect(row).center());
                return;
            }
        }
        ADD_FAILURE() << "no row " << from << "-" << to;
    }
    // "&Edit" on the selected row; the alarm definition dialog gets the
    // family typed in and is closed with "OK".
    void EditFamily(const std::string& family) {
        steps_.push_back([family](QDialog& dialog) {
            Type(dialog.findChild<QLineEdit*>(ControlName(dmqctl::edit_alarm::kFamily)), family);
            Click(dialog, "OK");
            return dialog.result();
        });
        Click("&Edit");
    }

    std::vector<BRX_SIM_ALERT> Alerts() const {
        std::vector<BRX_SIM_ALERT> list(BrxSimListAlerts(nullptr, 0) + 1);
        list.resize(BrxSimListAlerts(list.data(), static_cast<uint32_t>(list.size())));
        return list;
    }
    // The alert an event of the priority raises for an object of the name
    // that has no rule, as the plug-in's message thread stores it.
    std::optional<BRX_SIM_ALERT> Route(uint32_t priority, const char* name = "AI3") {
        const size_t before = Alerts().size();
        xdi::StoreAlarm(
            *CBacGeneral::GetInstance(),
            alarmtest::Alarm(12, PLX_OBJ_ANALOG_INPUT, 3, alarmtest::kStart, priority, name));
        const auto after = Alerts();
        if (after.size() == before)
            return std::nullopt;
        return after.back();
    }

    std::unique_ptr<COtherAlarmsPage> page_;
};
