// The computer's addresses, serial ports and interfaces as Linux shows them.
#include "host_resources.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>

#include "osa.h"

namespace fs = std::filesystem;

namespace plxcfg {

namespace {

// Names of dir's entries that start with prefix and end in a number, in the
// order of that number.
std::vector<std::string> numbered(const fs::path& dir, const std::string& prefix) {
    std::vector<std::pair<unsigned long, std::string>> found;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        char* rest = nullptr;
        const unsigned long n = std::strtoul(name.c_str() + prefix.size(), &rest, 10);
        if (*rest == '\0' && std::isdigit(static_cast<unsigned char>(name[prefix.size()])))
            found.emplace_back(n, name);
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> names;
    for (auto& f : found)
        names.push_back(std::move(f.second));
    return names;
}

} // namespace

uint32_t DefaultAddress(const HostResources& host) {
    const std::vector<uint32_t> all = host.Ipv4Addresses();
    return all.empty() ? 0 : all.front();
}

std::vector<uint32_t> SystemHost::Ipv4Addresses() const {
    std::vector<uint32_t> first, loopback;
    uint32_t host = 0;
    if (OSAGetHostAddress(&host))
        first.push_back(host);
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) == 0) {
        for (const ifaddrs* i = list; i != nullptr; i = i->ifa_next) {
            if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET ||
                (i->ifa_flags & IFF_UP) == 0)
                continue;
            const uint32_t ip = reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr;
            auto& into = (i->ifa_flags & IFF_LOOPBACK) != 0 ? loopback : first;
            if (std::find(into.begin(), into.end(), ip) == into.end())
                into.push_back(ip);
        }
        freeifaddrs(list);
    }
    first.insert(first.end(), loopback.begin(), loopback.end());
    return first;
}

std::vector<std::string> SystemHost::SerialPorts() const {
    std::vector<std::string> ports;
    const fs::path dev(dev_dir_);
    // The kernel makes a ttyS device for every possible 8250 line; only those
    // with a driver behind them are ports.
    for (const std::string& name : numbered(dev, "ttyS")) {
        std::error_code ec;
        if (fs::exists(fs::path(sys_dir_) / "class/tty" / name / "device/driver", ec))
            ports.push_back((dev / name).string());
    }
    for (const char* prefix : {"ttyUSB", "ttyACM"})
        for (const std::string& name : numbered(dev, prefix))
            ports.push_back((dev / name).string());
    return ports;
}

// The hardware type /sys/class/net/NAME/type shows, read from the links of
// the process's own network namespace (sysfs shows the one it was mounted in).
std::vector<std::string> SystemHost::NetworkInterfaces(uint32_t hardware_type) const {
    std::vector<std::string> names;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return names;
    for (const ifaddrs* i = list; i != nullptr; i = i->ifa_next) {
        if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_PACKET ||
            (i->ifa_flags & IFF_LOOPBACK) != 0)
            continue;
        const auto* link = reinterpret_cast<const sockaddr_ll*>(i->ifa_addr);
        if (link->sll_hatype == hardware_type)
            names.emplace_back(i->ifa_name);
    }
    freeifaddrs(list);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

} // namespace plxcfg
