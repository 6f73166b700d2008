// The client forms addressed by object image: list elements and files. The
// object's identifier and its device's address are taken under the data
// mutex; the request is that of the address-based form, which checks it.
#include <cstring>

#include "core_state.h"
#include "image_targets.h"

namespace {

using ListForm = PELORIX_STATUS (*)(const PELORIX_ADDRESS*, const PELORIX_ADDRESS*,
                                    const PELORIX_ARLE_HOOK_INFO*, PelorixConfirmProc,
                                    const PELORIX_APDU_PROP*, DWORD*, PELORIX_ERROR*, WORD*);

// Both list services share this path and differ only in the form they pass. The name is that of
// the calling export, so that a bad handle is logged under the function the application called.
PELORIX_STATUS change_list(const char* name, ListForm form, PELORIX_HOBJECT object, DWORD property,
                           int32_t index, PELORIX_PROPERTY_CONTENTS* elements, PELORIX_ERROR* error,
                           WORD* first_failed) {
    APIL_HOLD_LIBRARY(PELORIX_STATUS_NOT_INITIALIZED);
    if (object == nullptr)
        return PELORIX_STATUS_INVALID_PARAMETER;
    PELORIX_ADDRESS to{};
    // The object identifier starts out empty and is filled in by the lookup below; property, index
    // and elements are passed on as the caller gave them.
    PELORIX_ARLE_HOOK_INFO request{{}, property, index, elements};
    if (PELORIX_STATUS s = ApilCliObjectAddress(name, object, &to, &request.ObjectID);
        s != PELORIX_STATUS_OK)
        return s;
    // By now the handle has been reduced to copies of the address and the identifier, so the data
    // mutex is not held by this function during the request. The confirm procedure is null, and
    // the outcome comes back through the return value, error and first_failed.
    return form(nullptr, &to, &request, nullptr, nullptr, nullptr, error, first_failed);
}

// A file request: the file image's identifier followed by the caller's
// access parameters.
template <typename Info, typename Spec, typename Result, typename Send>
PELORIX_STATUS file_request(const char* name, PELORIX_HOBJECT file, const Spec* spec,
                            Result* result, Send send) {
    APIL_HOLD_LIBRARY(PELORIX_STATUS_NOT_INITIALIZED);
    // The result is required here, before the file handle is looked up. The error pointer is not
    // tested and goes on to the address-based form as it is.
    if (file == nullptr || spec == nullptr || result == nullptr)
        return PELORIX_STATUS_INVALID_PARAMETER;
    PELORIX_ADDRESS to{};
    Info request{};
    // This fills the FileID at the start of the request; the copy below supplies the rest, so the
    // two steps together set the whole structure.
    if (PELORIX_STATUS s = ApilCliObjectAddress(name, file, &to, &request.FileID))
        return s;
    // The copy starts at AccessType and runs across all the members after it. It ends exactly at
    // the end of Info only if the identifier and the access parameters fill Info without extra
    // padding; a change to either structure that breaks this stops the build.
    static_assert(sizeof(Info) == sizeof(PELORIX_OBJECT_ID) + sizeof(Spec));
    std::memcpy(&request.AccessType, spec, sizeof *spec);
    // The callable is invoked before this function returns, so its references to the caller's
    // result and error, and to the local address and request, are still good.
    return send(to, request);
}

} // namespace

extern "C" {

PLX_EXPORT PELORIX_STATUS PelorixAddListElement(PELORIX_HOBJECT object, DWORD property,
                                                int32_t index, PELORIX_PROPERTY_CONTENTS* elements,
                                                PELORIX_ERROR* error, WORD* first_failed) {
    // __func__ is taken here and not in change_list, where it would give the helper's name.
    return change_list(__func__, PelorixAddListElementEx, object, property, index, elements, error,
                       first_failed);
}

PLX_EXPORT PELORIX_STATUS PelorixRemoveListElement(PELORIX_HOBJECT object, DWORD property,
                                                   int32_t index,
                                                   PELORIX_PROPERTY_CONTENTS* elements,
                                                   PELORIX_ERROR* error, WORD* first_failed) {
    return change_list(__func__, PelorixRemoveListElementEx, object, property, index, elements,
                       error, first_failed);
}

PLX_EXPORT PELORIX_STATUS PelorixReadFile(PELORIX_HOBJECT file, const PELORIX_READ_FILE_SPEC* spec,
                                          PELORIX_READ_FILE_RESULT* result, PELORIX_ERROR* error) {
    // Only the request type is named; the types of the parameters, the result and the callable are
    // deduced from the arguments.
    return file_request<PELORIX_READ_FILE_INFO>(
        __func__, file, spec, result, [&](const PELORIX_ADDRESS& to, const auto& r) {
            return PelorixReadFileEx(nullptr, &to, &r, nullptr, nullptr, nullptr, result, error);
        });
}

PLX_EXPORT PELORIX_STATUS PelorixWriteFile(PELORIX_HOBJECT file,
                                           const PELORIX_WRITE_FILE_SPEC* spec,
                                           PELORIX_WRITE_FILE_RESULT* result,
                                           PELORIX_ERROR* error) {
    return file_request<PELORIX_WRITE_FILE_INFO>(
        __func__, file, spec, result, [&](const PELORIX_ADDRESS& to, const auto& r) {
            // The result is captured from the export rather than passed by file_request, which
            // only tests it for null.
            return PelorixWriteFileEx(nullptr, &to, &r, nullptr, nullptr, nullptr, result, error);
        });
}

} // extern "C"
