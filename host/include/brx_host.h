/* The supervisory host's runtime interface, shared by the host (libbrxsim.so,
 * libbrxsimex.so, brxhost), the driver plug-in and the driver management
 * library. Every record is byte-packed; pointers are native. Client ids are
 * u8 (BRX_NO_CLIENT none), results u16 (0 success unless a call says
 * otherwise), times int64_t seconds since 1970.
 *
 * Threads: every call may be made from any thread; calls on one client id
 * from several threads are serialised inside the host. Buffers passed in are
 * the caller's; lists the host hands out are freed with their release call. */
#ifndef BRX_HOST_H
#define BRX_HOST_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#define BRX_STATIC_ASSERT static_assert
#else
#define BRX_STATIC_ASSERT _Static_assert
#endif

#define BRX_EXPORT __attribute__((visibility("default")))

#define BRX_NO_CLIENT 255u

/* Results of the host calls. */
#define BRX_OK 0u
#define BRX_TIMEOUT 1u            /* a wait ended without a message */
#define BRX_ERR_PARAM 2u          /* a null or malformed argument */
#define BRX_ERR_CLIENT 3u         /* unknown client id */
#define BRX_ERR_NOT_FOUND 4u      /* unknown name, alert, key or handle */
#define BRX_ERR_NO_TAG 5u         /* tag id at or above the number of ids */
#define BRX_ERR_DELETED 6u        /* tag id of a deleted tag */
#define BRX_ERR_SPACE 7u          /* a buffer too small for the answer */
#define BRX_ERR_REFUSED 8u        /* the host refuses the request */
#define BRX_ERR_IO 9u             /* a file could not be read or written */
#define BRX_ERR_FULL 10u          /* no free client id */
#define BRX_MSG_DELIVERED 0x8000u /* a wait or get delivered a message */

/* Login results (negative: refused). */
#define UM_OK 0
#define UM_WRONG_PASSWORD (-1005)
#define UM_UNKNOWN_USER (-1006)
#define UM_CANCELLED (-1007)
#define UM_USER_DISABLED (-1008)

/* Host message codes. */
#define BRX_MSG_SHUTDOWN 0u
#define BRX_MSG_TAG_VALUE 1u
#define BRX_MSG_ALERT 8u
#define BRX_MSG_ALERT_ERASED 9u
#define BRX_ALERT_FLAG_ACKNOWLEDGED 2u
#define BRX_ALERT_FLAG_ENDED 4u

/* Host tag types (formats). */
#define BRX_TYPE_INT16 0u
#define BRX_TYPE_UINT16 1u
#define BRX_TYPE_FLOAT 3u
#define BRX_TYPE_INT32 4u
#define BRX_TYPE_UINT32 5u
#define BRX_TYPE_DIGITAL 6u
#define BRX_TYPE_TEXT 7u

#define BRX_GATE_FLAG_OFFLINE 1u

/* File kinds of BrxGetFilePathSufix and ZfrGetFileName. */
#define BRX_PATH_WORKDIR 4u
#define BRX_PATH_IMAGES 8u
#define BRX_FILE_MACRO 6u

#define BRX_APP_ITEM_WINDOW 112u

#pragma pack(push, 1)

/* One message of a client's queue. */
typedef struct BRX_MSG {
    uint16_t code;
    uint8_t reserved1[2];
    uint32_t id; /* tag id or alert id */
    uint8_t flags;
    uint8_t reserved2[7];
    double value;
} BRX_MSG;
BRX_STATIC_ASSERT(offsetof(BRX_MSG, id) == 4, "BRX_MSG id");
BRX_STATIC_ASSERT(offsetof(BRX_MSG, flags) == 8, "BRX_MSG flags");
BRX_STATIC_ASSERT(offsetof(BRX_MSG, value) == 16, "BRX_MSG value");
BRX_STATIC_ASSERT(sizeof(BRX_MSG) == 24, "BRX_MSG size");

