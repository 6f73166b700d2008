/* Request codes of the network layer's management requests: its ports and
 * their connections. The layer answers them; the transaction layer's code
 * list and the management library's callers name them from here. */
#ifndef NL_IOCTL_CODES_H
#define NL_IOCTL_CODES_H

enum {
    PORT_LIST_GET = 64,
    PORT_TO_NETS = 65,
    PORT_INFO_GET = 66,
    PORT_STATS_GET = 68,
    NL_PORT_STATE_GET = 69,
    NL_PORT_CONNECT = 70,
    NL_PORT_DISCONNECT = 71,
};

#endif
