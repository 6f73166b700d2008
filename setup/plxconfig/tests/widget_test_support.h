// What the tests of the dialogs on screen share: a Qt application on the
// offscreen platform, the library started on a scratch store with a computer
// of the test's own and a scripted message box, and a way to act on a modal
// dialog once it opens. The library lives for the process, and CTest runs
// each case in a process of its own.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

#include <functional>
#include <memory>

#include "dialog_test_support.h"
#include "library_state.h"

namespace cfgtest {

class OnScreen : public ::testing::Test {
public:
    void Start(const std::string& store_text) {
        file_ = std::make_unique<StoreFile>(store_text);
        setenv("PELORIX_REGISTRY", file_->path().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "plxconfig_widget_test";
        static char* argv[] = {name, nullptr};
        if (QApplication::instance() == nullptr)
            app_ = std::make_unique<QApplication>(argc, argv);
        plxcfg::Library& library = plxcfg::Library::Instance();
        auto host = std::make_unique<FakeHost>();
        host_ = host.get();
        library.UseHost(std::move(host));
        library.UsePrompt(
            std::unique_ptr<plxprompt::MessageBox>(box_ = new plxprompt::ScriptedMessageBox));
        ASSERT_TRUE(library.Ready());
    }

    template <typename W = QWidget> static W* Child(QWidget* root, uint32_t id) {
        return root->findChild<W*>(QString::number(id));
    }
    static void Click(QWidget* root, uint32_t id) {
        QAbstractButton* button = Child<QAbstractButton>(root, id);
        ASSERT_NE(button, nullptr) << id;
        button->click();
    }
    static void Type(QWidget* root, uint32_t id, const char* text) {
        QLineEdit* edit = Child<QLineEdit>(root, id);
        ASSERT_NE(edit, nullptr) << id;
        edit->setText(QString::fromUtf8(text));
    }

    // Runs act on the next modal dialog that opens; a dialog that does not
    // open within ten seconds fails the test.
    static void WhenModal(std::function<void(QWidget*)> act) {
        QWidget* before = QApplication::activeModalWidget();
        auto* timer = new QTimer;
        auto tries = std::make_shared<int>(0);
        QObject::connect(timer, &QTimer::timeout, [timer, tries, before, act] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal != nullptr && modal != before) {
                timer->stop();
                timer->deleteLater();
                act(modal);
            } else if (++*tries > 500) {
                timer->stop();
                timer->deleteLater();
                ADD_FAILURE() << "no dialog opened";
            }
        });
        timer->start(20);
    }

protected:
    std::unique_ptr<StoreFile> file_;
    std::unique_ptr<QApplication> app_;
    FakeHost* host_ = nullptr;
    plxprompt::ScriptedMessageBox* box_ = nullptr;
};

inline const std::string kBipEntry = section("Entry0") + dword("Dnet", 1) + dword("Type", 0) +
                                     dword("Protocol", 1) + dword("Port", 1) + text("Nic", "") +
                                     text("Secondary_Info", "/UDP:47808");

inline std::string virtual_entry(int index, int id) {
    return section("Entry" + std::to_string(index)) + dword("Type", 1) + dword("Port", id) +
           dword("Dnet", id);
}

} // namespace cfgtest