/* The host's tag definition; the caller sets size to sizeof(BRX_TAG_DEF). */
#define BRX_TAG_NAME_SIZE 310
#define BRX_TAG_ODBC_LOGGED 0x04u
typedef struct BRX_TAG_DEF {
    uint16_t size;
    char name[BRX_TAG_NAME_SIZE];
    uint32_t history; /* not 0: the host records the tag's history itself */
    uint8_t reserved1[66];
    uint16_t type;
    uint8_t reserved2[320];
    uint8_t loggers; /* BRX_TAG_ODBC_LOGGED: the ODBC logger records the tag */
    uint8_t reserved3[595];
} BRX_TAG_DEF;
BRX_STATIC_ASSERT(offsetof(BRX_TAG_DEF, name) == 2, "BRX_TAG_DEF name");
BRX_STATIC_ASSERT(offsetof(BRX_TAG_DEF, history) == 312, "BRX_TAG_DEF history");
BRX_STATIC_ASSERT(offsetof(BRX_TAG_DEF, type) == 382, "BRX_TAG_DEF type");
BRX_STATIC_ASSERT(offsetof(BRX_TAG_DEF, loggers) == 704, "BRX_TAG_DEF loggers");
BRX_STATIC_ASSERT(sizeof(BRX_TAG_DEF) == 1300, "BRX_TAG_DEF size");

/* One record of a history file, written to disk byte for byte. */
#define BRX_HIST_KIND_VALUE 2u
typedef struct BRX_HIST_REC {
    uint32_t tagId;
    uint32_t time; /* seconds since 1970 */
    uint16_t milliseconds;
    uint16_t kind;
    double value;
    uint8_t zero[256];
} BRX_HIST_REC;
BRX_STATIC_ASSERT(offsetof(BRX_HIST_REC, value) == 12, "BRX_HIST_REC value");
BRX_STATIC_ASSERT(sizeof(BRX_HIST_REC) == 276, "BRX_HIST_REC size");

/* Selects the records of one tag with from <= time <= to. */
typedef struct BRX_HIST_QUERY {
    uint32_t tagId;
    uint32_t from;
    uint32_t to;
    uint16_t reserved;
} BRX_HIST_QUERY;
BRX_STATIC_ASSERT(sizeof(BRX_HIST_QUERY) == 14, "BRX_HIST_QUERY size");

#define BRX_HIST_READ 1u
#define BRX_HIST_WRITE 2u

/* The extended alert definition: a byte array with these field offsets. */
#define BRX_ALERT_DEF_EXP_SIZE 1364
typedef struct BRX_ALERT_DEF_EXP {
    uint8_t bytes[BRX_ALERT_DEF_EXP_SIZE];
} BRX_ALERT_DEF_EXP;
BRX_STATIC_ASSERT(sizeof(BRX_ALERT_DEF_EXP) == 1364, "BRX_ALERT_DEF_EXP size");
enum {
    BRX_ADE_SIZE = 0,           /* u32 */
    BRX_ADE_FAMILY = 4,         /* 66 bytes */
    BRX_ADE_SEVERITY = 70,      /* u16 */
    BRX_ADE_TARGETS = 72,       /* u32 */
    BRX_ADE_ZONE = 76,          /* u16 */
    BRX_ADE_ATTRIBUTES = 78,    /* u16 */
    BRX_ADE_HELP = 80,          /* 9 bytes */
    BRX_ADE_TEXT = 89,          /* 255 bytes */
    BRX_ADE_ACTION_FLAGS = 344, /* u32 */
    BRX_ADE_START_MACRO = 348,  /* 9 bytes */
    BRX_ADE_ACK_MACRO = 357,    /* 9 bytes */
    BRX_ADE_END_MACRO = 366,    /* 9 bytes */
    BRX_ADE_ACCESS_LIST = 384,  /* u32 */
    BRX_ADE_VALUE_392 = 392,    /* u32 */
    BRX_ADE_IMAGE = 400,        /* 64 bytes */
    BRX_ADE_ZONE_NAME = 464,    /* 64 bytes */
    BRX_ADE_RECIPIENTS = 528,   /* u32; starts the 528-byte messaging block */
    BRX_ADE_PRINTER_FILE = 532, /* 260 bytes */
    BRX_ADE_VOICE_FILE = 792,   /* 260 bytes */
    BRX_ADE_SYNTHESIZED = 1052, /* u8 */
    BRX_ADE_USER_FIELDS = 1056, /* 5 x 33 bytes */
    BRX_ADE_WINDOW = 1236,      /* 64 bytes */
    BRX_ADE_CONTEXT = 1300,     /* 64 bytes */
    BRX_ADE_FAMILY_SIZE = 66,
    BRX_ADE_HELP_SIZE = 9,
    BRX_ADE_TEXT_SIZE = 255,
    BRX_ADE_MACRO_SIZE = 9,
    BRX_ADE_NAME_SIZE = 64, /* image, zone name, window, context */
    BRX_ADE_FILE_SIZE = 260,
    BRX_ADE_USER_FIELD_SIZE = 33,
    BRX_ADE_USER_FIELD_COUNT = 5,
    BRX_ADE_MESSAGING_SIZE = 528
};

