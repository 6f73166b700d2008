// The port model of the port table: one class per kind of port the service
// runs, each of which reads itself from its entry of the store, writes
// itself back, renders the texts of its row, and validates itself. The
// dialogs that edit a port are reached through PortDialogs (port_dialogs.h).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host_resources.h"
#include "reg_key.h"

class QWidget;

namespace plxcfg {

enum class PortKind : uint32_t {
    Ethernet = 0,
    Virtual = 1,
    Bip = 2,
    Ptp = 3,
    Phttp = 4,
    Arcnet = 5
};

// Registry Type values.
inline constexpr uint32_t kTypePhysical = 0;
inline constexpr uint32_t kTypeVirtual = 1;
inline constexpr uint32_t kTypePointToPoint = 2;

// Registry Protocol values.
inline constexpr uint32_t kProtocolNone = 0;
inline constexpr uint32_t kProtocolBip = 1;
inline constexpr uint32_t kProtocolPtp = 2;
inline constexpr uint32_t kProtocolArcnet = 3;
inline constexpr uint32_t kProtocolPhttp = 9;

// Where a failed check leads the user: the control to focus and the message
// (string-table numbers of the dialogs).
struct Problem {
    uint32_t control = 0;
    uint32_t message = 0;
};

inline constexpr uint32_t kMessageInvalidField = 145;
inline constexpr uint32_t kMessageInvalidMode = 146;
inline constexpr uint32_t kMessageInPasswordTooLong = 148;
inline constexpr uint32_t kMessageOutPasswordTooLong = 149;
inline constexpr uint32_t kMessageBdtEntryInvalid = 151;
inline constexpr uint32_t kMessageBdtEntriesEqual = 152;
inline constexpr uint32_t kMessageIoAddressInvalid = 160;
inline constexpr uint32_t kMessageNodeIdInvalid = 161;
inline constexpr uint32_t kMessageIrqInvalid = 162;

// The longest password the service takes: a 64-octet field with its NUL.
inline constexpr size_t kMaxPasswordLength = 63;
// The longest adapter, COM port, host and parameter texts.
inline constexpr size_t kMaxTextLength = 255;
inline constexpr size_t kTextSize = kMaxTextLength + 1;

// B/IP settings: the text that names the default address, the broadcast
// address and the highest UDP port.
inline constexpr const char* kDefaultIp = "Default";
inline constexpr uint32_t kBroadcast = 0xFFFFFFFFu;
inline constexpr int64_t kMaxUdp = 65535;
// Characters of the port id and network number fields of the port dialogs.
inline constexpr int kPortIdLength = 3;
inline constexpr int kDnetLength = 6;
// The half-router settings of the PTP and PHTTP ports and their bound.
inline constexpr uint32_t kControlNetworks = 562;
inline constexpr uint32_t kControlPerformance = 569;
inline constexpr uint32_t kMaxPerformance = 255;

class Port {
public:
    virtual ~Port() = default;

    // Copies the other port's fields; only between ports of the same kind.
    virtual void Assign(const Port& other);
    virtual uint32_t GetType() const = 0;
    virtual uint32_t GetProtocol() const = 0;
    virtual PortKind GetKind() const = 0;
    // True when this port duplicates the earlier port other.
    virtual bool IsSame(const Port& other, const HostResources& host) const;

    std::string GetPortIdText() const;
    std::string GetAttachedText() const;
    virtual std::string GetDnetText() const = 0;
    virtual std::string GetTypeText() const = 0;
    virtual std::string GetProtocolText() const = 0;
    virtual std::string GetNicText() const = 0;
    virtual std::string GetSecondaryInfoText() const = 0;
    // The name the service gives the port in its log lines: the entry's
    // Label, else "{%u}" of the port identifier.
    std::string GetLabelText() const;

    // Writes the entry's values in their order; false at the first failed
    // write.
    virtual bool Save(RegWriteKey& entry) const;
    // Reads the entry's values (every missing one takes its default).
    virtual void Load(const RegReadKey& entry, const HostResources& host);

    bool IsValid(const HostResources& host) const;
    // The first rule the port breaks, in the order of its kind's rules.
    virtual std::optional<Problem> Validate(const HostResources& host) const;

    // The dialog operations, answered by the dialogs in use (port_dialogs.h):
    // Edit is true when the user confirmed; CreateFromDialog builds a new port
    // of this kind from the dialog's controls.
    bool Edit(QWidget* parent);
    std::unique_ptr<Port> CreateFromDialog(QWidget* dialog) const;
    void FillDialog(QWidget* dialog) const;
    uint32_t GetDialogId() const;

    uint8_t port_id = 0; // 0: not set
    bool attached = true;
    // The entry's Label as the store holds it; no dialog edits it, and the
    // save keeps the stored value with the entry's other unknown values.
    std::string label;

