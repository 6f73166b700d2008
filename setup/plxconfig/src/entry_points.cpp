// The modal entry points: the port-table dialog for installers and settings
// tools, standalone with its own OK and Cancel.
#include <QApplication>

#include <memory>

#include "library_state.h"
#include "plxconfig.h"
#include "port_table_page.h"

namespace plxcfg {

namespace {

// A caller without a Qt application gets one for the library's life.
void EnsureApplication() {
    if (QApplication::instance() != nullptr)
        return;
    static int argc = 1;
    static char name[] = "plxconfig";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<QApplication> application = std::make_unique<QApplication>(argc, argv);
}

bool RunTableDialog() {
    EnsureApplication();
    Library& library = Library::Instance();
    library.standalone = true;
    PortTableDialog dialog(QApplication::activeWindow());
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

} // namespace plxcfg

extern "C" int32_t DisplayPropertiesDlg(void*, void*, const char** closed_with_ok) {
    static const char kOk[] = "1";
    static const char kNotOk[] = "0";
    if (closed_with_ok != nullptr)
        *closed_with_ok = kNotOk;
    if (!plxcfg::Library::Instance().Ready())
        return 0;
    const bool ok = plxcfg::RunTableDialog();
    if (closed_with_ok != nullptr)
        *closed_with_ok = ok ? kOk : kNotOk;
    return 1;
}

// The command line named an owner window where the dialog came from; here it
// has no meaning and is not read.
extern "C" void PelorixPropertiesThroughRunDll32(void*, void*, const char*, int32_t) {
    if (plxcfg::Library::Instance().Ready())
        plxcfg::RunTableDialog();
}
