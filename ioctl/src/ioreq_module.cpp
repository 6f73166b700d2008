// The module state: the handle pool of the request objects, created at the
// first use and deleted when the API library ends its receive threads, and
// the taking and giving back of objects.
#include <mutex>
#include <new>

#include "ioreq.h"
#include "remote_exec.h"

namespace ioctl {
namespace {

constexpr uint32_t kExpectedObjects = 16;

struct Module {
    // Shared by every operation on an object, exclusive while the pool is
    // created or deleted.
    std::shared_mutex lock;
    UTIL_HANDLE_POOL* pool = nullptr;
    std::atomic<uint32_t> vendor_id = TSML_VENDOR_ID_DEFAULT;
};

Module& module() {
    static Module m;
    return m;
}

void destroy_object(void* block) {
    auto* object = static_cast<IoReq*>(block);
    TlBufferFree(&object->request);
    TlBufferFree(&object->answer);
    object->~IoReq();
    OSAFree(block);
}

// The receive threads have ended: no confirmation or filter call comes any
// more. An object still kept by an asynchronous execution gives up that
// execution's reference, and every object goes with the pool.
void close_module() {
    Module& m = module();
    std::unique_lock lock(m.lock);
    if (m.pool == nullptr)
        return;
    for (uint32_t i = 0; i <= m.pool->mask; ++i) {
        auto* object = static_cast<IoReq*>(m.pool->table[i].object);
        if (m.pool->table[i].handle != 0 && object->free.load() == 0)
            ReleaseObject(m.pool, object);
    }
    DeleteHandlePool(m.pool);
    m.pool = nullptr;
}

bool take_free_word(IoReq& object) {
    int32_t expected = 1;
    return object.free.compare_exchange_strong(expected, 0);
}

} // namespace

uint32_t own_vendor_id() {
    return module().vendor_id.load();
}

bool is_started() {
    std::shared_lock lock(module().lock);
    return module().pool != nullptr;
}

bool ensure_started() {
    // Operations that wait for a remote device hold the shared lock for long:
    // a started module is seen without waiting for them.
    if (is_started())
        return true;
    Module& m = module();
    std::unique_lock lock(m.lock);
    if (m.pool != nullptr)
        return true;
    m.pool = CreateHandlePool(kExpectedObjects, destroy_object);
    if (m.pool == nullptr)
        return false;
    if (!ApSetIORCallbacks(remote_confirmation, close_module)) {
        DeleteHandlePool(m.pool);
        m.pool = nullptr;
        return false;
    }
    int32_t vendor = TSML_VENDOR_ID_DEFAULT;
    OSAReadLong(TSML_VENDOR_ID_SETTING, &vendor, TSML_VENDOR_ID_DEFAULT);
    m.vendor_id.store(static_cast<uint32_t>(vendor));
    return true;
}

Taken::Taken(bool lock) : lock_(module().lock, std::defer_lock) {
    if (lock)
        lock_.lock();
}

Taken::Taken(PELORIX_IOREQ handle, uint32_t needed_bits) : Taken(true) {
    UTIL_HANDLE_POOL* pool = module().pool;
    auto* object = static_cast<IoReq*>(GetObjFromHnd(pool, handle));
    if (object == nullptr)
        return;
    if (!take_free_word(*object)) {
        ReleaseObject(pool, object);
        return;
    }
    object_ = object;
    if ((object->state & needed_bits) != needed_bits)
        give_back_now();
}

Taken Taken::create(uint32_t state, const Taken* living) {
    Taken t(living == nullptr);
    UTIL_HANDLE_POOL* pool = module().pool;
    if (pool == nullptr)
        return t;
    void* block = OSAAlloc(sizeof(IoReq));
    if (block == nullptr)
        return t;
    auto* object = new (block) IoReq{};
    object->state = state;
    object->handle = AllocHandle(pool, object);
    if (object->handle == 0) {
        destroy_object(object);
        return t;
    }
    // The operation's own reference beside the handle's.
    GetObjFromHnd(pool, object->handle);
    t.object_ = object;
    return t;
}

Taken Taken::resume(PELORIX_IOREQ handle) {
    Taken t(true);
    UTIL_HANDLE_POOL* pool = module().pool;
    auto* object = static_cast<IoReq*>(GetObjFromHnd(pool, handle));
    if (object == nullptr)
        return t;
    // The kept operation's reference is the one given back at the end.
    ReleaseObject(pool, object);
    if (object->free.load() == 0 && (object->state & IOREQ_STATE_EXECUTING) != 0)
        t.object_ = object;
    return t;
}

Taken::Taken(Taken&& other) noexcept
    : lock_(std::move(other.lock_)), object_(other.object_), kept_(other.kept_) {
    other.object_ = nullptr;
}

void Taken::give_back_now() {
    object_->free.store(1);
    ReleaseObject(module().pool, object_);
    object_ = nullptr;
}

Taken::~Taken() {
    if (object_ != nullptr && !kept_)
        give_back_now();
}

bool delete_handle(PELORIX_IOREQ handle) {
    return DeleteHandle(module().pool, handle) != FALSE;
}

} // namespace ioctl
