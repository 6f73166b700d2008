/* The pipe name both ends of the link read from the configuration. The link
 * library and the service carry this one reader (static library plxpipename,
 * on top of the system layer), so that both read the name alike. */
#ifndef TL_CONN_STRING_H
#define TL_CONN_STRING_H

#include "plxtypes.h"

PLX_BEGIN_C

/* The pipe name of Tsml\ConnIPC, allocated with OSAAlloc, or NULL (logged). */
PLX_EXPORT char* TlReadConnString(void);

PLX_END_C

#endif
