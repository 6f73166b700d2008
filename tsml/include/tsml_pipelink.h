/* Messages of the pipe link between the API libraries and the service. Both
 * ends are built from this one header. Every record here crosses a process
 * boundary: byte-packed, little-endian, no pointers, sizes fixed. */
#ifndef TSML_PIPELINK_H
#define TSML_PIPELINK_H

#include "plxnaddress.h"
#include "plxtypes.h"

#pragma pack(push, 1)

/* Head of every message that carries data. */
typedef struct TSML_MSG_HEADER {
    uint16_t code;
    uint16_t status;
    uint32_t tsm_index;
    uint32_t tsm_id;
    uint8_t params[52];
    uint32_t data_len;
} TSML_MSG_HEADER;

/* Parameters of the transaction messages 0x0D00/0x0D01 (to the service) and
 * 0x0700/0x0701 (to the library), laid over TSML_MSG_HEADER.params. */
typedef struct TSML_TRANS_PARAMS {
    uint8_t priority;
    uint8_t service_choice;
    uint16_t tsm_state; /* 16 from a library; server TSM state from the service */
    NADDRESS own_addr;  /* own side: source of a request, destination of an indication */
    NADDRESS peer_addr; /* peer side */
    uint32_t apdu_timeout;
    uint32_t retries;
    uint32_t max_apdu; /* to send (request) or the response limit (indication) */
    uint8_t segmented_accepted;
    uint8_t window_size;
    uint16_t segmentation; /* 0 both, 1 transmit, 2 receive, 3 none */
    uint32_t max_segments;
    uint32_t segment_timeout;
} TSML_TRANS_PARAMS;

/* Parameters of a confirmation 0x0400. */
typedef struct TSML_CONFIRM_PARAMS {
    uint16_t term_code;
    uint8_t priority;
} TSML_CONFIRM_PARAMS;

/* Register request 0x0800: follows code and status. */
typedef struct TSML_REGISTER_DATA {
    uint8_t version_major;
    uint8_t version_minor;
    uint16_t reserved0;
    uint32_t port_id;     /* 0: the first usable port that is not point-to-point */
    uint8_t services[5];  /* services served, most significant bit first */
    uint8_t reserved1[3]; /* must be 0 */
    uint32_t num_client_tsms;
    uint32_t num_server_tsms;
    uint32_t apdu_timeout;
    uint32_t retries;
    uint16_t segmentation;
    uint8_t window_size;
    uint8_t reserved2;
    uint32_t max_segments;
    uint32_t segment_timeout;
    uint32_t pid_capacity;
} TSML_REGISTER_DATA;

/* Answer to the register request: follows code and status. */
typedef struct TSML_REGISTER_ACK_DATA {
    uint8_t version_major;
    uint8_t version_minor;
    uint16_t reserved;
    uint32_t max_apdu;
    NADDRESS own_addr;
    uint32_t user_id; /* connection slot; 0xFFFFFFFF when refused */
} TSML_REGISTER_ACK_DATA;

/* Set APDU properties 0x0801: follows code and status; a field applies when
 * its bit is set in the mask. */
typedef struct TSML_APDU_PROPERTIES {
    uint16_t mask;
    uint16_t segmentation;    /* 0x02 */
    uint32_t max_apdu;        /* 0x01 */
    uint32_t max_segments;    /* 0x04 */
    uint32_t window_size;     /* 0x08 */
    uint32_t segment_timeout; /* 0x10 */
    uint32_t apdu_timeout;    /* 0x20 */
    uint32_t retries;         /* 0x40 */
} TSML_APDU_PROPERTIES;

/* Bits of TSML_APDU_PROPERTIES.mask. */
enum {
    TSML_PROP_MAX_APDU = 0x01,
    TSML_PROP_SEGMENTATION = 0x02,
    TSML_PROP_MAX_SEGMENTS = 0x04,
    TSML_PROP_WINDOW_SIZE = 0x08,
    TSML_PROP_SEGMENT_TIMEOUT = 0x10,
    TSML_PROP_APDU_TIMEOUT = 0x20,
    TSML_PROP_RETRIES = 0x40
};

