// Reading the Nl\ settings. Router\Decrement only gives Hop_Decrement its
// default and is not logged.
#include "nl_config.h"

#include <string>

#include "osa.h"

namespace nl {
namespace {

// The u8 settings keep the low octet of the stored value; the log shows what
// is used.
template <typename T> void read_into(const char* name, T* field) {
    const std::string path = std::string("Nl\\") + name;
    const auto current = static_cast<int32_t>(*field);
    int32_t value = current;
    if (!OSAReadLong(path.c_str(), &value, current))
        value = current;
    *field = static_cast<T>(value);
    OSALogMessage(OSA_LOG_INFO, "NL: Used config: %s=%d", name, static_cast<int>(*field));
}

} // namespace

NlConfig read_nl_config(int32_t rcv_queue_size) {
    NlConfig c;
    int32_t decrement = c.hop_decrement;
    if (!OSAReadLong("Router\\Decrement", &decrement, decrement))
        decrement = c.hop_decrement;
    c.hop_decrement = static_cast<uint8_t>(decrement);
    read_into("To_App_Queue", &c.to_app_queue);
    read_into("Max_Pending_Xmt", &c.max_pending_xmt);
    read_into("Max_Known_Dnets", &c.max_known_dnets);
    read_into("Max_Dnets_In_Search", &c.max_dnets_in_search);
    read_into("Ptp_Term_Time_Value", &c.ptp_term_time);
    read_into("Find_Dnet_Timeout", &c.find_dnet_timeout);
    read_into("Connect_Timeout", &c.connect_timeout);
    read_into("Connect_Ack_Timeout", &c.connect_ack_timeout);
    read_into("Router_Busy_Timeout", &c.router_busy_timeout);
    read_into("Num_Fd_Reg_Retries", &c.fd_reg_retries);
    read_into("Fd_Reg_Timeout", &c.fd_reg_timeout);
    read_into("Hop_Decrement", &c.hop_decrement);
    read_into("Router_Broadcast_Period", &c.router_broadcast_period);
    read_into("Init_Rt_Writes_Config", &c.init_rt_writes_config);
    if (rcv_queue_size != -1)
        c.to_app_queue = static_cast<uint32_t>(rcv_queue_size);
    return c;
}

} // namespace nl
