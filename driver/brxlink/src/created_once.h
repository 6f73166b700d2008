// The process-wide object of a class, made by the first call from any
// thread and forgotten when it is deleted, so that a later call makes a
// fresh one.
#pragma once

#include <atomic>
#include <mutex>
#include <new>

namespace brxlink {

template <typename T> class CreatedOnce {
public:
    // The object; null when it cannot be allocated. make() runs under the
    // lock and returns a new object or null.
    template <typename Make> T* Get(Make make) {
        T* object = current_.load();
        if (object != nullptr)
            return object;
        std::lock_guard<std::mutex> hold(lock_);
        object = current_.load();
        if (object == nullptr) {
            object = make();
            current_.store(object);
        }
        return object;
    }
    // Called by the object's destructor.
    void Forget(T* object) { current_.compare_exchange_strong(object, nullptr); }

private:
    std::atomic<T*> current_{nullptr};
    std::mutex lock_;
};

} // namespace brxlink