/* The block of an alarm start that carries its actions. */
typedef struct BRX_ALARM_ACTIONS {
    uint32_t size; /* sizeof(BRX_ALARM_ACTIONS) */
    uint32_t actionFlags;
    char startMacro[9];
    char ackMacro[9];
    char endMacro[9];
    uint8_t reserved[5];
} BRX_ALARM_ACTIONS;
BRX_STATIC_ASSERT(sizeof(BRX_ALARM_ACTIONS) == 40, "BRX_ALARM_ACTIONS size");

/* The recipients and files of an alarm: the definition's bytes 528 to 1055. */
typedef struct BRX_ALARM_MESSAGING {
    uint32_t recipientsGroup;
    char printerFile[260];
    char voiceFile[260];
    uint8_t synthesized;
    uint8_t reserved[3];
} BRX_ALARM_MESSAGING;
BRX_STATIC_ASSERT(sizeof(BRX_ALARM_MESSAGING) == BRX_ADE_MESSAGING_SIZE, "BRX_ALARM_MESSAGING");

/* The record of BrxStartAlarmEx; size holds sizeof(BRX_ALARM_START). */
typedef struct BRX_ALARM_START {
    uint32_t size;
    const char* family;
    const char* text;
    uint16_t severity;
    uint8_t reserved1[2];
    uint32_t targets;
    uint16_t zone;
    uint8_t reserved2[2];
    const char* helpFile;
    uint16_t attributes;
    uint8_t reserved3[2];
    uint32_t startTime; /* seconds since 1970 */
    uint16_t milliseconds;
    uint16_t value38;
    uint16_t value40;
    uint8_t reserved4[2];
    BRX_ALARM_ACTIONS actions;
    uint32_t accessList;
    uint32_t value88;
    BRX_ALARM_MESSAGING messaging;
    const char* image;
    const char* zoneName;
    uint16_t userFieldCount;
    uint8_t reserved5[2];
    const char (*userFields)[BRX_ADE_USER_FIELD_SIZE];
    const char* window;
    const char* context;
} BRX_ALARM_START;
BRX_STATIC_ASSERT(offsetof(BRX_ALARM_START, family) == 4, "BRX_ALARM_START family");
BRX_STATIC_ASSERT(offsetof(BRX_ALARM_START, actions) % 4 == 0, "BRX_ALARM_START actions");
BRX_STATIC_ASSERT(offsetof(BRX_ALARM_START, accessList) ==
                      offsetof(BRX_ALARM_START, actions) + sizeof(BRX_ALARM_ACTIONS),
                  "BRX_ALARM_START access list");
BRX_STATIC_ASSERT(sizeof(BRX_ALARM_START) == 676, "BRX_ALARM_START size");

/* The local station's configuration, starting with its name. */
#define BRX_STATION_NAME_SIZE 64
typedef struct BRX_STATION_CFG {
    char stationName[BRX_STATION_NAME_SIZE];
    uint8_t reserved[192];
} BRX_STATION_CFG;
BRX_STATIC_ASSERT(sizeof(BRX_STATION_CFG) == 256, "BRX_STATION_CFG size");

/* One entry of a list the host hands out (groups, items, images, levels). */
#define BRX_LIST_NAME_SIZE 64
typedef struct BRX_LIST_ITEM {
    uint32_t value; /* group bit or number; 0 for plain names */
    char name[BRX_LIST_NAME_SIZE];
} BRX_LIST_ITEM;
BRX_STATIC_ASSERT(sizeof(BRX_LIST_ITEM) == 68, "BRX_LIST_ITEM size");

/* ---- Records of the driver plug-in's interface ---- */

