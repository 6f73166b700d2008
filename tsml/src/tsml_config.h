// The Tsml\ values the service reads from its configuration.
#pragma once

#include <cstdint>
#include <string>

struct TSML_CONFIG {
    uint32_t pdu_pool_size;         // Tsml\Pdu_Pool_Size, default 200
    uint32_t max_processes;         // Tsml\Max_Processes, default 10
    uint32_t apdu_max_segs_present; // Tsml\Apdu_Max_Segs_Present, default 0
    uint32_t vendor_id;             // Tsml\Vendor_Id, default TSML_VENDOR_ID_DEFAULT
    uint32_t register_timeout_ms;   // Tsml\Register_Timeout, default 5000; 0 no limit
    uint32_t reassembly_octets;     // Tsml\Max_Reassembly_Octets, default 4 MiB
    uint32_t requester_share;       // Tsml\Max_Requester_Share, percent, default 25
    uint32_t host_share;            // Tsml\Max_Host_Share, percent, default 50
};

// Missing or unreadable values take their defaults; the values used are
// logged.
TSML_CONFIG TsmlReadConfig(void);
