// Limits what is typed into an editable drop-down to a few characters while
// the names chosen from its list are shown whole (a text set by the list is
// not validated).
#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QValidator>

class CTypedLength final : public QValidator {
public:
    CTypedLength(int length, QObject* parent) : QValidator(parent), m_length(length) {}
    State validate(QString& input, int&) const override {
        return input.size() <= m_length ? Acceptable : Invalid;
    }

    static void Limit(QComboBox* box, int length) {
        box->lineEdit()->setValidator(new CTypedLength(length, box));
    }

private:
    int m_length;
};
