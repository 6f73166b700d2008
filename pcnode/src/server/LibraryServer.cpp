/*
 * Runs the device on the Pelorix library. Start initialises the library with the device template,
 * applies the APDU settings of an INT file, stores the name and vendor over the template's values
 * and then announces the device with a broadcast I-Am. A failed initialisation returns before any
 * of these steps. Stop closes the library, and the presenter calls it only after a start that
 * succeeded.
 */
#include <cstdio>
#include <fstream>
#include <sstream>

#include "ApduKeys.h"
#include "DeviceTemplate.h"
#include "ServerStack.h"
#include "osa.h"
#include "plxaccess_basic.h"
#include "plxenums.h"
#include "plxserver.h"
#include "plxserver_announcements.h"

namespace pcnode {
namespace {

constexpr int32_t kWholeProperty = -1;

// The INT file's APDU keys become the library's defaults; without a file
// the library keeps its own.
void ApplyIntFile(const std::filesystem::path& folder) {
    const auto file = FindIntFile(folder);
    if (!file)
        return;
    std::ifstream in(*file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // The record begins with the library's own defaults, so a key absent from the file leaves its
    // field at the default, and Mask marks the fields the file sets.
    PELORIX_APDU_PROP props{};
    PelorixGetDefaultAPDUProperties(&props);
    ApplyApduKeys(ParseIntText(text.str()), props);
    if (!PelorixSetDefaultAPDUProperties(&props))
        std::fprintf(stderr, "pcnode: the library refused the APDU settings of %s\n",
                     file->c_str());
}

void StoreText(PELORIX_HOBJECT object, DWORD property, const std::string& text) {
    // The contents record takes a writable pointer, hence the copy. The length counts the
    // terminating zero: a name of 6 characters is stored as 7 bytes.
    std::string copy = text;
    const PELORIX_PROPERTY_CONTENTS value{PELORIX_DT_STRING, copy.data(),
                                          static_cast<DWORD>(copy.size() + 1), 1};
    PelorixStorePropertyInstance(object, property, kWholeProperty, &value);
}

void StoreUnsigned(PELORIX_HOBJECT object, DWORD property, DWORD number) {
    const PELORIX_PROPERTY_CONTENTS value{PELORIX_DT_UNSIGNED, &number, sizeof number, 1};
    PelorixStorePropertyInstance(object, property, kWholeProperty, &value);
}

} // namespace

StartOutcome LibraryServer::Start(const StartRequest& request) {
    SrvInit init{};
    PelorixInitSrvInit(&init, 4, 2, DeviceTemplate(), request.instance);
    // The template holds a single object, the device itself.
    PelorixSetSrvInitMaxObjects(&init, 1);
    const PELORIX_STATUS status = PelorixServerInit(&init, nullptr);
    // Tested before the general failure because the presenter shows a message box for Refused
    // alone.
    if (status == PELORIX_STATUS_REJECTED) {
        std::fprintf(stderr,
                     "pcnode: device %u did not start: the Pelorix service refused it, as another "
                     "server application serves the device services on its port (status %u)\n",
                     request.instance, status);
        return StartOutcome::Refused;
    }
    if (status != PELORIX_STATUS_OK) {
        std::fprintf(stderr, "pcnode: device %u did not start (status %u)\n", request.instance,
                     status);
        return StartOutcome::Failed;
    }
    const PELORIX_HDEVICE device = PelorixGetLocalDeviceHandle();
    // The new defaults have to be in place before the device's parameters are synchronised with
    // them.
    ApplyIntFile(request.folder);
    PelorixSynchDeviceTSMParams(device);
    const PELORIX_HOBJECT object = PelorixGetDeviceObjectHandle(device);
    StoreText(object, PLX_PROP_OBJECT_NAME, request.name);
    StoreUnsigned(object, PLX_PROP_VENDOR_IDENTIFIER, request.vendorId);
    StoreText(object, PLX_PROP_VENDOR_NAME, request.vendorName);
    // The values are stored before the unlock and the announcement, so a peer that answers the
    // I-Am by reading the name finds the requested one.
    PelorixUnlockData();
    PELORIX_ADDRESS everyone{};
    PelorixInitAddrGlobalBroadcast(&everyone);
    PelorixIAm(device, &everyone);
    OSALogMessage(OSA_LOG_INFO, "pcnode: device %u started", request.instance);
    return StartOutcome::Started;
}

void LibraryServer::Stop() {
    PelorixClose();
    OSALogMessage(OSA_LOG_INFO, "pcnode: device stopped");
}

} // namespace pcnode
