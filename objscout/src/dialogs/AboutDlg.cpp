/*
 * A modest dialog that shows the given text beside the application's icon, with OK as its one
 * button. The text is fixed at construction and nothing is handed back.
 */
#include "AboutDlg.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStyle>

namespace objscout {

CAboutDlg::CAboutDlg(const std::string& text, QWidget* parent) : QDialog(parent) {
    setWindowTitle("About");
    setObjectName(QString::number(kTemplate));
    auto* icon = new QLabel(this);
    icon->setObjectName("128");
    // An application without its own icon gets the style's computer icon, so the label is not
    // blank.
    icon->setPixmap(QApplication::windowIcon().isNull()
                        ? style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32)
                        : QApplication::windowIcon().pixmap(32, 32));
    auto* edit = new QPlainTextEdit(this);
    edit->setObjectName("2001");
    edit->setReadOnly(true);
    // Windows line ends become single breaks for the text field, which stays selectable for
    // copying though read-only.
    edit->setPlainText(QString::fromStdString(text).replace("\r\n", "\n"));
    edit->setMinimumSize(300, 90);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    auto* layout = new QGridLayout(this);
    layout->addWidget(icon, 0, 0, Qt::AlignTop);
    layout->addWidget(edit, 0, 1);
    layout->addWidget(buttons, 1, 0, 1, 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
}

} // namespace objscout
