// The B/IP sheet on screen: the pages "Port", "BBMD" and "Foreign Device" in
// one modal dialog with tabs, over a working copy of the port.
#pragma once

#include <QDialog>
#include <memory>

#include "bip_pages.h"

class QTabWidget;

namespace plxcfg {

class BipSheet : public QDialog {
public:
    BipSheet(BipPort& port, QWidget* parent);
    void accept() override;

    QTabWidget* tabs() const { return tabs_; }
    const BipPort& working() const { return working_; }

private:
    QWidget* MakePortPage();
    QWidget* MakeBbmdPage();
    QWidget* MakeForeignDevicePage();
    void OnTabChanged(int index);
    // The message of a page that failed its check, over the page kept.
    void ShowPageProblem(const Problem& problem);

    BipPort& port_;
    BipPort working_;
    QTabWidget* tabs_;
    int current_ = 0;
};

} // namespace plxcfg
