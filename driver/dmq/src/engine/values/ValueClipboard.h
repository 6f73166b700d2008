// A property value on the clipboard, as the clipboard block under its MIME
// type. Runs on the GUI thread.
#pragma once

#include "PropertyContents.h"

class QMimeData;

// The value as clipboard data; null when it does not fit a block.
QMimeData* ValueToMimeData(const PELORIX_PROPERTY_CONTENTS& value);
// The value of clipboard data; false, with value untouched, when the data
// holds no block or a block that fails its checks.
bool ValueFromMimeData(const QMimeData* data, CPropertyContents& value);

bool CopyValueToClipboard(const PELORIX_PROPERTY_CONTENTS& value);
bool PasteValueFromClipboard(CPropertyContents& value);
