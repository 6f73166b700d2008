/*
 * Shows a please-wait dialog from Setup until Cleanup, while Call keeps the window's events
 * running and asks the dialog after each round whether the user cancelled.
 */
#include "BrowserReadCallBack.h"

#include "PleaseWaitDlg.h"

CBrowserReadCallBack::CBrowserReadCallBack(QWidget* parent) : m_parent(parent) {}

CBrowserReadCallBack::~CBrowserReadCallBack() = default;

void CBrowserReadCallBack::Setup() {
    m_wait = std::make_unique<CPleaseWaitDlg>(m_parent);
    m_wait->SetProgress("Waiting for device answer", 0);
}

bool CBrowserReadCallBack::Call() {
    const bool going = PumpMessages();
    return going && !(m_wait && m_wait->IsCancelled());
}

void CBrowserReadCallBack::Cleanup() {
    m_wait.reset();
}
