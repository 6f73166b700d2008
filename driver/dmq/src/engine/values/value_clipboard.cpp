/*
 * Carries a property value over the system clipboard in the program's own MIME format. Copying
 * encodes the value into a block and wraps it in a QMimeData; pasting looks for that format and
 * decodes its bytes. The two mime-data functions do not touch the clipboard themselves.
 */
#include "ValueClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "ClipboardBlock.h"

QMimeData* ValueToMimeData(const PELORIX_PROPERTY_CONTENTS& value) {
    dmq::ClipboardBlock block;
    if (!dmq::EncodeClipboardBlock(value, block))
        return nullptr;
    // The caller owns the result. QByteArray copies the bytes, so the local block may go.
    auto* data = new QMimeData;
    data->setData(dmq::kClipboardMimeType, QByteArray(reinterpret_cast<const char*>(block.data()),
                                                      static_cast<qsizetype>(block.size())));
    return data;
}

bool ValueFromMimeData(const QMimeData* data, CPropertyContents& value) {
    if (data == nullptr || !data->hasFormat(dmq::kClipboardMimeType))
        return false;
    const QByteArray bytes = data->data(dmq::kClipboardMimeType);
    return dmq::DecodeClipboardBlock(reinterpret_cast<const std::byte*>(bytes.constData()),
                                     static_cast<size_t>(bytes.size()), value);
}

bool CopyValueToClipboard(const PELORIX_PROPERTY_CONTENTS& value) {
    QMimeData* data = ValueToMimeData(value);
    if (data == nullptr)
        return false;
    // The clipboard takes ownership of data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
    return true;
}

bool PasteValueFromClipboard(CPropertyContents& value) {
    return ValueFromMimeData(QGuiApplication::clipboard()->mimeData(), value);
}