/* Messages with code and status only, or with a short fixed body. */
typedef struct TSML_SHORT_MSG {
    uint16_t code;
    uint16_t status;
} TSML_SHORT_MSG;

typedef struct TSML_TSM_MSG { /* 0x0E00/0x0E01 and the ReqACK of TSM requests */
    uint16_t code;
    uint16_t status;
    uint32_t tsm_index;
    uint32_t tsm_id;
} TSML_TSM_MSG;

typedef struct TSML_REGISTER_MSG {
    uint16_t code;
    uint16_t status;
    TSML_REGISTER_DATA data;
} TSML_REGISTER_MSG;

typedef struct TSML_REGISTER_ACK_MSG {
    uint16_t code;
    uint16_t status;
    TSML_REGISTER_ACK_DATA data;
} TSML_REGISTER_ACK_MSG;

typedef struct TSML_APDU_PROPERTIES_MSG {
    uint16_t code;
    uint16_t status;
    TSML_APDU_PROPERTIES props;
} TSML_APDU_PROPERTIES_MSG;

typedef struct TSML_U32_MSG { /* 0x0802, 0x0803, and the ReqACK of 0x0804 */
    uint16_t code;
    uint16_t status;
    uint32_t value;
} TSML_U32_MSG;

typedef struct TSML_U16_MSG { /* 0x0805, and the ReqACKs of 0x0806 and 0x0809 */
    uint16_t code;
    uint16_t status;
    uint16_t value;
} TSML_U16_MSG;

typedef struct TSML_DCC_GTW_MSG { /* 0x0808; 0x0809 is the same without the value */
    uint16_t code;
    uint16_t status;
    NADDRESS device;
    uint16_t value;
} TSML_DCC_GTW_MSG;

#pragma pack(pop)

/* Requests of a library; each is answered by one ReqACK with the same code. */
enum {
    HIGH_REQ_REGISTER = 0x0800,
    HIGH_REQ_SET_APDU_PROPERTIES = 0x0801,
    HIGH_REQ_SET_PROCESS_ID = 0x0802,
    HIGH_REQ_RESET_PROCESS_ID = 0x0803,
    HIGH_REQ_NEW_PROCESS_ID = 0x0804,
    HIGH_REQ_SET_DCC_VALUE = 0x0805,
    HIGH_REQ_GET_DCC_VALUE = 0x0806,
    HIGH_REQ_IOCTL = 0x0807,
    HIGH_REQ_SET_DCC_VALUE_GTW = 0x0808,
    HIGH_REQ_GET_DCC_VALUE_GTW = 0x0809,
    HIGH_REQ_ABORT_CLI = 0x0C00,
    HIGH_REQ_CONF_SERV = 0x0D00,
    HIGH_REQ_UNCONF_SERV = 0x0D01,
    HIGH_REQ_SRV_RELEASE = 0x0E00,
    HIGH_REQ_UNCONF_RELEASE = 0x0E01,
    HIGH_REQ_CONF_SERV_RESPONSE = 0x0E02,
    HIGH_REQ_ERROR = 0x0E03,
    HIGH_REQ_REJECT = 0x0E04,
    HIGH_REQ_ABORT_SRV = 0x0E05
};

/* Messages the service sends unasked. */
enum {
    LOW_REQ_CONFIRMATION = 0x0400,
    LOW_REQ_ABORT = 0x0600,
    LOW_REQ_CONF_SERV_IND = 0x0700,
    LOW_REQ_UNCONF_SERV_IND = 0x0701
};

