// Pastes a clipboard block in a process of its own: reads the clipboard
// data from the file named by the first argument, takes the weekly schedule
// out of it and prints its time-values. Exit code 2 when the block is
// refused.
#include <QByteArray>
#include <QFile>
#include <QMimeData>
#include <cstdio>

#include "ClipboardBlock.h"
#include "ValueClipboard.h"
#include "weekly_schedule.h"

int main(int argc, char** argv) {
    if (argc != 2)
        return 1;
    QFile file(argv[1]);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    QMimeData data;
    data.setData(dmq::kClipboardMimeType, file.readAll());
    CPropertyContents value;
    if (!ValueFromMimeData(&data, value))
        return 2;
    std::fputs(WeekText(value).c_str(), stdout);
    return 0;
}
