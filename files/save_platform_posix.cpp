// The steps of a safe save on POSIX systems: descriptors, flock on the folder, fsync.
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/save_platform.h"

namespace taxi::saving {

namespace fs = std::filesystem;

namespace {

int descriptorOf(const OpenFile& file) { return static_cast<int>(file.handle()); }

// The owner-only mode a temporary is written with before it takes the old file's.
constexpr mode_t PRIVATE_MODE = 0600;
// What open gives a new file before the umask (or the folder's default ACL) takes its part.
constexpr mode_t PLAIN_CREATE_MODE = 0666;

}  // namespace

bool OpenFile::close()
{
    if (!isOpen()) return true;
    return ::close(static_cast<int>(release())) == 0;
}

bool openFolderLock(const fs::path& folder, OpenFile& lock)
{
    // A folder keeps its inode whatever is renamed inside it, so every saver locks the same
    // object; a lock on the settings file itself would stay on the old inode after the rename,
    // and the next saver would lock the new one beside it.
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return false;
    lock = OpenFile(descriptor);
    return true;
}

LockAttempt tryLock(const OpenFile& lock)
{
    for (;;) {
        if (::flock(descriptorOf(lock), LOCK_EX | LOCK_NB) == 0) return LockAttempt::TAKEN;
        if (errno == EINTR) continue;
        return errno == EWOULDBLOCK ? LockAttempt::BUSY : LockAttempt::UNSUPPORTED;
    }
}

void unlock(const OpenFile& lock) { ::flock(descriptorOf(lock), LOCK_UN); }

CreateOutcome createExclusively(const fs::path& file, bool withPlainMode, OpenFile& created)
{
    // O_EXCL with O_CREAT refuses any name that exists, a link included, so a link planted at
    // the name can never send the settings text into another file.
    const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                  withPlainMode ? PLAIN_CREATE_MODE : PRIVATE_MODE);
    if (descriptor >= 0) {
        created = OpenFile(descriptor);
        return CreateOutcome::CREATED;
    }
    switch (errno) {
    case EEXIST:
    case ELOOP: return CreateOutcome::NAME_TAKEN;
    case EACCES:
    case EPERM:
    case EROFS: return CreateOutcome::ACCESS_DENIED;
    default: return CreateOutcome::FAILED;
    }
}

bool writeAll(const OpenFile& file, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptorOf(file), bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool flushToDisk(const OpenFile& file) { return ::fsync(descriptorOf(file)) == 0; }

void takeModeAndOwner(const OpenFile& file, const fs::path& model)
{
    struct stat old {};
    if (::stat(model.c_str(), &old) != 0) return;
    // Owner first: a change of owner may clear the set-id bits that the mode then restores.
    // Only root may give a file away; anyone may give it a group they belong to.
    if (::fchown(descriptorOf(file), old.st_uid, old.st_gid) != 0)
        static_cast<void>(::fchown(descriptorOf(file), static_cast<uid_t>(-1), old.st_gid));
    static_cast<void>(::fchmod(descriptorOf(file), old.st_mode & 07777));
}

bool isWritable(const fs::path& file)
{
    const int descriptor = ::open(file.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return false;
    ::close(descriptor);
    return true;
}

bool renameOver(const fs::path& from, const fs::path& to) { return ::rename(from.c_str(), to.c_str()) == 0; }

void flushFolder(const fs::path& folder)
{
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    ::fsync(descriptor);
    ::close(descriptor);
}

}  // namespace taxi::saving
