/*
 * Pairs a digits-only edit with two arrow buttons that both lead to Step, which reads the edit's
 * text, moves it and writes it back. The text is the sole store of the value, and only Step
 * applies the range, so a typed number outside it stands until an arrow is clicked.
 */
#include "UpDownEdit.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QToolButton* Arrow(Qt::ArrowType type) {
    auto button = new QToolButton;
    button->setArrowType(type);
    button->setAutoRepeat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(16, 11);
    return button;
}

} // namespace

CUpDownEdit::CUpDownEdit(int maxChars, int lowest, int highest, QWidget* parent)
    : QWidget(parent), m_edit(new QLineEdit), m_lowest(lowest), m_highest(highest) {
    m_edit->setMaxLength(maxChars);
    m_edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_edit));
    QToolButton* up = Arrow(Qt::UpArrow);
    QToolButton* down = Arrow(Qt::DownArrow);
    connect(up, &QToolButton::clicked, this, [this] { Step(1); });
    connect(down, &QToolButton::clicked, this, [this] { Step(-1); });
    auto arrows = new QVBoxLayout;
    arrows->setSpacing(0);
    arrows->addWidget(up);
    arrows->addWidget(down);
    auto layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(m_edit, 1);
    layout->addLayout(arrows);
    setFocusProxy(m_edit);
}

void CUpDownEdit::Step(int by) {
    // Empty text counts as 0, since toInt gives 0 when it can't convert. With a range of 1 to 10,
    // "50" stepped down gives 49, clamped to 10. The range must have lowest no greater than
    // highest, as std::clamp requires.
    int value = std::clamp(m_edit->text().toInt() + by, m_lowest, m_highest);
    m_edit->setText(QString::number(value));
}
