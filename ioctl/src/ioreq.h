// The request object and the module state shared by the exports.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <shared_mutex>

#include "osa.h"
#include "plxcommon.h"
#include "plxcontrol.h"
#include "util_containers.h"
#include "util_tagcodec.h"

namespace ioctl {

struct IoReq {
    int32_t refs;              // the handle pool's count; must come first
    std::atomic<int32_t> free; // 1 while nobody uses the object, 0 while taken
    uint32_t state;
    PELORIX_IOREQ handle;
    PELORIX_ADDRESS destination;
    uint8_t service_choice;
    bool check_head; // the answer's head is checked after an execution
    PelorixIoACR routine;
    uintptr_t user_data;
    PELORIX_STATUS status;
    TL_BUFFER request;
    TL_BUFFER answer;
    IO_READER read; // the next value of the answer
};
static_assert(offsetof(IoReq, refs) == 0);

// Writes into a TL_BUFFER that grows in steps of 2048 octets.
struct BufferWriter {
    IO_WRITER io;
    TL_BUFFER* buffer;
};
BufferWriter writer_of(TL_BUFFER& buffer);
// Appends one value with the codec's writer function; on failure nothing of it
// stays in the buffer.
bool put_value(TL_BUFFER& buffer, const std::function<BOOLEAN(IO_WRITER*)>& put);

// The head of a management block: the vendor identifier, the service number
// and the opening tag 2.
bool put_block_head(TL_BUFFER& buffer);
bool put_closing(TL_BUFFER& buffer);
uint32_t own_vendor_id();

// Starts the module at its first use; false unless the API library's receive
// threads run.
bool ensure_started();
bool is_started();

// An object taken for one operation: looked up by handle, its free word taken
// and its state checked for the needed bits. Given back when it goes, unless
// kept for an asynchronous execution, whose completion resumes it. The module
// stays started while a Taken lives.
class Taken {
public:
    Taken(PELORIX_IOREQ handle, uint32_t needed_bits);
    // A new object in the given state, with a handle; empty on failure. Made
    // while another Taken of the same thread lives, it must go first.
    static Taken create(uint32_t state, const Taken* living = nullptr);
    // The object a kept operation left taken; empty when there is none.
    static Taken resume(PELORIX_IOREQ handle);
    ~Taken();
    Taken(Taken&& other) noexcept;
    Taken(const Taken&) = delete;
    Taken& operator=(const Taken&) = delete;
    Taken& operator=(Taken&&) = delete;

    explicit operator bool() const { return object_ != nullptr; }
    IoReq* operator->() const { return object_; }
    IoReq& operator*() const { return *object_; }
    // Whether the object stays taken beyond this operation.
    void keep(bool kept) { kept_ = kept; }

private:
    explicit Taken(bool lock);
    void give_back_now();
    std::shared_lock<std::shared_mutex> lock_;
    IoReq* object_ = nullptr;
    bool kept_ = false;
};

bool delete_handle(PELORIX_IOREQ handle);

// Checks the answer's head after an execution whose link result was rv and
// puts the read position at the first value; false when it does not hold.
bool check_answer_head(IoReq& object, APIL_RV rv);

// Takes an answer buffer into the object and sets its read position to the
// start of the data.
void take_answer(IoReq& object, TL_BUFFER& answer);

// The end of every execution: the answer's status and, when the object asks
// for it, the check of its head. A well-formed answer whose head does not hold
// is an error, never a success.
void finish_execution(IoReq& object, APIL_RV rv);

} // namespace ioctl
