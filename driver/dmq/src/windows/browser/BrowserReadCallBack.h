// The wait of the object browser's reads: a please-wait dialog over the
// console while the device has not answered, cancelled by the user.
#pragma once

#include <memory>

#include "BacClientTypes.h"

class CPleaseWaitDlg;
class QWidget;

class CBrowserReadCallBack : public CAsyncCallBack {
public:
    explicit CBrowserReadCallBack(QWidget* parent);
    ~CBrowserReadCallBack() override;
    void Setup() override;
    // Handles the waiting events; false once the user cancelled or the
    // console is ending.
    bool Call() override;
    void Cleanup() override;

private:
    QWidget* m_parent;
    std::unique_ptr<CPleaseWaitDlg> m_wait;
};
