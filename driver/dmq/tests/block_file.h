// Clipboard data carried in a file from one test process to another: the
// offscreen platform shares no clipboard between processes.
#pragma once

#include <QFile>
#include <QMimeData>
#include <memory>
#include <string>

#include "ClipboardBlock.h"
#include "ValueClipboard.h"

enum class BlockFile { Read, Missing, Refused };

inline bool WriteBlockFile(const std::string& path, const PELORIX_PROPERTY_CONTENTS& value) {
    std::unique_ptr<QMimeData> data(ValueToMimeData(value));
    QFile file(QString::fromStdString(path));
    return data != nullptr && file.open(QIODevice::WriteOnly) &&
           file.write(data->data(dmq::kClipboardMimeType)) ==
               static_cast<qint64>(dmq::kClipboardBlockSize);
}

// Pastes the value held in the file, as the clipboard would hand it over.
inline BlockFile ReadBlockFile(const char* path, CPropertyContents& value) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return BlockFile::Missing;
    QMimeData data;
    data.setData(dmq::kClipboardMimeType, file.readAll());
    return ValueFromMimeData(&data, value) ? BlockFile::Read : BlockFile::Refused;
}