/* Filled by the plug-in's cold start, cleared by its end; kept by the host. */
typedef struct XDI_DRIVER_CONTEXT {
    void* tags;
    void* client;
    uint8_t hostClientId;
    uint8_t reserved[3];
    uint32_t driverNumber;
} XDI_DRIVER_CONTEXT;
BRX_STATIC_ASSERT(offsetof(XDI_DRIVER_CONTEXT, hostClientId) == 16, "XDI_DRIVER_CONTEXT id");
BRX_STATIC_ASSERT(sizeof(XDI_DRIVER_CONTEXT) == 24, "XDI_DRIVER_CONTEXT size");

/* The argument of every XdiMain call. */
typedef struct XDI_CALL {
    XDI_DRIVER_CONTEXT* context;
    uint32_t operation;
    uint32_t driverNumber;
    void* data;
} XDI_CALL;
BRX_STATIC_ASSERT(offsetof(XDI_CALL, operation) == 8, "XDI_CALL operation");
BRX_STATIC_ASSERT(offsetof(XDI_CALL, data) == 16, "XDI_CALL data");
BRX_STATIC_ASSERT(sizeof(XDI_CALL) == 24, "XDI_CALL size");

#define XDI_OP_COLD_START 1u
#define XDI_OP_WARM_START 2u
#define XDI_OP_PARSE 3u
#define XDI_OP_READ 5u
#define XDI_OP_WRITE 7u
#define XDI_OP_END 11u
#define XDI_OP_INFO 14u
#define XDI_OP_BROWSE 16u

/* The data of the cold start. */
typedef struct XDI_COLD_START {
    uint8_t reserved[16];
    uint32_t commTimeout;
} XDI_COLD_START;
BRX_STATIC_ASSERT(offsetof(XDI_COLD_START, commTimeout) == 16, "XDI_COLD_START timeout");
BRX_STATIC_ASSERT(sizeof(XDI_COLD_START) == 20, "XDI_COLD_START size");

/* A parsed tag address, kept by the host in the tag's record. */
typedef struct XDI_TAG_ADDR {
    uint32_t device;
    uint32_t property;
    uint32_t reference;
    uint32_t kind;
    uint32_t constant32;
} XDI_TAG_ADDR;
BRX_STATIC_ASSERT(sizeof(XDI_TAG_ADDR) == 20, "XDI_TAG_ADDR size");

/* The data of the address parser. */
typedef struct XDI_TAG_DEF {
    const char* address;
    uint32_t tagId;
    uint32_t tagType;
    uint8_t reserved[4];
    XDI_TAG_ADDR parsed;
} XDI_TAG_DEF;
BRX_STATIC_ASSERT(offsetof(XDI_TAG_DEF, tagId) == 8, "XDI_TAG_DEF tag id");
BRX_STATIC_ASSERT(offsetof(XDI_TAG_DEF, parsed) == 20, "XDI_TAG_DEF parsed");
BRX_STATIC_ASSERT(sizeof(XDI_TAG_DEF) == 40, "XDI_TAG_DEF size");

/* The data of single reads and writes; capacity is the value buffer's size. */
typedef struct XDI_TAG_IO {
    const char* address;
    XDI_TAG_ADDR parsed;
    uint32_t tagType;
    uint32_t capacity;
    uint8_t reserved[4];
    void* value;
} XDI_TAG_IO;
BRX_STATIC_ASSERT(offsetof(XDI_TAG_IO, parsed) == 8, "XDI_TAG_IO parsed");
BRX_STATIC_ASSERT(offsetof(XDI_TAG_IO, tagType) == 28, "XDI_TAG_IO type");
BRX_STATIC_ASSERT(offsetof(XDI_TAG_IO, capacity) == 32, "XDI_TAG_IO capacity");
BRX_STATIC_ASSERT(offsetof(XDI_TAG_IO, value) == 40, "XDI_TAG_IO value");
BRX_STATIC_ASSERT(sizeof(XDI_TAG_IO) == 48, "XDI_TAG_IO size");

/* The data of the description operation. */
typedef struct XDI_INFO {
    uint32_t value82;
    const char* title;
    const char* banner;
    uint32_t value16;
    uint32_t value2;
    uint8_t reserved[8];
    uint32_t value36;
} XDI_INFO;
BRX_STATIC_ASSERT(offsetof(XDI_INFO, value16) == 20, "XDI_INFO value16");
BRX_STATIC_ASSERT(sizeof(XDI_INFO) == 40, "XDI_INFO size");