    // The entry key this port was loaded from or last saved to ("Entry3"),
    // empty for a new port: values of the entry this library does not know
    // follow the port when the table is saved.
    std::string origin;

protected:
    Port() = default;
    Port(const Port&) = default;
    Port& operator=(const Port&) = default;
};

// The kinds that carry a network number.
class PortWithDnet : public Port {
public:
    void Assign(const Port& other) override;
    bool IsSame(const Port& other, const HostResources& host) const override;
    std::string GetDnetText() const override;
    bool Save(RegWriteKey& entry) const override;
    void Load(const RegReadKey& entry, const HostResources& host) override;
    std::optional<Problem> Validate(const HostResources& host) const override;

    uint16_t dnet = 0; // valid 1..65534; 0: not set
};

// Ethernet through a packet socket on the interface adapter names.
class PhysicalPort : public PortWithDnet {
public:
    void Assign(const Port& other) override;
    uint32_t GetType() const override { return kTypePhysical; }
    uint32_t GetProtocol() const override { return kProtocolNone; }
    PortKind GetKind() const override { return PortKind::Ethernet; }
    bool IsSame(const Port& other, const HostResources& host) const override;
    std::string GetTypeText() const override { return "Physical"; }
    std::string GetProtocolText() const override { return "Ethernet"; }
    std::string GetNicText() const override { return adapter; }
    std::string GetSecondaryInfoText() const override { return "n/a"; }
    bool Save(RegWriteKey& entry) const override;
    void Load(const RegReadKey& entry, const HostResources& host) override;

    std::string adapter = "Default"; // "Default": none chosen
};

class VirtualPort : public PortWithDnet {
public:
    uint32_t GetType() const override { return kTypeVirtual; }
    uint32_t GetProtocol() const override { return kProtocolNone; }
    PortKind GetKind() const override { return PortKind::Virtual; }
    std::string GetTypeText() const override { return "Virtual"; }
    std::string GetProtocolText() const override { return "n/a"; }
    std::string GetNicText() const override { return "n/a"; }
    std::string GetSecondaryInfoText() const override { return "n/a"; }
};

// One entry of a broadcast distribution table, as texts.
struct BdtEntry {
    std::string ip;     // at most 23 characters
    std::string udp;    // at most 6
    std::string subnet; // at most 23
    bool operator==(const BdtEntry&) const = default;

    // '/IP:"..." /UDP:"..." /SUBNET:"..."'
    std::string Text() const;
    static BdtEntry FromText(const std::string& text);
    bool IsValid() const;
};

class BipPort : public PortWithDnet {
public:
    static constexpr uint16_t kDefaultUdp = 0xBAC0;

    // A new port: IP "Default", UDP 47808, the derived mask, Two_Hops on.
    static std::unique_ptr<BipPort> NewPort(const HostResources& host);

    void Assign(const Port& other) override;
    uint32_t GetType() const override { return kTypePhysical; }
    uint32_t GetProtocol() const override { return kProtocolBip; }
    PortKind GetKind() const override { return PortKind::Bip; }
    bool IsSame(const Port& other, const HostResources& host) const override;
    std::string GetTypeText() const override { return "Physical"; }
    std::string GetProtocolText() const override { return "BACnet/IP"; }
    std::string GetNicText() const override { return ip_text; }
    std::string GetSecondaryInfoText() const override { return switch_text; }
    bool Save(RegWriteKey& entry) const override;
    void Load(const RegReadKey& entry, const HostResources& host) override;
    std::optional<Problem> Validate(const HostResources& host) const override;

    // Sets the address from the IP text ("Default" for the computer's) and a
    // UDP port text ("%i"; kept when 1..65535, else 0), and rebuilds the
    // switch text.
    void SetAddress(const std::string& ip, const std::string& udp_text);
    // The mask of the address class of the port's IP (the computer's first
    // address for "Default").
    uint32_t DerivedMask(const HostResources& host) const;

    // Which parts the object carries; a port of the table has all three.
    bool has_port_part = true;
    bool has_bbmd_part = true;
    bool has_fd_part = true;

    // Port part.
    uint32_t ip = 0; // network order; 0: the computer's default address
    uint16_t udp = kDefaultUdp;
    std::string ip_text = "Default";
    std::string switch_text = "/UDP:47808";
    uint32_t subnet_mask = 0; // network order

    // BBMD part.
    bool bbmd = false;
    bool two_hops = true;
    std::vector<BdtEntry> bdt;
    bool fdt_present = false;
    int32_t max_fdt_entries = 0;

    // Foreign-device part.
    bool foreign_device = false;
    uint32_t fd_bbmd_ip = 0; // network order
    uint16_t fd_bbmd_udp = kDefaultUdp;
    uint16_t fd_time_to_live = 1800;

private:
    void LoadBbmd(const RegReadKey& bip);
    void LoadForeignDevice(const RegReadKey& bip);
    bool SaveBip(RegWriteKey& bip) const;
};

// A serial line, direct or through a modem.
class PtpPort : public Port {
public:
    static constexpr const char* kDefaultMode = "9600,n,8,1";

    // A new port on the computer's first serial port ("/dev/ttyS0" when it
    // has none).
    static std::unique_ptr<PtpPort> NewPort(const HostResources& host);