/* TSML_STATUS: the status word of a ReqACK. */
enum {
    TSML_STATUS_OK = 0,
    TSML_STATUS_REGISTER_REFUSED = 1,
    TSML_STATUS_IOCTL_FAILED = 2,
    TSML_STATUS_INVALID = 4,
    TSML_STATUS_NO_RESOURCES = 6,
    TSML_STATUS_DUPLICATE_PID = 8,
    TSML_STATUS_BAD_CONFIG = 9,
    TSML_STATUS_BAD_TSM = 256,
    TSML_STATUS_257 = 257,
    TSML_STATUS_NO_TRANSACTION = 258,
    TSML_STATUS_RESPONSE_TOO_LONG = 259,
    TSML_STATUS_REQUEST_TOO_LONG = 260,
    TSML_STATUS_NO_SEGMENTATION = 263,
    TSML_STATUS_DCC_DISABLED = 264,
    TSML_STATUS_VERSION = 265
};

/* Message sizes the receivers check against. */
enum {
    TSML_MSG_HEADER_SIZE = 68,
    TSML_REGISTER_MSG_SIZE = 52,
    TSML_REGISTER_ACK_MSG_SIZE = 28,
    TSML_APDU_PROPERTIES_MSG_SIZE = 32,
    TSML_TSM_MSG_SIZE = 12
};

/* The longest message either end of the pipe link takes; a longer frame ends
 * the link before anything is allocated for it. */
#define TSML_PIPE_MAX_FRAME 0x100000u

#define TSML_LIBRARY_VERSION_MAJOR 4
#define TSML_LIBRARY_VERSION_MINOR 2

#ifdef __cplusplus
#include <cstddef>
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the pipe link is little-endian");
static_assert(sizeof(TSML_MSG_HEADER) == TSML_MSG_HEADER_SIZE);
static_assert(offsetof(TSML_MSG_HEADER, params) == 12);
static_assert(offsetof(TSML_MSG_HEADER, data_len) == 64);
static_assert(sizeof(TSML_TRANS_PARAMS) == 52);
static_assert(offsetof(TSML_TRANS_PARAMS, own_addr) == 16 - 12);
static_assert(offsetof(TSML_TRANS_PARAMS, peer_addr) == 28 - 12);
static_assert(offsetof(TSML_TRANS_PARAMS, apdu_timeout) == 40 - 12);
static_assert(offsetof(TSML_TRANS_PARAMS, segmented_accepted) == 52 - 12);
static_assert(offsetof(TSML_TRANS_PARAMS, segmentation) == 54 - 12);
static_assert(offsetof(TSML_TRANS_PARAMS, segment_timeout) == 60 - 12);
static_assert(sizeof(TSML_REGISTER_DATA) == 48);
static_assert(offsetof(TSML_REGISTER_DATA, num_client_tsms) == 16);
static_assert(offsetof(TSML_REGISTER_DATA, segmentation) == 32);
static_assert(offsetof(TSML_REGISTER_DATA, max_segments) == 36);
static_assert(offsetof(TSML_REGISTER_DATA, pid_capacity) == 44);
static_assert(sizeof(TSML_REGISTER_MSG) == TSML_REGISTER_MSG_SIZE);
static_assert(sizeof(TSML_REGISTER_ACK_DATA) == 24);
static_assert(offsetof(TSML_REGISTER_ACK_DATA, own_addr) == 8);
static_assert(offsetof(TSML_REGISTER_ACK_DATA, user_id) == 20);
static_assert(sizeof(TSML_REGISTER_ACK_MSG) == TSML_REGISTER_ACK_MSG_SIZE);
static_assert(sizeof(TSML_APDU_PROPERTIES) == 28);
static_assert(offsetof(TSML_APDU_PROPERTIES, retries) == 24);
static_assert(sizeof(TSML_APDU_PROPERTIES_MSG) == TSML_APDU_PROPERTIES_MSG_SIZE);
static_assert(sizeof(TSML_TSM_MSG) == TSML_TSM_MSG_SIZE);
static_assert(sizeof(TSML_U32_MSG) == 8);
static_assert(sizeof(TSML_U16_MSG) == 6);
static_assert(sizeof(TSML_DCC_GTW_MSG) == 18);
static_assert(offsetof(TSML_DCC_GTW_MSG, value) == 16);
#endif

#endif
