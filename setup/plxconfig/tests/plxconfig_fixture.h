// What the plxconfig tests share: a computer of the test's own, and a store
// file in a scratch directory written from registry text below the port
// table.
#pragma once

#include <arpa/inet.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "host_resources.h"
#include "plx_testenv.h"
#include "plxregistry.h"
#include "port_table.h"

namespace cfgtest {

class FakeHost : public plxcfg::HostResources {
public:
    std::vector<uint32_t> Ipv4Addresses() const override { return addresses; }
    std::vector<std::string> SerialPorts() const override { return serial; }
    std::vector<std::string> NetworkInterfaces(uint32_t type) const override {
        return type == plxcfg::kHardwareEthernet ? ethernet : std::vector<std::string>{};
    }

    std::vector<uint32_t> addresses{ip("192.168.7.20"), ip("10.1.0.1"), ip("127.0.0.1")};
    std::vector<std::string> serial{"/dev/ttyS0", "/dev/ttyUSB0"};
    std::vector<std::string> ethernet{"eth0", "eth1"};

    static uint32_t ip(const char* text) {
        in_addr a{};
        inet_pton(AF_INET, text, &a);
        return a.s_addr;
    }
};

inline const std::string kTable = std::string(plxtest::kParametersKey) + "\\Nl\\Port_Table";

// "[...\Port_Table\Entry0]" and the like.
inline std::string section(const std::string& below_table = "") {
    return "[" + kTable + (below_table.empty() ? "" : "\\" + below_table) + "]\n";
}

inline std::string dword(const std::string& name, uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08x", value);
    return "\"" + name + "\"=dword:" + text + "\n";
}

inline std::string text(const std::string& name, const std::string& value) {
    std::string escaped;
    for (char c : value)
        escaped += c == '\\' || c == '"' ? std::string("\\") + c : std::string(1, c);
    return "\"" + name + "\"=\"" + escaped + "\"\n";
}

// A scratch store holding the registry text given.
class StoreFile {
public:
    explicit StoreFile(const std::string& body = "") { plxtest::write_store(path(), "", body); }
    std::string path() const { return dir_.file("pelorix.reg"); }
    plxreg::Store& store() { return store_; }
    std::string text() const { return plxtest::slurp(path()); }
    std::shared_ptr<const plxreg::Tree> tree() {
        std::shared_ptr<const plxreg::Tree> t;
        store_.snapshot(t);
        return t;
    }
    const plxreg::Value* value(const std::string& below_table, const std::string& name) {
        tree_ = tree();
        return tree_->value(below_table.empty() ? kTable : kTable + "\\" + below_table, name);
    }
    std::string string_value(const std::string& below_table, const std::string& name) {
        const plxreg::Value* v = value(below_table, name);
        if (v == nullptr)
            return "<missing>";
        std::string s(v->data.begin(), v->data.end());
        return s.substr(0, s.find('\0'));
    }
    uint32_t dword_value(const std::string& below_table, const std::string& name) {
        const plxreg::Value* v = value(below_table, name);
        if (v == nullptr || v->data.size() != 4)
            return 0xDEADBEEF;
        return v->data[0] | v->data[1] << 8 | v->data[2] << 16 | uint32_t(v->data[3]) << 24;
    }

private:
    plxtest::TempDir dir_;
    plxreg::Store store_{dir_.file("pelorix.reg")};
    std::shared_ptr<const plxreg::Tree> tree_;
};

// Inside the namespace of RUN_INSIDE_NAMESPACE: veth0 gets 192.168.77.1/24
// alone, so that the service takes it for a port without an address ("Nic"
// empty) and its class gives the subnet's mask, as on a typical small
// network. (With a class A address on a /24 subnet the service cannot bind
// the broadcast address the class mask gives.)
inline bool use_class_c_network() {
    return std::system("ip addr flush dev veth0 && ip addr add 192.168.77.1/24 dev veth0") == 0;
}

} // namespace cfgtest
