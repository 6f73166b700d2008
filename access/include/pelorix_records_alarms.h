/* Records of the alarm, event and change-of-value services. Texts are caller
 * strings referred to by pointer with their character set beside them (for
 * DBCS the pointer refers to a PELORIX_DBCS_STRING). */
#ifndef PELORIX_RECORDS_ALARMS_H
#define PELORIX_RECORDS_ALARMS_H

#include "pelorix_records_events.h"

/* Presence bits of PELORIX_COV_SUBS.Mask. */
#define PELORIX_COV_SUBS_INCREMENT 0x1u

/* Presence bits of PELORIX_COVP_INFO.Mask. */
#define PELORIX_COVP_CONF_FLAG 0x1u
#define PELORIX_COVP_LIFETIME 0x2u
#define PELORIX_COVP_INCREMENT 0x4u

/* Presence bit of PELORIX_EII.Mask. */
#define PELORIX_EII_LAST_RECEIVED 0x1u

/* Presence bits of PELORIX_ENRL_FILTER.Mask. */
#define PELORIX_ENRL_RECIPIENT 0x01u
#define PELORIX_ENRL_EVENT_STATE 0x02u
#define PELORIX_ENRL_EVENT_TYPE 0x04u
#define PELORIX_ENRL_PRIORITY 0x08u
#define PELORIX_ENRL_NOT_CLASS 0x10u

/* Transitions indexing the time stamps and priorities of an event summary. */
#define PELORIX_TRANSITION_TO_OFFNORMAL 0u
#define PELORIX_TRANSITION_TO_FAULT 1u
#define PELORIX_TRANSITION_TO_NORMAL 2u
#define PELORIX_TRANSITIONS 3u

/* MessageTextType of an event notification without text. */
#define PELORIX_NO_MESSAGE_TEXT (-1)

#pragma pack(push, 1)

/* One entry of the active-COV-subscriptions list. */
typedef struct PELORIX_COV_SUBS {
    DWORD Mask;
    PELORIX_RECIP_PROCESS Recipient;
    PELORIX_OBJ_PROP_REFERENCE MonitoredProp;
    BYTE ConfFlag;
    DWORD TimeRemaining;
    double Increment;
} PELORIX_COV_SUBS;

/* SubscribeCOVProperty parameters. */
typedef struct PELORIX_COVP_INFO {
    DWORD Mask;
    DWORD ProcessID;
    PELORIX_OBJECT_ID ObjectID;
    BYTE ConfFlag;
    DWORD Lifetime;
    PELORIX_PROP_REFERENCE MonitoredProp;
    double Increment;
} PELORIX_COVP_INFO;

/* SubscribeCOV parameters; Subscription 0 is a cancellation. */
typedef struct PELORIX_COV_CONTEXT {
    BYTE Subscription;
    DWORD ProcessID;
    PELORIX_OBJECT_ID ObjectID;
    BYTE NotifType;
    DWORD Lifetime;
} PELORIX_COV_CONTEXT;

typedef struct PELORIX_COV_NOTIF {
    DWORD ProcessID;
    PELORIX_OBJECT_ID DeviceID;
    PELORIX_OBJECT_ID ObjectID;
    DWORD Time;
    PELORIX_PROPERTY_VALUE* Values;
    DWORD ValuesCount;
} PELORIX_COV_NOTIF;

/* One GetEventInformation summary; Stamp and Priority are indexed by the
 * PELORIX_TRANSITION_ values. */
typedef struct PELORIX_EVENT_SUMM {
    PELORIX_OBJECT_ID ObjectID;
    DWORD State;
    PELORIX_BIT_STRING AckedTrans;
    PELORIX_TIME_STAMP Stamp[PELORIX_TRANSITIONS];
    DWORD NotifyType;
    PELORIX_BIT_STRING Enable;
    DWORD Priority[PELORIX_TRANSITIONS];
} PELORIX_EVENT_SUMM;

/* GetEventInformation result: Count is the capacity of Summary, ActualCount
 * the number of summaries the answer held. */
typedef struct PELORIX_EVENT_INFO_ACK {
    PELORIX_EVENT_SUMM* Summary;
    WORD Count;
    WORD ActualCount;
    BYTE MoreFlag;
} PELORIX_EVENT_INFO_ACK;

/* GetEventInformation request. */
typedef struct PELORIX_EII {
    DWORD Mask;
    PELORIX_OBJECT_ID LastReceived;
} PELORIX_EII;

typedef struct PELORIX_ALARM_SUMMARY {
    PELORIX_OBJECT_ID ObjectID;
    DWORD State;
    PELORIX_BIT_STRING Acked;
} PELORIX_ALARM_SUMMARY;

/* GetEnrollmentSummary request. */
typedef struct PELORIX_ENRL_FILTER {
    DWORD Mask;
    DWORD Ack;
    PELORIX_RECIP_PROCESS Recipient;
    DWORD EventState;
    DWORD EventType;
    BYTE MinPriority;
    BYTE MaxPriority;
    DWORD NotClass;
} PELORIX_ENRL_FILTER;

/* One GetEnrollmentSummary entry. */
typedef struct PELORIX_ENRL_SUMMARY {
    BYTE ContainsNotClass;
    PELORIX_OBJECT_ID ObjectID;
    DWORD EventType;
    DWORD EventState;
    BYTE Priority;
    DWORD NotClass;
} PELORIX_ENRL_SUMMARY;

