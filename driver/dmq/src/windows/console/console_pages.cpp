#include <QLabel>
#include <QVBoxLayout>
#include <array>
#include <mutex>

#include "DmqConsolePage.h"

namespace {

constexpr size_t kTabCount = static_cast<size_t>(DmqConsoleTab::Count);

const std::array<DmqConsoleTabInfo, kTabCount> kTabs{{
    {"General", 1, DmqPageSlot::General},
    {"Log file", 5, DmqPageSlot::LogFile},
    {"Time synchronization", 4, DmqPageSlot::TimeSynchronization},
    {"Alarm rules", 8, std::nullopt},
    {"Other alarms", 2, DmqPageSlot::OtherAlarms},
    {"Object browser", 6, DmqPageSlot::ObjectBrowser},
    {"History", 3, DmqPageSlot::History},
    {"Backup", 7, DmqPageSlot::Backup},
}};

std::mutex g_pageFactoryLock;

// A function's own object, so that it exists whenever the library's
// initialisers set a factory, whatever their order.
std::array<DmqConsolePageFactory, kTabCount>& Factories() {
    static std::array<DmqConsolePageFactory, kTabCount> factories;
    return factories;
}

// Stands in for a page whose module is not part of this build: it keeps
// the tab in its place and changes no setting.
class StandInPage : public CDmqConsolePage {
public:
    StandInPage(DmqConsoleTab tab, QWidget* parent) : CDmqConsolePage(tab, parent) {
        auto label = new QLabel(QStringLiteral("These settings are not available in this build."));
        label->setAlignment(Qt::AlignCenter);
        auto layout = new QVBoxLayout(this);
        layout->addWidget(label);
    }
    void Gather() override {}
    void Apply() override {}
};

} // namespace

const DmqConsoleTabInfo& DmqConsoleTabInfoOf(DmqConsoleTab tab) {
    return kTabs.at(static_cast<size_t>(tab));
}

CDmqConsolePage::CDmqConsolePage(DmqConsoleTab tab, QWidget* parent) : QWidget(parent), tab_(tab) {}

void DmqSetConsolePageFactory(DmqConsoleTab tab, DmqConsolePageFactory factory) {
    std::lock_guard guard(g_pageFactoryLock);
    Factories().at(static_cast<size_t>(tab)) = std::move(factory);
}

std::unique_ptr<CDmqConsolePage> DmqCreateConsolePage(DmqConsoleTab tab, QWidget* parent) {
    DmqConsolePageFactory factory;
    {
        std::lock_guard guard(g_pageFactoryLock);
        factory = Factories().at(static_cast<size_t>(tab));
    }
    if (factory) {
        return factory(parent);
    }
    return std::make_unique<StandInPage>(tab, parent);
}
