// The About box of the tools: the program's description, version and
// copyright read from the version record of its file, in a read-only text
// beside the program's icon. Each program gives the box's and the text's
// identifiers (object names) that its tests find them by.
#pragma once

#include <QDialog>
#include <string>

// "<FileDescription>\r\nVersion <FileVersion>\r\n\r\n<LegalCopyright>" of the
// file at path; an absent text is empty.
std::string ProgramAboutText(const std::string& path);

class CProgramAboutDlg : public QDialog {
public:
    CProgramAboutDlg(const std::string& text, int templateId, int textId,
                     QWidget* parent = nullptr);
};
