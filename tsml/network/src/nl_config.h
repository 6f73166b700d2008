// The network layer's settings, read once at start from the Nl\ values of the
// configuration store.
#pragma once

#include <cstdint>

namespace nl {

struct NlConfig {
    uint32_t to_app_queue = 150;
    uint32_t max_pending_xmt = 150;
    uint32_t max_known_dnets = 100;
    uint32_t max_dnets_in_search = 100;
    uint8_t ptp_term_time = 30;
    uint32_t keep_alive_s = 60;   // routing keep-alive delay, fixed
    uint32_t readvertise_s = 300; // PTP re-advertisement period, fixed
    uint32_t find_dnet_timeout = 30000;
    uint32_t connect_timeout = 120000;
    uint32_t connect_ack_timeout = 1000;
    uint32_t router_busy_timeout = 30000;
    uint32_t fd_reg_retries = 3;
    uint32_t fd_reg_timeout = 30000;
    uint8_t hop_decrement = 1;
    uint32_t router_broadcast_period = 1800;
    // Whether an Initialize-Routing-Table received from the network may write
    // the changed ports back into the port table. Off unless set: a peer on
    // the network should not rewrite the stored configuration by default.
    uint32_t init_rt_writes_config = 0;
};

// Reads every value with the current one as default and logs each value used
// as "NL: Used config: NAME=VALUE". A receive queue size other than -1
// replaces To_App_Queue.
NlConfig read_nl_config(int32_t rcv_queue_size);

} // namespace nl
