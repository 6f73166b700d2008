// A number edit with an up-down control beside it: the edit takes any digits
// up to its length, the arrows step within their own range.
#pragma once

#include <QWidget>

class QLineEdit;

class CUpDownEdit : public QWidget {
public:
    CUpDownEdit(int maxChars, int lowest, int highest, QWidget* parent = nullptr);
    QLineEdit* Edit() const { return m_edit; }
    void Step(int by);

private:
    QLineEdit* m_edit;
    int m_lowest;
    int m_highest;
};
