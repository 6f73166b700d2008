// State that one thread owns while it runs: the protocol worker owns the
// transaction and network layers. Code that touches such state checks that it
// runs on the owner; in every build but Release a touch from another thread
// stops the program at once. Before an owner claims the state (start) and after it
// released it (end), any single thread may touch it.
#pragma once

#include <atomic>
#include <cassert>
#include <thread>

class PlxThreadOwner {
public:
    PlxThreadOwner() = default;
    // A copy, or state assigned anew, starts without owner.
    PlxThreadOwner(const PlxThreadOwner&) {}
    PlxThreadOwner& operator=(const PlxThreadOwner&) {
        release();
        return *this;
    }
    void claim() { owner_.store(std::this_thread::get_id(), std::memory_order_relaxed); }
    void claim_if_free() {
        std::thread::id none;
        owner_.compare_exchange_strong(none, std::this_thread::get_id(), std::memory_order_relaxed);
    }
    void release() { owner_.store(std::thread::id(), std::memory_order_relaxed); }
    bool mine_or_free() const {
        const std::thread::id owner = owner_.load(std::memory_order_relaxed);
        return owner == std::thread::id() || owner == std::this_thread::get_id();
    }
    void check() const { assert(mine_or_free()); }

private:
    std::atomic<std::thread::id> owner_{};
};