    void Assign(const Port& other) override;
    uint32_t GetType() const override { return kTypePointToPoint; }
    uint32_t GetProtocol() const override { return kProtocolPtp; }
    PortKind GetKind() const override { return PortKind::Ptp; }
    bool IsSame(const Port& other, const HostResources& host) const override;
    std::string GetDnetText() const override { return "n/a"; }
    std::string GetTypeText() const override { return "Point-To-Point"; }
    std::string GetProtocolText() const override { return "n/a"; }
    std::string GetNicText() const override { return com_port; }
    std::string GetSecondaryInfoText() const override { return SecondaryInfo(); }
    bool Save(RegWriteKey& entry) const override;
    void Load(const RegReadKey& entry, const HostResources& host) override;
    std::optional<Problem> Validate(const HostResources& host) const override;

    // The mode text and the dial text, with "/modem" between them for a
    // modem line.
    std::string SecondaryInfo() const;
    // The value of the mode text ("9600,n,8,1").
    std::string Mode() const;
    // Reads a Secondary_Info text into the mode and dial texts.
    void ReadSecondaryInfo(const std::string& text);

    bool permanent = false;
    uint32_t performance = 255; // 0..255
    std::string com_port;       // the device the service opens
    std::string mode_text = "/MODE:\"9600,n,8,1\"";
    bool modem = false;
    std::string dial_text = "/retries:1/interval:0/rings:1/initstr:\"atx4q0v1s0=0&d2&b1&c1\""
                            "/dialstr:\"atd\"";
    std::optional<std::vector<uint16_t>> dnets; // Ptp_Dnets, when the port has them
    std::vector<std::string> in_passwords;
    std::string password;
};

// A point-to-point link tunnelled over HTTP, as client or server.
class PhttpPtpPort : public Port {
public:
    // The fixed Secondary_Info: the parameters travel in Nic.
    static constexpr const char* kSecondaryInfo = "see NIC";

    void Assign(const Port& other) override;
    uint32_t GetType() const override { return kTypePointToPoint; }
    uint32_t GetProtocol() const override { return kProtocolPhttp; }
    PortKind GetKind() const override { return PortKind::Phttp; }
    bool IsSame(const Port& other, const HostResources& host) const override;
    std::string GetDnetText() const override { return "n/a"; }
    std::string GetTypeText() const override { return "Point-To-Point"; }
    std::string GetProtocolText() const override { return "P/HTTP PTP"; }
    std::string GetNicText() const override { return parameter_text; }
    std::string GetSecondaryInfoText() const override { return kSecondaryInfo; }
    bool Save(RegWriteKey& entry) const override;
    void Load(const RegReadKey& entry, const HostResources& host) override;
    std::optional<Problem> Validate(const HostResources& host) const override;

    // Rebuilds the parameter text from the fields.
    void BuildParameterText();
    // Reads a parameter text into the fields, then rebuilds it.
    void ReadParameterText(const std::string& text);

    bool server = true;
    uint32_t identifier = 1;
    std::string host;
    int32_t tcp_port = 1;
    std::string proxy_host;
    uint32_t proxy_port = 1;
    std::string parameter_text = "-server:1 -port:1";
    bool permanent = false;
    uint32_t performance = 255;
    std::optional<std::vector<uint16_t>> dnets;
};

// ARCNET on a COM20020 controller.
class Com20020Port : public PortWithDnet {
public:
    static constexpr const char* kRates[] = {"2.5", "1.25", "625", "312.5", "156.25"};
    static constexpr int32_t kExtendedTimeouts[] = {1, 2, 8, 16};

    Com20020Port() { BuildSwitchText(); }
    void Assign(const Port& other) override;
    uint32_t GetType() const override { return kTypePhysical; }
    uint32_t GetProtocol() const override { return kProtocolArcnet; }
    PortKind GetKind() const override { return PortKind::Arcnet; }
    bool IsSame(const Port& other, const HostResources& host) const override;
    std::string GetTypeText() const override { return "Physical"; }
    std::string GetProtocolText() const override { return "ARCNET"; }
    std::string GetNicText() const override { return "Default"; }
    std::string GetSecondaryInfoText() const override { return switch_text; }
    bool Save(RegWriteKey& entry) const override;
    void Load(const RegReadKey& entry, const HostResources& host) override;
    std::optional<Problem> Validate(const HostResources& host) const override;

    void BuildSwitchText();
    // Reads a switch text into the fields, then rebuilds it.
    void ReadSwitchText(const std::string& text);

    std::string switch_text;
    int32_t irq = -1;        // -1: not set
    uint32_t io_address = 0; // 0: not set
    uint32_t node_id = 0;
    uint32_t rate_index = 0; // into kRates
    bool backplane = false;
    bool naks_128 = true; // else 4
    bool slow_arbitration = false;
    uint32_t timeout_index = 0; // into kExtendedTimeouts
};

// A new port of a kind with its defaults, as the Add command makes it.
std::unique_ptr<Port> NewPort(PortKind kind, const HostResources& host);

// The factory: a port of the kind the entry's Type and Protocol name, read
// from the entry; nothing for a point-to-point entry of another protocol.
std::unique_ptr<Port> CreatePortFromKey(const RegReadKey& entry, const HostResources& host);

} // namespace plxcfg
