// Which link a call works on, and the threads of the link: each holds its link
// while it runs, and a thread that does not end when the link closes is left
// to end on its own, its handle released once it has.
#include <mutex>
#include <new>
#include <vector>

#include "link.h"

namespace apil {

namespace {

std::mutex g_link_lock;
std::shared_ptr<Link> g_link;

thread_local Link* t_link = nullptr;
thread_local int t_role = -1;

std::mutex g_left_lock;
std::vector<OSA_HANDLE> g_left_threads;

struct ThreadStart {
    std::shared_ptr<Link> link;
    ThreadRole role;
    void (*body)(Link&);
};

// Marks the thread as one of the link's while it lives.
class Binding {
public:
    Binding(Link* link, int role) {
        t_link = link;
        t_role = role;
    }
    ~Binding() {
        t_link = nullptr;
        t_role = -1;
    }
    Binding(const Binding&) = delete;
    Binding& operator=(const Binding&) = delete;
};

void thread_main(void* raw) {
    auto* start = static_cast<ThreadStart*>(raw);
    std::shared_ptr<Link> link = std::move(start->link);
    ThreadRole role = start->role;
    void (*body)(Link&) = start->body;
    delete start;
    Binding binding(link.get(), role);
    body(*link);
}

} // namespace

std::shared_ptr<Link> current_link() {
    if (t_link != nullptr)
        return t_link->shared_from_this();
    std::lock_guard lock(g_link_lock);
    return g_link;
}

std::shared_ptr<Link> live_link() {
    std::shared_ptr<Link> link = current_link();
    if (link && !link->initialised)
        return nullptr;
    return link;
}

void install_link(std::shared_ptr<Link> link) {
    std::lock_guard lock(g_link_lock);
    g_link = std::move(link);
}

std::shared_ptr<Link> remove_link(const Link* link) {
    std::lock_guard lock(g_link_lock);
    if (g_link.get() != link)
        return nullptr;
    return std::move(g_link);
}

OSA_HANDLE start_link_thread(const std::shared_ptr<Link>& link, ThreadRole role,
                             void (*body)(Link&)) {
    auto* start = new (std::nothrow) ThreadStart{link, role, body};
    if (start == nullptr)
        return OSA_INVALID_HANDLE;
    OSA_HANDLE thread = OSACreateThread(thread_main, start);
    if (thread == OSA_INVALID_HANDLE)
        delete start;
    return thread;
}

bool running_as(const Link& link, ThreadRole role) {
    return t_link == &link && t_role == role;
}

uint32_t end_thread(OSA_HANDLE& thread, int32_t ms) {
    uint32_t result = OSAWaitForThread(thread, ms);
    if (result == OSA_WAIT_OK && OSATerminateThread(thread)) {
        thread = OSA_INVALID_HANDLE;
        return result;
    }
    retire_thread(thread);
    return result;
}

void retire_thread(OSA_HANDLE& thread) {
    if (thread == OSA_INVALID_HANDLE)
        return;
    {
        std::lock_guard lock(g_left_lock);
        try {
            g_left_threads.push_back(thread);
        } catch (const std::bad_alloc&) {
            // Without room the handle stays with its thread: a few octets lost.
        }
    }
    thread = OSA_INVALID_HANDLE;
}

void reap_threads() {
    std::lock_guard lock(g_left_lock);
    std::erase_if(g_left_threads, [](OSA_HANDLE h) { return OSATerminateThread(h) != FALSE; });
}

} // namespace apil
