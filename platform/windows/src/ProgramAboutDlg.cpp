/*
 * Builds the About text from a program file's version record and shows it in a small dialog. The
 * two steps are separate: the dialog takes finished text and never reads the file itself.
 */
#include "ProgramAboutDlg.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStyle>

#include "FileVersionInfo.h"

std::string ProgramAboutText(const std::string& path) {
    CFileVersionInfo version;
    // The result can be ignored: after a failure each query returns an empty text, and only the
    // fixed "Version" line remains.
    version.Open(path);
    return version.QueryValue("FileDescription") + "\r\nVersion " +
           version.QueryValue("FileVersion") + "\r\n\r\n" + version.QueryValue("LegalCopyright");
}

CProgramAboutDlg::CProgramAboutDlg(const std::string& text, int templateId, int textId,
                                   QWidget* parent)
    : QDialog(parent) {
    setWindowTitle("About");
    setObjectName(QString::number(templateId));
    auto* icon = new QLabel(this);
    // An application without a window icon would leave the label blank, so the style's computer
    // icon replaces it.
    icon->setPixmap(QApplication::windowIcon().isNull()
                        ? style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32)
                        : QApplication::windowIcon().pixmap(32, 32));
    auto* edit = new QPlainTextEdit(this);
    edit->setObjectName(QString::number(textId));
    edit->setReadOnly(true);
    edit->setPlainText(QString::fromStdString(text).replace("\r\n", "\n"));
    edit->setMinimumSize(300, 90);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    auto* layout = new QGridLayout(this);
    layout->addWidget(icon, 0, 0, Qt::AlignTop);
    layout->addWidget(edit, 0, 1);
    layout->addWidget(buttons, 1, 0, 1, 2);
    // The button box only emits a signal; this connection makes OK close the dialog.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
}