/* The data of the browse operation: the host's text buffer of 256 bytes. */
typedef struct XDI_BROWSE_TEXT {
    char* address;
} XDI_BROWSE_TEXT;
BRX_STATIC_ASSERT(sizeof(XDI_BROWSE_TEXT) == 8, "XDI_BROWSE_TEXT size");

/* One address the plug-in offers as a tag. */
typedef struct XDI_BROWSE_ENTRY {
    char address[560];
    uint16_t tagType;
} XDI_BROWSE_ENTRY;
BRX_STATIC_ASSERT(sizeof(XDI_BROWSE_ENTRY) == 562, "XDI_BROWSE_ENTRY size");

/* The record of XdiBrowseEx and XdiBrowseFree; size = sizeof(XDI_BROWSE). */
typedef struct XDI_BROWSE {
    uint32_t size;
    uint32_t count;
    XDI_BROWSE_ENTRY* entries;
} XDI_BROWSE;
BRX_STATIC_ASSERT(sizeof(XDI_BROWSE) == 16, "XDI_BROWSE size");

/* One host tag the plug-in refers to as a control tag. */
typedef struct XDI_XREF_ENTRY {
    uint32_t tagId;
    char name[48];
} XDI_XREF_ENTRY;
BRX_STATIC_ASSERT(sizeof(XDI_XREF_ENTRY) == 52, "XDI_XREF_ENTRY size");

#pragma pack(pop)

/* The plug-in's exports, as the host binds them. */
typedef int (*XdiMainFn)(XDI_CALL* call);
typedef int (*XdiBrowseExFn)(uint32_t hostValue, XDI_BROWSE* browse);
typedef int (*XdiBrowseFreeFn)(uint32_t hostValue, XDI_BROWSE* browse);
typedef uint16_t (*BrxXRefGetXdiBcnDataFn)(XDI_XREF_ENTRY** entries, uint16_t* count);
typedef uint16_t (*BrxXRefReleaseXdiBcnDataFn)(XDI_XREF_ENTRY* entries);

/* ---- Clients ---- */
BRX_EXPORT uint16_t BrxMkClient(const char* name, uint32_t mode, uint32_t reserved, uint8_t* id);
BRX_EXPORT uint16_t BrxRmClient(uint8_t id);
BRX_EXPORT uint16_t BrxGetClientPID(uint8_t id, uint32_t reserved, uint32_t* pid,
                                    uint32_t* threadId);
BRX_EXPORT uint16_t BrxGetUserName(uint8_t id, char* name, uint32_t size);
BRX_EXPORT uint16_t BrxGetApplicationName(uint8_t id, char* name, uint32_t size);
BRX_EXPORT uint16_t BrxGetLocalStationCfg(uint8_t id, BRX_STATION_CFG* cfg, uint32_t r1,
                                          uint32_t r2, uint32_t r3, uint32_t r4, uint32_t r5);

/* ---- Message queues ---- */
BRX_EXPORT uint16_t BrxWaitMsg(uint8_t id, BRX_MSG* msg, uint32_t timeoutMs);
BRX_EXPORT uint16_t BrxGetMsg(uint8_t id, BRX_MSG* msg);
BRX_EXPORT uint16_t BrxPostMsg(uint8_t id, uint8_t to, const BRX_MSG* msg);
BRX_EXPORT uint16_t BrxSendMsg(uint8_t id, uint8_t to, const BRX_MSG* msg, uint32_t timeoutMs);
BRX_EXPORT uint16_t BrxClearMsgQueue(uint8_t id);
BRX_EXPORT uint16_t BrxGetMsgQueueCount(uint8_t id, uint32_t* count);
/* mode 1 subscribes code-1 messages of the count tags, 2 cancels. */
BRX_EXPORT uint16_t BrxRqGateMsg(uint8_t id, uint32_t count, const uint32_t* tagIds, uint32_t mode);
/* mode 1 subscribes code-8/9 messages of alerts within the ranges, 2 cancels. */
BRX_EXPORT uint16_t BrxRqAlertMsg(uint8_t id, uint32_t mode, uint32_t reserved1,
                                  uint32_t severityFrom, uint32_t severityTo, int32_t targetMask,
                                  uint32_t zoneFrom, uint32_t zoneTo, uint32_t reserved2,
                                  uint32_t reserved3);

