/* Everything plxtools exports: the PDU pool, the containers, the tag codec,
 * the configuration readers, the timer queue and flags. */
#ifndef PLXTOOLS_H
#define PLXTOOLS_H

#include "util_config.h"
#include "util_containers.h"
#include "util_digest.h"
#include "util_pdu.h"
#include "util_tagcodec.h"
#include "util_timer.h"

#endif
