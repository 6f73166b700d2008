/* Management requests: the codes both the service and the management library
 * use. A request block is the parameter list of a ConfirmedPrivateTransfer
 * whose vendor identifier is the stack's own and whose service number is
 * 0xFFFFFFFF. */
#ifndef TSML_IOCTL_CODES_H
#define TSML_IOCTL_CODES_H

#include <stdint.h>

/* The stack's own vendor identifier is a setting shared by the service and
 * the libraries. */
#define TSML_VENDOR_ID_SETTING "Tsml\\Vendor_Id"
#define TSML_VENDOR_ID_DEFAULT 1004
#define TSML_IOCTL_SERVICE_NUMBER 0xFFFFFFFFu

// IOCTL_RESULT, the first value of every answer.
enum {
    IOCTL_OK = 0,
    IOCTL_NO_PERMISSION = 1,
    IOCTL_INVALID_NUM_ARG = 2,
    IOCTL_INVALID_APP_ID = 3,
    IOCTL_INVALID_PORT_ID = 4,
    IOCTL_INVALID_PORT_TYPE = 5,
    IOCTL_INVALID_PARAM = 6,
    IOCTL_NOT_SUPPORTED = 7,
    IOCTL_BUSY = 8,
    IOCTL_ALREADY_EXISTS = 9,
    IOCTL_OUT_OF_MEMORY = 10,
    IOCTL_TOO_MANY_PORTS = 11,
    IOCTL_NO_PDU = 12,
    IOCTL_TOO_BIG = 13,
    IOCTL_NOT_FOUND = 14,
};

// Request codes of the transaction layer.
enum {
    TSML_VERSION_GET = 0,
    TSML_STATISTICS_GET = 1,
    TSML_PDU_STAT_GET = 2,
    TSML_PDU_COUNT_GET = 3,
    TSML_PIPE_STAT_GET = 5,
    TSML_USER_COUNT_GET = 6,
    TSML_USER_PIPE_STAT_GET = 7,
    TSML_USER_PIPE_STATE_GET = 8,
    TSML_USER_DISCONNECT = 9,
    TSML_USER_LIST_GET = 10,
    TSML_USER_INFO_GET = 11,
    TSML_USER_COUNTERS_GET = 12,
    TSML_USER_PROCESS_IDS_GET = 13,
    TSML_USER_TSM_STATES_GET = 14,
    TSML_IOCTL_LAST = 63,
    IOCTL_FIRST_UNKNOWN = 4096,
};

// Request codes of the network layer: its ports and their connections.
#include "nl_ioctl_codes.h"

#endif
