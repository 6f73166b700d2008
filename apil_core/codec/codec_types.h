// The codecs of the constructed types: the table's rows 18 to 46 and the
// types coded only inside service parameters.
#pragma once

#include "codec_primitives.h"

namespace apil {

// The network address inside a recipient or an address binding.
constexpr int32_t kNetworkAddress = PELORIX_DT_RESERVED_101;

APIL_CODEC_OPS(priority_item)
APIL_CODEC_OPS(date_time)
APIL_CODEC_OPS(obj_prop_reference)
APIL_CODEC_OPS(prop_states)
APIL_CODEC_OPS(date_range)
APIL_CODEC_OPS(week_n_day)
APIL_CODEC_OPS(calendar_entry)
APIL_CODEC_OPS(recipient)
APIL_CODEC_OPS(setpoint_ref)
APIL_CODEC_OPS(destination)
APIL_CODEC_OPS(time_stamp)
APIL_CODEC_OPS(address_binding)
APIL_CODEC_OPS(dev_obj_prop_reference)
APIL_CODEC_OPS(client_cov)
APIL_CODEC_OPS(cov_subscription)
APIL_CODEC_OPS(dev_obj_reference)
APIL_CODEC_OPS(accumulator_record)
APIL_CODEC_OPS(prescale)
APIL_CODEC_OPS(scale)
APIL_CODEC_OPS(address)
APIL_CODEC_OPS(prop_reference)
APIL_CODEC_OPS(recipient_process)
APIL_CODEC_OPS(error_pair)
APIL_CODEC_OPS(unsigned8)
APIL_CODEC_OPS(event_period)
APIL_CODEC_OPS(log_datum)
APIL_CODEC_OPS(time_value)
APIL_CODEC_OPS(daily_schedule)
APIL_CODEC_OPS(special_event)
APIL_CODEC_OPS(log_record)
APIL_CODEC_OPS(action_list)
APIL_CODEC_OPS(read_access_spec)
APIL_CODEC_OPS(read_access_result)
APIL_CODEC_OPS(cov_criteria)
APIL_CODEC_OPS(event_parameters)
APIL_CODEC_OPS(old_event_parameters)

} // namespace apil
