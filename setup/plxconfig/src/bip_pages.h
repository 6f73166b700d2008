// The rules of the three pages of the B/IP sheet without their widgets. The
// sheet edits a working copy of the port; each page fills itself from it when
// it becomes active and, when left, builds its own part of the port, checks
// it and merges it into the working copy.
#pragma once

#include "controls.h"
#include "plx_prompt.h"
#include "port.h"
#include "port_forms.h"

namespace plxcfg {

enum class BipPage : uint32_t { Port = 502, Bbmd = 503, ForeignDevice = 504 };

void FillBipPage(BipPage page, const BipPort& working, Controls& controls,
                 const HostResources& host);
// The page's part of the port alone.
Built ReadBipPage(BipPage page, const Controls& controls, const HostResources& host);
// Leaving the page without a word to the user: its part is checked and
// merged into working; the problem when the check fails, working unchanged.
std::optional<Problem> MergeBipPage(BipPage page, BipPort& working, const Controls& controls,
                                    const HostResources& host);
// Leaving the page: MergeBipPage; false, with the failing control focused and
// its message shown, keeps the page.
bool LeaveBipPage(BipPage page, BipPort& working, Controls& controls, const HostResources& host,
                  plxprompt::MessageBox& box);

// "BBMD" page.
void BbmdEnableRule(Controls& controls);
// The BBMD box clicked: a BBMD is not also a foreign device.
void OnBbmdClicked(BipPort& working, Controls& controls);
void OnBdtAdd(Controls& controls, plxprompt::MessageBox& box);
void OnBdtRemove(Controls& controls);
// A row selected in the BDT: its texts go into the three edits.
void OnBdtSelected(Controls& controls);

// "Foreign Device" page: enabled only while the working copy is no BBMD, its
// remote BBMD fields only while 552 is checked.
void ForeignDeviceEnableRule(const BipPort& working, Controls& controls);

} // namespace plxcfg
