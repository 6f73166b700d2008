// The settings text file: most of allPropPages as sections of KEY=VALUE
// lines, carried from one station to another. The reader expects exactly the
// lines, in exactly the order, that the writer produces; only the sections
// may stand in any order.
//
// The file does not carry an alert definition's text, help file, severity,
// user fields, window, context, recipients group, the user-class target bits,
// attribute bit 6 or the action-flag bits 5 and 6; an import gives those
// their zero values. Nor does it carry the backup settings, the time
// synchronisation device list, the derived log filter or the history items'
// force-2001 flags. Adding keys would break every existing file.
#pragma once

#include <cstdint>
#include <string>

#include "plx_prompt.h"
#include "plxtypes.h"

class PLX_EXPORT CSettingsTextFile {
public:
    // hook is the host client that checks tag names; messages shows the
    // invalid tags an import finds.
    CSettingsTextFile(uint8_t hook, plxprompt::MessageBox& messages)
        : hook_(hook), messages_(messages) {}

    // Gathers all pages, then writes the file anew. False when it cannot be
    // written.
    bool Export(const std::string& path);
    // Reads the file into allPropPages, then applies all pages. False when
    // it cannot be opened or breaks the layout; the values read before the
    // break are kept and no page is applied.
    bool Import(const std::string& path);

private:
    uint8_t hook_;
    plxprompt::MessageBox& messages_;
};
