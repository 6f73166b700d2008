// The control ids of the configuration dialogs. The widgets carry them as
// their objectName, and a failed check names the control to focus by them.
#pragma once

#include <cstdint>

namespace plxcfg::ctl {

// Gives the controls and menu commands of the dialogs the numbers that tie widgets, rules and
// checks together. The dialog builder writes a number as decimal text into the widget's
// objectName, the rules reach the control through Controls by the same number, and a failed port
// check returns it for FieldName to translate. The numbers are unique across the dialogs, and 0
// has to stay free because MakeLabel takes it for a label without an id.
inline constexpr uint32_t kOk = 1;
inline constexpr uint32_t kCancel = 2;

// Port table: the page, its list and buttons, and the Add menu's commands.
inline constexpr uint32_t kPortTable = 100;
inline constexpr uint32_t kPortList = 200;
inline constexpr uint32_t kEdit = 210;
inline constexpr uint32_t kAdd = 211;
inline constexpr uint32_t kRemove = 212;
inline constexpr uint32_t kUp = 213;
inline constexpr uint32_t kDown = 214;
inline constexpr uint32_t kAddPointToPoint = 220;
inline constexpr uint32_t kAddVirtual = 221;
inline constexpr uint32_t kAddBip = 222;
inline constexpr uint32_t kAddEthernet = 223;

// Common fields.
inline constexpr uint32_t kPortId = 510;
inline constexpr uint32_t kAttached = 511;
inline constexpr uint32_t kDnet = 512;
inline constexpr uint32_t kAdapter = 516;

// B/IP pages.
inline constexpr uint32_t kIpList = 530;
inline constexpr uint32_t kUdp = 531;
inline constexpr uint32_t kTwoHops = 533;
inline constexpr uint32_t kBbmd = 534;
inline constexpr uint32_t kFdtPresent = 535;
inline constexpr uint32_t kFdtEntries = 536;
inline constexpr uint32_t kBdtList = 537;
inline constexpr uint32_t kMask = 538;
// FieldName reports this one as the remote BBMD's address, while kIpList is the plain "IP
// Address".
inline constexpr uint32_t kIp = 539;
// Not in FieldName's table, unlike kMask: a check that named it would be shown as "control 540".
inline constexpr uint32_t kBdtMask = 540;
inline constexpr uint32_t kBdtAdd = 541;
inline constexpr uint32_t kBdtRemove = 542;
inline constexpr uint32_t kBdtGroup = 543;
inline constexpr uint32_t kIpLabel = 545;
inline constexpr uint32_t kUdpLabel = 546;
inline constexpr uint32_t kMaskLabel = 547;
inline constexpr uint32_t kFdtGroup = 548;
inline constexpr uint32_t kFdtEntriesLabel = 549;
inline constexpr uint32_t kTtlLabel = 550;
inline constexpr uint32_t kRemoteGroup = 551;
inline constexpr uint32_t kForeignDevice = 552;
inline constexpr uint32_t kHiddenForeignDevice = 553;
inline constexpr uint32_t kPermanentFd = 554;
inline constexpr uint32_t kTimeToLive = 555;

// Point-to-point and P/HTTP.
inline constexpr uint32_t kComPort = 560;
inline constexpr uint32_t kComSettings = 561;
inline constexpr uint32_t kNetworks = 562;
inline constexpr uint32_t kNetworkAdd = 563;
inline constexpr uint32_t kNetworkRemove = 564;
inline constexpr uint32_t kInPasswords = 565;
inline constexpr uint32_t kInPasswordAdd = 566;
inline constexpr uint32_t kInPasswordRemove = 567;
inline constexpr uint32_t kOutPassword = 568;
inline constexpr uint32_t kPerformance = 569;
inline constexpr uint32_t kPermanent = 570;
inline constexpr uint32_t kMode = 571;
inline constexpr uint32_t kDialText = 572;
inline constexpr uint32_t kDial = 573;
inline constexpr uint32_t kModem = 574;
inline constexpr uint32_t kClientId = 575;

// ARCNET.
inline constexpr uint32_t kIrq = 600;
inline constexpr uint32_t kIoPort = 601;
inline constexpr uint32_t kNodeId = 602;
inline constexpr uint32_t kBackplane = 603;
inline constexpr uint32_t kRate = 604;
inline constexpr uint32_t kNaks4 = 608;
inline constexpr uint32_t kNaks128 = 609;
// 611 to 613 are taken by the multiples although no constant names them, so a new id must not
// reuse them.
inline constexpr uint32_t kTimeoutNormal = 610; // x2, x8, x16 follow
inline constexpr uint32_t kSlowArbitration = 614;

// Dial and modem.
inline constexpr uint32_t kPhones = 630;
// Empty passes without a question; other text must be a decimal number of at least -1, so -1
// passes and -2 asks.
inline constexpr uint32_t kRetries = 631;
// Interval and rings are never questioned: text that yields no number is written as 0. A missing
// switch is shown as 0 for the interval but as 1 for the rings.
inline constexpr uint32_t kInterval = 632;
inline constexpr uint32_t kRings = 633;
inline constexpr uint32_t kInitString = 634;
inline constexpr uint32_t kDialPrefix = 635;

// P/HTTP.
inline constexpr uint32_t kClient = 640;
inline constexpr uint32_t kServer = 641;
inline constexpr uint32_t kServerPort = 642;
inline constexpr uint32_t kServerHost = 643;
inline constexpr uint32_t kProxyPort = 644;
inline constexpr uint32_t kProxyHost = 645;

// Serial settings.
inline constexpr uint32_t kBaud = 700;
inline constexpr uint32_t kParity = 701;
inline constexpr uint32_t kDataBits = 702;
inline constexpr uint32_t kStopBits = 703;
inline constexpr uint32_t kFlow = 704;

} // namespace plxcfg::ctl
