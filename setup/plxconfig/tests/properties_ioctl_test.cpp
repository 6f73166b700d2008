// The control entry on the library's own state, started on the first call
// from the store PELORIX_REGISTRY names. The library starts once a process,
// so each test runs its body in a child process of its own.
#include <csignal>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include "library_state.h"
#include "plx_prompt_doubles.h"
#include "plxconfig.h"
#include "plxconfig_fixture.h"
#include "port_dialogs.h"

namespace {

using namespace cfgtest;

// The callback is a plain function pointer and can't carry state, so the calls are collected in a
// static list. Since each test has its own process, the list starts empty every time.
struct Changed {
    static inline std::vector<std::pair<void*, int32_t>> calls;
    static void record(void* page, int32_t changed) { calls.emplace_back(page, changed); }
};

// A table with a single port of type 1, identifier 1 and network 1.
const std::string kOnePort = section() + dword("Num_Entries", 1) + section("Entry0") +
                             dword("Type", 1) + dword("Port", 1) + dword("Dnet", 1);

// Runs body in a child process whose library starts on the store given.
#define IN_OWN_PROCESS(store_text, body)                                                           \
    EXPECT_EXIT(                                                                                   \
        {                                                                                          \
            StoreFile file(store_text);                                                            \
            setenv("PELORIX_REGISTRY", file.path().c_str(), 1);                                    \
            plxcfg::Library::Instance().UseHost(std::make_unique<FakeHost>());                     \
            body;                                                                                  \
            std::exit(::testing::Test::HasFailure() ? 1 : 0);                                      \
        },                                                                                         \
        ::testing::ExitedWithCode(0), "")

TEST(PropertiesIoctl, CodesAboveSixGiveZero) {
    // The body is one macro argument, and braces don't shield commas from the preprocessor: a
    // comma outside parentheses, as in "int a, b;", would split it. A failed check inside makes
    // the child exit with 1, which the parent sees as a wrong exit code.
    IN_OWN_PROCESS(kOnePort, {
        EXPECT_EQ(PelorixPropertiesIoctl(7, nullptr), 0);
        EXPECT_EQ(PelorixPropertiesIoctl(0xFFFFFFFF, nullptr), 0);
        EXPECT_EQ(PelorixPropertiesIoctl(PLXCONFIG_SET_CALLBACK, nullptr), 1);
        EXPECT_EQ(plxcfg::Library::Instance().table().ports().size(), 1u);
    });
}

TEST(PropertiesIoctl, ANegativeCountMakesEveryCallFail) {
    // 0xFFFFFFFF is -1 when the count is read as a signed number.
    IN_OWN_PROCESS(section() + dword("Num_Entries", 0xFFFFFFFF), {
        auto* box = new plxprompt::ScriptedMessageBox;
        plxcfg::Library::Instance().UsePrompt(std::unique_ptr<plxprompt::MessageBox>(box));
        for (uint32_t code = 0; code <= 7; ++code)
            EXPECT_EQ(PelorixPropertiesIoctl(code, nullptr), 0) << code;
        EXPECT_TRUE(box->asked().empty());
    });
}

TEST(PropertiesIoctl, AFailedSaveGivesZeroAndStillTellsTheHost) {
    IN_OWN_PROCESS(kOnePort, {
        ASSERT_EQ(PelorixPropertiesIoctl(PLXCONFIG_SET_CALLBACK,
                                         reinterpret_cast<void*>(&Changed::record)),
                  1);
        plxcfg::Library::Instance().table().ports()[0]->port_id = 2;
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        small.rlim_cur = 16;
        setrlimit(RLIMIT_FSIZE, &small);
        const int32_t failed = PelorixPropertiesIoctl(PLXCONFIG_SAVE, nullptr);
        setrlimit(RLIMIT_FSIZE, &saved);
        EXPECT_EQ(failed, 0);
        EXPECT_EQ(PelorixPropertiesIoctl(PLXCONFIG_SAVE, nullptr), 1);
        ASSERT_EQ(Changed::calls.size(), 2u);
        EXPECT_EQ(Changed::calls[0].second, 0);
        plxreg::Store store(plxreg::default_store_path());
        std::shared_ptr<const plxreg::Tree> tree;
        store.snapshot(tree);
        const plxreg::Value* port = tree->value(kTable + "\\Entry0", "Port");
        ASSERT_NE(port, nullptr);
        EXPECT_EQ(port->data[0], 2);
    });
}

TEST(PropertiesIoctl, ReloadReadsTheStoreAgain) {
    IN_OWN_PROCESS(kOnePort, {
        PelorixPropertiesIoctl(PLXCONFIG_SET_CALLBACK, reinterpret_cast<void*>(&Changed::record));
        plxreg::Store store(plxreg::default_store_path());
        store.update([](plxreg::Tree& tree) {
            // The count and the new entry are changed in a single update. Entry1 has only a Type,
            // which is enough for it to be loaded as a port.
            tree.set_value(kTable, plxreg::dword_value("Num_Entries", 2));
            return tree.set_value(kTable + "\\Entry1", plxreg::dword_value("Type", 1));
        });
        EXPECT_EQ(plxcfg::Library::Instance().table().ports().size(), 1u);
        EXPECT_EQ(PelorixPropertiesIoctl(PLXCONFIG_RELOAD, nullptr), 1);
        EXPECT_EQ(plxcfg::Library::Instance().table().ports().size(), 2u);
        ASSERT_EQ(Changed::calls.size(), 1u);
        EXPECT_EQ(Changed::calls[0].second, 0);
    });
}

// Dialogs that count what the library asks of them.
class CountingDialogs : public plxcfg::PortDialogs {
public:
    bool Edit(plxcfg::Port&, QWidget*) override { return true; }
    std::unique_ptr<plxcfg::Port> CreateFromDialog(const plxcfg::Port&, QWidget*) override {
        return nullptr;
    }
    void FillDialog(const plxcfg::Port&, QWidget*) override {}
    QWidget* CreateTablePage(QWidget*) override { return page; }
    // Accepts only the page that CreateTablePage gave out, so a check that succeeds proves the
    // library passed on that very page.
    bool CheckTable(QWidget* checked) override {
        ++checks;
        return checked == page;
    }
    // A made-up address that is only compared. There is no widget behind it, so nothing may use it
    // as one.
    QWidget* page = reinterpret_cast<QWidget*>(0x1000);
    int checks = 0;
};

TEST(PropertiesIoctl, PageCodesGoToTheDialogsInUse) {
    IN_OWN_PROCESS(kOnePort, {
        void* template_pointer = nullptr;
        PLXCONFIG_CREATE_PAGE_FN create = nullptr;
        EXPECT_EQ(PelorixPropertiesIoctl(PLXCONFIG_TEMPLATE, &template_pointer), 0);
        EXPECT_EQ(PelorixPropertiesIoctl(PLXCONFIG_PAGE_HANDLER, nullptr), 0);
        CountingDialogs dialogs;
        plxcfg::SetDialogs(&dialogs);
        plxcfg::Library::Instance().standalone = true;
        ASSERT_EQ(PelorixPropertiesIoctl(PLXCONFIG_PAGE_HANDLER, &create), 1);
        ASSERT_NE(create, nullptr);
        EXPECT_EQ(create(nullptr), dialogs.page);
        EXPECT_FALSE(plxcfg::Library::Instance().standalone);
        EXPECT_EQ(PelorixPropertiesIoctl(PLXCONFIG_CHECK, nullptr), 1);
        EXPECT_EQ(dialogs.checks, 1);
        EXPECT_TRUE(plxcfg::Library::Instance().table().ports()[0]->Edit(nullptr));
        plxcfg::SetDialogs(nullptr);
        EXPECT_EQ(PelorixPropertiesIoctl(PLXCONFIG_CHECK, nullptr), 0);
    });
}

} // namespace
