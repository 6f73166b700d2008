// The store file: cached reads, and changes made under an exclusive lock by
// writing a temporary file and renaming it over the store.
#include "plxregistry.h"

#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plxreg {
namespace {

// A configuration store is small; anything larger is not one.
constexpr off_t max_store_size = 64 << 20;

// Closes a descriptor when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0)
            close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

int read_all(int fd, off_t size, std::string& text) {
    text.resize(static_cast<size_t>(size));
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = read(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    text.resize(done);
    return 0;
}

int write_all(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        done += static_cast<size_t>(n);
    }
    return 0;
}

// The store holds secrets (point-to-point passwords): a new store and its lock
// file are readable by their owner and the group of the stack's users only.
constexpr mode_t kNewFileMode = 0640;

// Gives a new file to the group `pelorix` where that group exists; where it
// cannot be given, the writer's own group stays.
void join_stack_group(int fd) {
    if (const group* g = getgrnam("pelorix"))
        (void)fchown(fd, static_cast<uid_t>(-1), g->gr_gid);
}

// The lock file beside the store. A process that may not create it can still
// lock it when it exists and is readable.
int open_lock(const std::string& store) {
    std::string name = store + ".lock";
    int fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
    if (fd >= 0)
        join_stack_group(fd);
    else if (errno == EEXIST)
        fd = open(name.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0 && (errno == EACCES || errno == EROFS))
        fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
    return fd < 0 ? -errno : fd;
}

int lock(int fd) {
    while (flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

// The new file takes the mode (and, for root, the owner) of the one it
// replaces. Where that fails the writer's defaults stay, which still work.
bool copy_attributes(int fd, const std::string& store) {
    struct stat old;
    if (stat(store.c_str(), &old) != 0) {
        join_stack_group(fd);
        return fchmod(fd, kNewFileMode) == 0;
    }
    return fchmod(fd, old.st_mode & 07777) == 0 &&
           (geteuid() != 0 || fchown(fd, old.st_uid, old.st_gid) == 0);
}

} // namespace

Store::Store(std::string file) : file_(std::move(file)) {}

int Store::snapshot(std::shared_ptr<const Tree>& out, std::vector<Problem>* problems) {
    return load(out, problems, nullptr);
}

int Store::load(std::shared_ptr<const Tree>& out, std::vector<Problem>* problems,
                std::string* text_out) {
    std::lock_guard guard(mutex_);
    Fd fd(open(file_.c_str(), O_RDONLY | O_CLOEXEC));
    FileId id;
    struct stat st;
    if (fd.get() < 0 && errno != ENOENT)
        return errno;
    if (fd.get() >= 0) {
        if (fstat(fd.get(), &st) != 0)
            return errno;
        if (S_ISDIR(st.st_mode))
            return EISDIR;
        if (st.st_size > max_store_size)
            return EFBIG;
        id = {st.st_dev, st.st_ino, st.st_size,
              static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
    }
    if (!cached_ || !(id == cached_id_)) {
        std::string text;
        if (fd.get() >= 0) {
            int rc = read_all(fd.get(), id.size, text);
            if (rc != 0)
                return rc;
        }
        auto tree = std::make_shared<Tree>();
        cached_problems_ = tree->merge_text(text);
        cached_ = std::move(tree);
        cached_text_ = std::move(text);
        cached_id_ = id;
    }
    out = cached_;
    if (text_out != nullptr)
        *text_out = cached_text_;
    if (problems != nullptr)
        *problems = cached_problems_;
    return 0;
}

int Store::update(const std::function<int(Tree&)>& change) {
    // A store that is a folder has no place for a lock file of its own.
    struct stat st;
    if (stat(file_.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return EISDIR;
    int lock_fd = open_lock(file_);
    if (lock_fd < 0)
        return -lock_fd;
    Fd lock_file(lock_fd);
    int rc = lock(lock_fd);
    std::shared_ptr<const Tree> current;
    std::string text;
    if (rc == 0)
        rc = load(current, nullptr, &text);
    if (rc != 0)
        return rc;
    Tree changed = *current;
    rc = change(changed);
    return rc != 0 ? rc : write(rewrite_text(text, changed));
}

int Store::write(const std::string& text) {
    std::string temp = file_ + ".XXXXXX";
    Fd fd(mkostemp(temp.data(), O_CLOEXEC));
    if (fd.get() < 0)
        return errno;
    copy_attributes(fd.get(), file_);
    int rc = write_all(fd.get(), text);
    if (rc == 0 && fsync(fd.get()) != 0)
        rc = errno;
    if (rc == 0 && rename(temp.c_str(), file_.c_str()) != 0)
        rc = errno;
    if (rc != 0)
        unlink(temp.c_str());
    return rc;
}

} // namespace plxreg
