/* Status codes of the data-link frame and the data links, the event codes a
 * data link posts to the network layer, and the kinds of received messages.
 * Shared by the frame, the built-in data links, loadable data-link libraries
 * and the network layer. */
#ifndef DL_STATUS_H
#define DL_STATUS_H

/* Results of the frame's functions and of the data links' operations. The
 * meaning of the small codes depends on the call (each call says which it
 * gives); 513 and up mean the same everywhere. */
#define DL_OK 0u
#define DL_ST_ALREADY 1u          /* DlInit: already started; Connect: nothing to do; no entry */
#define DL_ST_FAILED 2u           /* a data link could not start; a message without port */
#define DL_ST_REFUSED 4u          /* port not open, parameter unknown, command refused */
#define DL_ST_NO_RESOURCES 6u     /* no memory, no message, no pool item, no thread */
#define DL_ST_QUEUE_EMPTY 7u      /* DlReceiveFrom: nothing queued */
#define DL_ST_NOTHING_NOW 8u      /* Connect: nothing to do now */
#define DL_ST_BAD_CONFIG 9u       /* a configuration value out of its range */
#define DL_ST_NOT_REGISTERED 513u /* a foreign device without a confirmed registration */
#define DL_ST_SOCKET 768u         /* socket or driver failure */
#define DL_ST_BAD_ADDRESS 769u    /* bad address or configuration, bind failure, MAC too long */
#define DL_ST_PORT_EXISTS 770u    /* a port of the same protocol, Nic and Secondary_Info is open */
#define DL_ST_NO_SUBDL 771u       /* no data link serves the protocol */
#define DL_ST_XMT_FAILED 772u     /* transmit failure, not acknowledged */
#define DL_ST_REQUEST_SENT 773u   /* Connect: request sent, the confirmation follows as an event */
#define DL_ST_ABANDONED 774u      /* a queued message given back when the link went down */

/* Event codes posted with PostEvent and read by DlReceiveFrom. */
#define DL_EV_PTP_CONNECT_CONF 32u /* value: result, 1 = refused */
#define DL_EV_PTP_CONNECT_IND 33u
#define DL_EV_PTP_DISCONNECT_IND 34u
#define DL_EV_BIP_CONNECT_CONF 42u /* value not 0 = registered */
#define DL_EV_BIP_DISCONNECT_IND 43u

/* Kinds of what DlReceiveFrom returns. */
#define DL_RCV_KIND_DATA 0u
#define DL_RCV_KIND_EVENT 1u

#endif
