/*
 * Lays out a small dialog with an icon and product line above a read-only box of version lines,
 * closed by its OK button.
 */
#include "AboutDlg.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStyle>
#include <QVBoxLayout>

namespace {
constexpr int kIconPixels = 32;
// Fits the full text: the heading, a blank line, three components and the empty line after the
// last break make six.
constexpr int kTextLines = 6;
constexpr int kTextChars = 48;
} // namespace

CAboutDlg::CAboutDlg(QWidget* parent, const std::string& versions) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About"));
    auto icon = new QLabel;
    icon->setPixmap(QApplication::style()
                        ->standardIcon(QStyle::SP_ComputerIcon)
                        .pixmap(kIconPixels, kIconPixels));
    auto product = new QLabel(QStringLiteral("BACnet driver for Brelix"));
    // The text breaks its lines with CR LF; only the line feeds are kept.
    auto text = new QPlainTextEdit(QString::fromStdString(versions).remove(QLatin1Char('\r')));
    text->setObjectName(QStringLiteral("versions"));
    text->setReadOnly(true);
    QFontMetrics metrics = text->fontMetrics();
    text->setMinimumSize(metrics.averageCharWidth() * kTextChars,
                         metrics.lineSpacing() * kTextLines);
    auto buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto top = new QHBoxLayout;
    top->addWidget(icon);
    top->addWidget(product, 1);
    // Installing the layout makes the dialog the parent of the widgets created above, so it
    // deletes them.
    auto layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(text);
    layout->addWidget(buttons);
}