/* ---- Tags ---- */
BRX_EXPORT uint16_t BrxGetGateCount(uint8_t id, uint32_t* idCount, uint32_t* liveCount, uint32_t r1,
                                    uint32_t r2);
BRX_EXPORT uint16_t BrxGetTagDef(uint8_t id, uint32_t tagId, BRX_TAG_DEF* def);
/* mode 1: by def->name, searching ids from first on. */
BRX_EXPORT uint16_t BrxFindTagDef(uint8_t id, uint32_t first, const BRX_TAG_DEF* def, uint32_t mode,
                                  uint32_t* tagId);
BRX_EXPORT uint16_t BrxAddTagDef(uint8_t id, const BRX_TAG_DEF* def);
BRX_EXPORT uint16_t BrxChangeTagDef(uint8_t id, uint32_t tagId, const BRX_TAG_DEF* def);
BRX_EXPORT uint16_t BrxDeleteTagDef(uint8_t id, uint32_t tagId);
BRX_EXPORT uint16_t BrxGetGateId(uint8_t id, const char* name, uint32_t* tagId);
BRX_EXPORT uint16_t BrxGetGateIdByAddressStr(uint8_t id, uint8_t driver, const char* address,
                                             uint32_t* tagId);
/* name receives at most BRX_TAG_NAME_SIZE bytes. */
BRX_EXPORT uint16_t BrxGetGateName(uint8_t id, uint32_t tagId, char* name);
BRX_EXPORT uint16_t BrxGetGateFormat(uint8_t id, uint32_t tagId, uint32_t* format);
BRX_EXPORT uint16_t BrxGetGateFlags(uint8_t id, uint32_t tagId, uint32_t* flags);
/* Sets (on != 0) or clears the bits of mask in the tag's flags. */
BRX_EXPORT uint16_t BrxSetGateFlag(uint8_t id, uint32_t tagId, uint32_t mask, uint32_t on);
BRX_EXPORT uint16_t BrxGetGateLimits(uint8_t id, uint32_t tagId, double* low, double* high);
BRX_EXPORT uint16_t BrxGetTagByPrefixCount(uint8_t id, const char* prefix, uint32_t* count,
                                           uint32_t r1, uint32_t r2);
BRX_EXPORT uint16_t BrxGetTagByPrefix(uint8_t id, const char* prefix, uint32_t first, uint32_t max,
                                      uint32_t* tagIds, uint32_t* got, uint32_t reserved);
/* Selectors 11 and 13 both give the current value. */
BRX_EXPORT uint16_t BrxGetGateVal(uint8_t id, uint32_t selector, uint32_t tagId, double* value,
                                  uint32_t r1, uint32_t r2);
BRX_EXPORT uint16_t BrxGetGateStr(uint8_t id, uint32_t selector, uint32_t tagId, char* text,
                                  uint32_t size, uint32_t reserved);
BRX_EXPORT uint16_t BrxPutGateVal(uint8_t id, uint32_t tagId, uint32_t mode, double value,
                                  uint32_t r1, uint32_t r2);
BRX_EXPORT uint16_t BrxPutGateStr(uint8_t id, uint32_t tagId, uint32_t mode, const char* text,
                                  uint32_t reserved);
/* Converts a raw value in the tag's format into its engineering value. */
BRX_EXPORT uint16_t BrxCook(uint8_t id, uint32_t tagId, uint32_t raw, double* value);

/* ---- Alerts ---- */
BRX_EXPORT uint16_t BrxStartAlarm(uint8_t id, const char* family, const char* text,
                                  uint16_t severity, uint32_t targets, uint16_t zone,
                                  const char* helpFile, uint16_t attributes, int64_t startTime,
                                  uint16_t milliseconds, uint16_t value38, uint16_t value40,
                                  const BRX_ALARM_ACTIONS* actions, uint32_t accessList,
                                  uint32_t value88, const BRX_ALARM_MESSAGING* messaging,
                                  const char* image, const char* zoneName, uint16_t userFieldCount,
                                  const char (*userFields)[BRX_ADE_USER_FIELD_SIZE],
                                  uint32_t* alertId);
