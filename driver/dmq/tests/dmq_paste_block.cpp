// Pastes a clipboard block in a process of its own: reads the clipboard
// data from the file named by the first argument, takes the weekly schedule
// out of it and prints its time-values. Exit code 2 when the block is
// refused.
#include <cstdio>

#include "block_file.h"
#include "weekly_schedule.h"

int main(int argc, char** argv) {
    if (argc != 2)
        return 1;
    CPropertyContents value;
    const BlockFile read = ReadBlockFile(argv[1], value);
    if (read != BlockFile::Read)
        return read == BlockFile::Refused ? 2 : 1;
    std::fputs(WeekText(value).c_str(), stdout);
    return 0;
}
