/* Parameters of I-Am, I-Have, Who-Is, Who-Has, ReadProperty, WriteProperty,
 * ReinitializeDevice, DeviceCommunicationControl, TimeSynchronization,
 * private transfer, TextMessage and CreateObject. Texts are caller strings
 * referred to by pointer with their character set beside them; the two
 * passwords are copied into an area inside their record. */
#ifndef PELORIX_RECORDS_SERVICES_H
#define PELORIX_RECORDS_SERVICES_H

#include "pelorix_records_actions.h"

/* The reinitialized-state of ReinitializeDevice. */
typedef uint32_t PELORIX_REINIT_TYPE;

/* The enable-disable of DeviceCommunicationControl: 0 enable, 1 disable,
 * 2 disable initiation. */
typedef uint32_t PELORIX_DCC_VALUE;

/* Who-Has selectors. */
#define PELORIX_WHO_HAS_BY_ID 0u
#define PELORIX_WHO_HAS_BY_NAME 1u

/* TextMessage class kinds. */
#define PELORIX_MSG_CLASS_NUMERIC 0u
#define PELORIX_MSG_CLASS_TEXT 1u

/* The password area: an ANSI, JIS C 6226 or ISO 8859-1 text with its
 * terminator, a PELORIX_DBCS_STRING, up to 81 UCS-2 units or up to 40 UCS-4
 * units, each followed by a zero unit. */
#define PELORIX_PASSWORD_AREA 164u

#pragma pack(push, 1)

typedef struct PELORIX_IAM_INFO {
    DWORD DeviceNumber;
    DWORD MaxAPDU;
    DWORD Segmentation;
    DWORD VendorID;
} PELORIX_IAM_INFO;

typedef struct PELORIX_IHAVE_INFO {
    DWORD DeviceNumber;
    PELORIX_OBJECT_ID ObjectID;
    DWORD ObjectNameType;
    const void* ObjectName;
} PELORIX_IHAVE_INFO;

/* Both limits -1: the request has no range. */
typedef struct PELORIX_WHO_IS_INFO {
    int32_t FilterMin;
    int32_t FilterMax;
} PELORIX_WHO_IS_INFO;

typedef struct PELORIX_WHO_HAS_INFO {
    int32_t FilterMin;
    int32_t FilterMax;
    DWORD Type;
    DWORD NameType;
    union {
        PELORIX_OBJECT_ID ID;
        const void* Name;
    };
} PELORIX_WHO_HAS_INFO;

typedef struct PELORIX_WHO_HAS_PARAM {
    DWORD Type;
    DWORD NameType;
    union {
        PELORIX_OBJECT_ID ID;
        const void* Name;
    };
} PELORIX_WHO_HAS_PARAM;

typedef struct PELORIX_READ_INFO {
    PELORIX_OBJECT_ID ObjectID;
    DWORD PropID;
    int32_t Index;
} PELORIX_READ_INFO;

typedef struct PELORIX_WRITE_INFO {
    PELORIX_OBJECT_ID ObjectID;
    DWORD PropID;
    int32_t Index;
    int32_t Priority;
    PELORIX_PROPERTY_CONTENTS* Value;
} PELORIX_WRITE_INFO;

typedef struct PELORIX_REINIT_DEV_INFO {
    PELORIX_REINIT_TYPE Type;
    DWORD PasswordType;
    BYTE Password[PELORIX_PASSWORD_AREA];
} PELORIX_REINIT_DEV_INFO;

typedef struct PELORIX_DCC_INFO {
    DWORD Duration;
    PELORIX_DCC_VALUE Value;
    DWORD PasswordType;
    BYTE Password[PELORIX_PASSWORD_AREA];
} PELORIX_DCC_INFO;

typedef struct PELORIX_TIME_SYNC_INFO {
    PELORIX_DATE_TIME DateTime;
} PELORIX_TIME_SYNC_INFO;

/* Parameters refers to a caller buffer of ParametersSize octets holding
 * ParametersLength octets of encoded parameters. */
typedef struct PELORIX_PT_INFO {
    DWORD VendorID;
    DWORD ServiceNumber;
    BYTE ParametersPresent;
    BYTE* Parameters;
    DWORD ParametersSize;
    DWORD ParametersLength;
} PELORIX_PT_INFO;

typedef struct PELORIX_MSG_INFO {
    PELORIX_OBJECT_ID Device;
    BYTE ClassPresent;
    DWORD ClassType;
    DWORD ClassCharacterSet;
    union {
        DWORD NumericClassValue;
        const void* ClassString;
    };
    DWORD Priority;
    DWORD CharacterSet;
    const void* Message;
} PELORIX_MSG_INFO;

typedef struct PELORIX_CREATE_OBJ_INFO {
    PELORIX_OBJECT_SPECIFIER Spec;
    BYTE ValuesPresent;
    PELORIX_PROPERTY_VALUE* Values;
    DWORD ValueCount;
} PELORIX_CREATE_OBJ_INFO;

#pragma pack(pop)

PELORIX_LAYOUT(sizeof(PELORIX_IAM_INFO) == 16);
PELORIX_LAYOUT(sizeof(PELORIX_IHAVE_INFO) == 16 + PELORIX_PTR_SIZE);
PELORIX_LAYOUT(sizeof(PELORIX_WHO_IS_INFO) == 8);
PELORIX_LAYOUT(sizeof(PELORIX_WHO_HAS_INFO) == 24);
PELORIX_LAYOUT(sizeof(PELORIX_WHO_HAS_PARAM) == 16);
PELORIX_LAYOUT(sizeof(PELORIX_READ_INFO) == 16);
PELORIX_LAYOUT(sizeof(PELORIX_WRITE_INFO) == 20 + PELORIX_PTR_SIZE);
PELORIX_LAYOUT(sizeof(PELORIX_REINIT_DEV_INFO) == 172);
PELORIX_LAYOUT(sizeof(PELORIX_DCC_INFO) == 176);
PELORIX_LAYOUT(sizeof(PELORIX_TIME_SYNC_INFO) == 15);
PELORIX_LAYOUT(offsetof(PELORIX_PT_INFO, Parameters) == 9);
PELORIX_LAYOUT(sizeof(PELORIX_PT_INFO) == 17 + PELORIX_PTR_SIZE);
PELORIX_LAYOUT(offsetof(PELORIX_MSG_INFO, NumericClassValue) == 17);
PELORIX_LAYOUT(offsetof(PELORIX_MSG_INFO, Priority) == 17 + PELORIX_PTR_SIZE);
PELORIX_LAYOUT(sizeof(PELORIX_MSG_INFO) == 25 + 2 * PELORIX_PTR_SIZE);
PELORIX_LAYOUT(sizeof(PELORIX_CREATE_OBJ_INFO) == 17 + PELORIX_PTR_SIZE);

#endif
