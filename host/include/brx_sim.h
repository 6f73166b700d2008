/* The host program's own side of libbrxsim.so: setting the host up, acting as
 * its operator and running its main thread. Plug-ins and the driver never
 * call these. */
#ifndef BRX_SIM_H
#define BRX_SIM_H

#include "brx_host.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One tag of the host's database; the id is its position among all tags. */
typedef struct BRX_SIM_TAG {
    const char* name;
    const char* address;
    uint32_t type;
    uint32_t driver;
    uint32_t history;
    uint32_t odbc;
    uint32_t deleted;
    double value;
} BRX_SIM_TAG;

/* One alert of the host's table, with every field of its start. */
typedef struct BRX_SIM_ALERT {
    uint32_t id;
    uint8_t client;
    uint8_t acknowledged;
    uint8_t ended;
    uint8_t extended; /* started with BrxStartAlarmEx */
    char family[BRX_ADE_FAMILY_SIZE];
    char text[BRX_ADE_TEXT_SIZE];
    char helpFile[BRX_ADE_HELP_SIZE];
    uint16_t severity;
    uint32_t targets;
    uint16_t zone;
    uint16_t attributes;
    int64_t startTime;
    uint16_t milliseconds;
    uint16_t value38;
    uint16_t value40;
    BRX_ALARM_ACTIONS actions;
    uint32_t accessList;
    uint32_t value88;
    BRX_ALARM_MESSAGING messaging;
    char image[BRX_ADE_NAME_SIZE];
    char zoneName[BRX_ADE_NAME_SIZE];
    char window[BRX_ADE_NAME_SIZE];
    char context[BRX_ADE_NAME_SIZE];
    uint16_t userFieldCount;
    char userFields[BRX_ADE_USER_FIELD_COUNT][BRX_ADE_USER_FIELD_SIZE];
} BRX_SIM_ALERT;

/* Working folder (absolute); the image folder is its "images/" sub-folder. */
BRX_EXPORT uint16_t BrxSimSetWorkDir(const char* path);
BRX_EXPORT uint16_t BrxSimSetUsersFile(const char* path);
/* Makes BrxGetClientPID answer a process id other than this process's. */
BRX_EXPORT void BrxSimSetForeignPid(int32_t on);
BRX_EXPORT void BrxSimSetStation(const char* name);
BRX_EXPORT void BrxSimSetUser(const char* name);
BRX_EXPORT uint16_t BrxSimSetEnv(const char* key, const char* value);
/* Returns the new tag's id in tagId. */
BRX_EXPORT uint16_t BrxSimAddTag(const BRX_SIM_TAG* tag, uint32_t* tagId);
/* Tag names, addresses and types; fills name and address up to their sizes. */
BRX_EXPORT uint16_t BrxSimGetTag(uint32_t tagId, BRX_SIM_TAG* tag, char* name, uint32_t nameSize,
                                 char* address, uint32_t addressSize);
BRX_EXPORT uint32_t BrxSimTagCount(void);
/* The parsed address the plug-in gave for the tag. */
BRX_EXPORT uint16_t BrxSimSetParsedAddress(uint32_t tagId, const XDI_TAG_ADDR* parsed);
BRX_EXPORT uint16_t BrxSimGetParsedAddress(uint32_t tagId, XDI_TAG_ADDR* parsed);

#define BRX_SIM_LIST_ACCESS_GROUPS 1u
#define BRX_SIM_LIST_ALERT_GROUPS 2u
#define BRX_SIM_LIST_WINDOWS 3u
#define BRX_SIM_LIST_SUBLEVELS 4u
#define BRX_SIM_LIST_IMAGES 5u
BRX_EXPORT uint16_t BrxSimAddListItem(uint32_t list, uint32_t value, const char* name);

/* Users: the password is hashed (yescrypt) before it is stored. */
BRX_EXPORT uint16_t BrxSimAddUser(const char* name, const char* password, int32_t admin);

/* Enters an alert from a start record; extended marks one of BrxStartAlarmEx. */
BRX_EXPORT uint16_t BrxSimStartAlarm(uint8_t id, const BRX_ALARM_START* start, int32_t extended,
                                     uint32_t* alertId);
/* Operator actions: action 2 acknowledges, 4 ends; erase removes the alert. */
BRX_EXPORT uint16_t BrxSimStampAlert(uint32_t alertId, uint32_t action);
BRX_EXPORT uint16_t BrxSimEraseAlert(uint32_t alertId);
/* While on, both alarm starts fail and give no id. */
BRX_EXPORT void BrxSimRefuseAlarms(int32_t on);
/* Copies at most max alerts in id order; returns how many there are. */
BRX_EXPORT uint32_t BrxSimListAlerts(BRX_SIM_ALERT* alerts, uint32_t max);

/* Code 0 to every client. */
BRX_EXPORT void BrxSimShutdown(void);

/* Runs the functions queued with BrxRunOnMainThread, in order, until
 * BrxSimStopMainThread was called and the queue is empty. */
BRX_EXPORT void BrxSimRunMainThread(void);
BRX_EXPORT void BrxSimStopMainThread(void);

#ifdef __cplusplus
}
#endif

#endif