/* Mandatory part of an event notification. */
typedef struct PELORIX_EN_MANDATORY {
    DWORD ProcessID;
    PELORIX_TIME_STAMP Stamp;
    DWORD NotClass;
    BYTE Priority;
    DWORD EventType;
    DWORD NotifyType;
} PELORIX_EN_MANDATORY;

/* Conditional part of an event notification. */
typedef struct PELORIX_EN_COND {
    BYTE AckRequired;
    DWORD FromState;
    DWORD ToState;
    PELORIX_NOTIFICATION_PARAMETER Values;
} PELORIX_EN_COND;

/* An event notification; CondParams is NULL when it has no conditional part. */
typedef struct PELORIX_EVENT_INFO {
    PELORIX_OBJECT_ID InitDevice;
    PELORIX_OBJECT_ID InitObject;
    int32_t MessageTextType;
    const void* MessageText;
    PELORIX_EN_MANDATORY* MandParams;
    PELORIX_EN_COND* CondParams;
} PELORIX_EVENT_INFO;

/* AcknowledgeAlarm parameters. */
typedef struct PELORIX_ACK_ALARM {
    DWORD ProcessID;
    PELORIX_OBJECT_ID ObjectID;
    DWORD EventState;
    PELORIX_TIME_STAMP TimeStamp;
    DWORD ParamNameType;
    const void* AckSource;
    PELORIX_TIME_STAMP AckTime;
} PELORIX_ACK_ALARM;

/* LifeSafetyOperation parameters. */
typedef struct PELORIX_LSI {
    DWORD ObjectIDPresent;
    DWORD ProcessID;
    DWORD CharacterSet;
    const void* ReqSource;
    DWORD Request;
    PELORIX_OBJECT_ID ObjectID;
} PELORIX_LSI;

#pragma pack(pop)

PELORIX_LAYOUT(offsetof(PELORIX_COV_SUBS, MonitoredProp) == 26);
PELORIX_LAYOUT(offsetof(PELORIX_COV_SUBS, Increment) == 47);
PELORIX_LAYOUT(sizeof(PELORIX_COV_SUBS) == 55);
PELORIX_LAYOUT(offsetof(PELORIX_COVP_INFO, MonitoredProp) == 21);
PELORIX_LAYOUT(sizeof(PELORIX_COVP_INFO) == 37);
PELORIX_LAYOUT(offsetof(PELORIX_COV_CONTEXT, Lifetime) == 14);
PELORIX_LAYOUT(sizeof(PELORIX_COV_CONTEXT) == 18);
PELORIX_LAYOUT(offsetof(PELORIX_COV_NOTIF, Values) == 24);
PELORIX_LAYOUT(sizeof(PELORIX_COV_NOTIF) == 28 + PELORIX_PTR_SIZE);
PELORIX_LAYOUT(offsetof(PELORIX_EVENT_SUMM, Stamp) == 26);
PELORIX_LAYOUT(offsetof(PELORIX_EVENT_SUMM, NotifyType) == 83);
PELORIX_LAYOUT(offsetof(PELORIX_EVENT_SUMM, Priority) == 101);
PELORIX_LAYOUT(sizeof(PELORIX_EVENT_SUMM) == 113);
PELORIX_LAYOUT(sizeof(PELORIX_EVENT_INFO_ACK) == PELORIX_PTR_SIZE + 5);
PELORIX_LAYOUT(sizeof(PELORIX_EII) == 12);
PELORIX_LAYOUT(sizeof(PELORIX_ALARM_SUMMARY) == 26);
PELORIX_LAYOUT(offsetof(PELORIX_ENRL_FILTER, EventState) == 30);
PELORIX_LAYOUT(offsetof(PELORIX_ENRL_FILTER, NotClass) == 40);
PELORIX_LAYOUT(sizeof(PELORIX_ENRL_FILTER) == 44);
PELORIX_LAYOUT(offsetof(PELORIX_ENRL_SUMMARY, NotClass) == 18);
PELORIX_LAYOUT(sizeof(PELORIX_ENRL_SUMMARY) == 22);
PELORIX_LAYOUT(offsetof(PELORIX_EN_MANDATORY, NotClass) == 23);
PELORIX_LAYOUT(sizeof(PELORIX_EN_MANDATORY) == 36);
PELORIX_LAYOUT(offsetof(PELORIX_EN_COND, Values) == 9);
PELORIX_LAYOUT(sizeof(PELORIX_EN_COND) == 9 + sizeof(PELORIX_NOTIFICATION_PARAMETER));
PELORIX_LAYOUT(offsetof(PELORIX_EVENT_INFO, MessageText) == 20);
PELORIX_LAYOUT(sizeof(PELORIX_EVENT_INFO) == 20 + 3 * PELORIX_PTR_SIZE);
PELORIX_LAYOUT(offsetof(PELORIX_ACK_ALARM, AckSource) == 39);
PELORIX_LAYOUT(sizeof(PELORIX_ACK_ALARM) == 58 + PELORIX_PTR_SIZE);
PELORIX_LAYOUT(offsetof(PELORIX_LSI, Request) == 12 + PELORIX_PTR_SIZE);
PELORIX_LAYOUT(sizeof(PELORIX_LSI) == 24 + PELORIX_PTR_SIZE);

#endif
