/* The record sizes as a C compiler lays the records out, so that a test can
 * compare them with the C++ view: every API library and application sees the
 * same octets whatever its language. */
#include <stddef.h>

#include "plxaccess.h"

#define RECORD_SIZE(rec)                                                                           \
    { #rec, sizeof(rec) }

const struct {
    const char* name;
    size_t size;
} c_record_sizes[] = {
    RECORD_SIZE(PELORIX_APDU_PROP),         RECORD_SIZE(PELORIX_ADDRESS),
    RECORD_SIZE(PELORIX_OCTET_STRING),      RECORD_SIZE(PELORIX_DBCS_STRING),
    RECORD_SIZE(PELORIX_PROPERTY_CONTENTS), RECORD_SIZE(PELORIX_SPECIAL_EVENT),
    RECORD_SIZE(PELORIX_DESTINATION),       RECORD_SIZE(PELORIX_PROPERTY_VALUE),
    RECORD_SIZE(PELORIX_ACTION_COMMAND),    RECORD_SIZE(PELORIX_EVENT_PARAMETER),
    RECORD_SIZE(PELORIX_EVENT_PARAMETER2),  RECORD_SIZE(PELORIX_NOTIFICATION_PARAMETER),
    RECORD_SIZE(PELORIX_NP_EXT_PARAM),      RECORD_SIZE(PELORIX_EN_COND),
    RECORD_SIZE(PELORIX_EVENT_SUMM),        RECORD_SIZE(PELORIX_ACK_ALARM),
    RECORD_SIZE(PELORIX_RPM_RESULT_ITEM),   RECORD_SIZE(PELORIX_RPC_INFO),
    RECORD_SIZE(PELORIX_MSG_INFO),          RECORD_SIZE(PELORIX_DCC_INFO),
    RECORD_SIZE(PELORIX_READ_FILE_RESULT),  RECORD_SIZE(PELORIX_LOG_RECORD),
    RECORD_SIZE(PELORIX_READ_RANGE_INFO),   RECORD_SIZE(PELORIX_READ_RANGE_RAW_RESULT),
};
const size_t c_record_size_count = sizeof(c_record_sizes) / sizeof(c_record_sizes[0]);
