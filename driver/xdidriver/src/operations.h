// The handlers of the host's operations, each taking the host's call record.
#pragma once

#include "brx_host.h"

namespace xdi {

int ColdStart(XDI_CALL* call);
int WarmStart(XDI_CALL* call);
int SingleAddressParser(XDI_CALL* call);
int SingleRead(XDI_CALL* call);
int SingleWrite(XDI_CALL* call);
int EndXdi(XDI_CALL* call);
int GetXdiInfo(XDI_CALL* call);
int BrowseAdress17(XDI_CALL* call);

// The entry: picks the handler by operation code.
int XdiMain(XDI_CALL* call);

// Writes one line to the driver log, making the client object for it when
// the driver does not run.
void DriverLogErr(const char* text);

} // namespace xdi