/* Exported by libbrxsimex.so only. */
BRX_EXPORT uint16_t BrxStartAlarmEx(uint8_t id, const BRX_ALARM_START* start, uint32_t* alertId);
#define BRX_STAMP_ACKNOWLEDGE 2u
#define BRX_STAMP_END 4u
BRX_EXPORT uint16_t BrxStampAlert(uint8_t id, uint32_t count, const uint32_t* alertIds,
                                  uint32_t action, int64_t time, uint16_t milliseconds,
                                  uint32_t reserved);
BRX_EXPORT uint16_t BrxCancelAlarm(uint8_t id, uint32_t alertId);

/* ---- History files ---- */
BRX_EXPORT uint16_t BrxYfqOpenEx(uint8_t id, uint32_t r1, uint32_t mode, uint32_t r2,
                                 const BRX_HIST_QUERY* query, uint32_t* handle);
BRX_EXPORT uint16_t BrxYfqWriteEx(uint32_t handle, uint32_t reserved, uint32_t count,
                                  const BRX_HIST_REC* records, uint32_t* written);
BRX_EXPORT uint16_t BrxYfqReadEx(uint32_t handle, uint32_t* count, BRX_HIST_REC* records);
BRX_EXPORT uint16_t BrxYfqClose(uint32_t handle);
BRX_EXPORT uint16_t BrxYfqFlush(uint32_t handle);
BRX_EXPORT uint16_t BrxYfqGetNumOfRecs(uint32_t handle, uint32_t* count);
BRX_EXPORT uint16_t BrxYfqGetRecLengthEx(uint32_t handle, uint32_t* length);
BRX_EXPORT uint16_t BrxYfqReopenEx(uint32_t handle, uint32_t reserved);

/* ---- Files and environment ---- */
/* Kind 4: the working folder; kind 8: the image folder and, into extension,
 * the image files' extension without a dot. Folders end in "/". */
BRX_EXPORT uint16_t BrxGetFilePathSufix(uint32_t kind, char* path, uint32_t pathSize,
                                        char* extension, uint32_t extensionSize);
BRX_EXPORT uint16_t ZfrGetFileName(uint32_t kind, const char* name, char* path, uint32_t size);
BRX_EXPORT uint16_t BrxGetEnv(uint8_t id, const char* key, char* value, uint32_t size);

/* ---- Users ---- */
BRX_EXPORT int32_t UMCheckLogin(const char* user, const char* password);
BRX_EXPORT int32_t UMIsUserAdministrator(const char* user);
BRX_EXPORT uint16_t UMGetAccessGroupList(BRX_LIST_ITEM** items, uint32_t* count);
BRX_EXPORT uint16_t UMGetAlertGroupList(BRX_LIST_ITEM** items, uint32_t* count);

/* ---- Lists of the host's other libraries ---- */
BRX_EXPORT uint16_t BrxUtlGetAppItemNameList(uint8_t id, uint32_t kind, BRX_LIST_ITEM** items,
                                             uint32_t* count);
BRX_EXPORT void BrxUtlReleaseAppItemNameList(BRX_LIST_ITEM* items);
BRX_EXPORT uint16_t ZfrGetImageList(BRX_LIST_ITEM** items, uint32_t* count);
BRX_EXPORT uint16_t NethermodGetSubLevelList(BRX_LIST_ITEM** items, uint32_t* count);
BRX_EXPORT void BrxReleaseList(BRX_LIST_ITEM* items);
/* The macro editor is not available here: always non-zero. */
BRX_EXPORT int32_t MacrosDef(void* window);

/* ---- Utilities ---- */
/* '*' matches any run, '?' one character; the rest is literal and case-sensitive. */
BRX_EXPORT int32_t match(const char* mask, const char* text);
BRX_EXPORT uint32_t GetCRC32(const void* data, uint32_t length);
/* The text between the first '<' and the next '>': its length, -1 when none. */
BRX_EXPORT int32_t LstEStr2Str(const char* line, char* out, uint32_t size);

/* ---- Error log and main thread ---- */
/* One line in host-error.log of the working folder. */
BRX_EXPORT void BrxErr(int32_t code, const char* format, ...) __attribute__((format(printf, 2, 3)));
/* Queues fn(context) to the host's main thread and returns at once. */
BRX_EXPORT uint16_t BrxRunOnMainThread(void (*fn)(void* context), void* context);

#ifdef __cplusplus
}
#endif

#endif
