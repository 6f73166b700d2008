/* The gateway library: one application hosts several BACnet devices, each a
 * virtual device with its own MAC address on one port of the service
 * (normally a virtual network) and its own object database built from a
 * device template. Devices are created and deleted while the library runs.
 *
 * PelorixGatewayInit returns with the data lock held by the caller, which
 * creates its first devices and then calls PelorixUnlockData. Requests the
 * application sends leave from the virtual device it names as their source;
 * requests from the network are served by the device they are addressed to.
 * The objects and values of each device are reached with the exports of
 * plxserver.h through the device's handles. */
#ifndef PLXGATEWAY_H
#define PLXGATEWAY_H

#include "plxapicore.h"
#include "plxserver.h"

#pragma pack(push, 1)

/* The start record of PelorixGatewayInit. */
typedef struct GtwInit {
    BYTE versionMajor; /* 3 or 4: the library version the application expects */
    BYTE versionMinor; /* 0 to 2 */
    WORD portID;       /* the service's port that carries the virtual devices */
    DWORD maxDevices;  /* number of virtual devices the library can hold, at least 1 */
} GtwInit;

#pragma pack(pop)

#if defined(__cplusplus)
static_assert(sizeof(GtwInit) == 8, "GtwInit is packed");
#endif

PLX_BEGIN_C

/* Field access of GtwInit; none checks its arguments and every setter
 * returns TRUE. Init fills every field and sets maxDevices to 32. */
PLX_EXPORT BOOLEAN PelorixInitGtwInit(GtwInit* init, BYTE major, BYTE minor, WORD portID);
PLX_EXPORT BOOLEAN PelorixSetGtwInitPortID(GtwInit* init, WORD portID);
PLX_EXPORT WORD PelorixGetGtwInitPortID(GtwInit* init);
PLX_EXPORT BOOLEAN PelorixSetGtwInitMaxDevices(GtwInit* init, DWORD maxDevices);
PLX_EXPORT DWORD PelorixGetGtwInitMaxDevices(GtwInit* init);

/* Start and stop. The port must be one whose own address has no MAC, as a
 * virtual network port has. */
PLX_EXPORT PELORIX_STATUS PelorixGatewayInit(const GtwInit* init);

/* Virtual devices. A device takes the MAC of the address given (the network
 * number is not kept) and the instance given, written over the template's in
 * its Device object. No two devices share a MAC or an instance: a device
 * with the same MAC and instance as an existing one gives
 * PELORIX_STATUS_ALREADY_EXISTS and that device's handle. */
PLX_EXPORT PELORIX_STATUS PelorixCreateDeviceFromTemplate(const TEMPLATE_DEVICE* device,
                                                          const PELORIX_ADDRESS* address,
                                                          DWORD instance, WORD maxObjects,
                                                          PELORIX_HDEVICE* out);
PLX_EXPORT BOOLEAN PelorixDeleteDevice(PELORIX_HDEVICE device);

/* Unconfirmed requests sent from the virtual device at source. */
PLX_EXPORT PELORIX_STATUS PelorixWhoIsEx(const PELORIX_ADDRESS* source,
                                         const PELORIX_ADDRESS* destination,
                                         const PELORIX_WHO_IS_INFO* limits,
                                         const PELORIX_APDU_PROP* apdu);
PLX_EXPORT PELORIX_STATUS PelorixWhoHasEx(const PELORIX_ADDRESS* source,
                                          const PELORIX_ADDRESS* destination,
                                          const PELORIX_WHO_HAS_INFO* request,
                                          const PELORIX_APDU_PROP* apdu);
PLX_EXPORT PELORIX_STATUS PelorixTimeSynchronizationEx(const PELORIX_ADDRESS* source,
                                                       const PELORIX_ADDRESS* destination,
                                                       const PELORIX_DATE_TIME* dateTime,
                                                       const PELORIX_APDU_PROP* apdu);
PLX_EXPORT PELORIX_STATUS PelorixUTCTimeSynchronizationEx(const PELORIX_ADDRESS* source,
                                                          const PELORIX_ADDRESS* destination,
                                                          const PELORIX_DATE_TIME* dateTime,
                                                          const PELORIX_APDU_PROP* apdu);

/* Communication control of one virtual device, kept by the service for the
 * device's address (PLX_DCC_ENABLE, PLX_DCC_DISABLE or
 * PLX_DCC_DISABLE_INITIATION). */
PLX_EXPORT BOOLEAN PelorixGetDCCValueByAddress(const PELORIX_ADDRESS* device, DWORD* value);
PLX_EXPORT BOOLEAN PelorixSetDCCValueByAddress(const PELORIX_ADDRESS* device, int32_t value);

PLX_END_C

#endif
