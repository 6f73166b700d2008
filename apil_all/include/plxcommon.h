/* The link library: the library end of the pipe link to the service. */
#ifndef PLXCOMMON_H
#define PLXCOMMON_H

#include "pelorix_records_basic.h"
#include "pelorix_status.h"
#include "tsml_pipelink.h"

PLX_BEGIN_C

PLX_EXPORT PELORIX_STATUS RVRecode(APIL_RV rv);
PLX_EXPORT APIL_RV TermCodeRecode(uint32_t term_code);
PLX_EXPORT BOOLEAN EncodeNetworkAddress(const PELORIX_ADDRESS* in, NADDRESS* out);
PLX_EXPORT BOOLEAN DecodeNetworkAddress(const NADDRESS* in, PELORIX_ADDRESS* out);

PLX_END_C

#endif
