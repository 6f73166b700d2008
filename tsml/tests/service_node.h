// A real service with its own store, run directory and log, and a port table
// of B/IP ports added one by one, for programs that start several services.
#pragma once

#include <csignal>
#include <string>

#include "service_process.h"

namespace tsmltest {

struct ServiceNode {
    plxtest::StackEnv env;
    ServiceProcess service{env};
    Config config;
    uint32_t ports = 0;

    ServiceNode() {
        config.string("Tsml", "ConnIPC", std::string("\\\\.\\pipe\\") + kPipeName)
            .string("OSA", "LogFile", env.file("pelorix.log"));
    }
    // A port of the table; dnet names its network (0: the local network
    // without a number).
    void bip_port(const std::string& ip, uint16_t udp, uint32_t dnet, const std::string& mask) {
        const std::string entry = "Nl\\Port_Table\\Entry" + std::to_string(ports);
        config.dword(entry, "Port", ports + 1)
            .dword(entry, "Dnet", dnet)
            .dword(entry, "Type", 0)
            .dword(entry, "Protocol", 1)
            .string(entry, "Nic", ip)
            .string(entry, "Secondary_Info", "/UDP:" + std::to_string(udp))
            .dword(entry, "Connected", 1)
            .string(entry + "\\Bip", "This_Subnet_Mask", mask);
        config.dword("Nl\\Port_Table", "Num_Entries", ++ports);
    }
    // A virtual network of the table: a port without a data link whose
    // devices are an application's (a gateway's), routed to the others.
    void virtual_port(uint32_t id, uint32_t dnet) {
        const std::string entry = "Nl\\Port_Table\\Entry" + std::to_string(ports);
        config.dword(entry, "Port", id)
            .dword(entry, "Dnet", dnet)
            .dword(entry, "Type", 1)
            .dword(entry, "Connected", 1)
            .string(entry, "Label", "virtual");
        config.dword("Nl\\Port_Table", "Num_Entries", ++ports);
    }
    bool start() {
        config.write(env.registry());
        env.use();
        return service.start_running();
    }
    std::string log() const { return plxtest::slurp(env.file("pelorix.log")); }
    ~ServiceNode() {
        if (service.signal(SIGTERM))
            service.wait_exit();
    }
};

} // namespace tsmltest
