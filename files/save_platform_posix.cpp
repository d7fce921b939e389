// The steps of reading and saving on Linux: descriptors opened without following links or
// waiting on pipes, fstat, flock on a lock file of the user's own, fsync.
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

#include "files/save_platform.h"

namespace taxi::saving {

namespace fs = std::filesystem;

namespace {

int descriptorOf(const OpenFile& file) { return static_cast<int>(file.handle()); }

// The owner-only mode a temporary is written with before it takes the old file's.
constexpr mode_t PRIVATE_MODE = 0600;
// What open gives a new file before the umask (or the folder's default ACL) takes its part.
constexpr mode_t PLAIN_CREATE_MODE = 0666;
// The lock file is the user's alone: nobody else may open it, so nobody else can hold it.
constexpr mode_t LOCK_MODE = 0600;
// Each saver that lets go removes the lock file; a new one is made at most this many times
// over while this saver opens it.
constexpr int LOCK_OPEN_ATTEMPTS = 100;
// The longest link text read; the system allows no longer path.
constexpr std::size_t LONGEST_LINK = 4096;

// An open that a signal interrupted is tried again.
int openRetrying(const char* name, int flags, mode_t mode = 0)
{
    for (;;) {
        const int descriptor = ::open(name, flags | O_CLOEXEC, mode);
        if (descriptor >= 0 || errno != EINTR) return descriptor;
    }
}

// The user's name, or the number when the system knows no name for it.
std::string userName(uid_t user)
{
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(user, &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_name)
        return found->pw_name;
    return "uid " + std::to_string(user);
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

bool OpenFile::close()
{
    if (!isOpen()) return true;
    return ::close(static_cast<int>(release())) == 0;
}

LinkLook lookAtLink(const fs::path& name, fs::path& target, std::string& owner)
{
    // O_PATH with O_NOFOLLOW opens the link itself: its owner and its text then come from the one
    // entry, whatever is renamed into its place meanwhile.
    const OpenFile entry(openRetrying(name.c_str(), O_PATH | O_NOFOLLOW));
    if (!entry.isOpen()) return errno == ENOENT || errno == ENOTDIR ? LinkLook::NO_LINK : LinkLook::FAILED;
    struct stat info {};
    if (::fstat(descriptorOf(entry), &info) != 0) return LinkLook::FAILED;
    if (!S_ISLNK(info.st_mode)) return LinkLook::NO_LINK;
    if (info.st_uid != ::geteuid()) {
        owner = userName(info.st_uid);
        return LinkLook::FOREIGN_LINK;
    }
    std::string text(LONGEST_LINK, '\0');
    const ssize_t length = ::readlinkat(descriptorOf(entry), "", text.data(), text.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= text.size()) return LinkLook::FAILED;
    text.resize(static_cast<std::size_t>(length));
    target = fs::path(text);
    return LinkLook::TRUSTED_LINK;
}

OpenOutcome openExisting(const fs::path& file, Access access, OpenFile& opened)
{
    // O_NONBLOCK: a pipe opens at once instead of waiting for a writer; fstat then turns it away.
    const int mode = access == Access::READ ? O_RDONLY : O_RDWR;
    const int descriptor = openRetrying(file.c_str(), mode | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (descriptor >= 0) {
        opened = OpenFile(descriptor);
        return OpenOutcome::OPENED;
    }
    switch (errno) {
    case ENOENT:
    case ENOTDIR: return OpenOutcome::MISSING;  // no such file, or a part of its way is no folder
    case EACCES:
    case EPERM: return OpenOutcome::DENIED;
    case EISDIR: return OpenOutcome::FOLDER;
    default: return OpenOutcome::FAILED;
    }
}

bool describe(const OpenFile& file, FileFacts& facts)
{
    struct stat info {};
    if (::fstat(descriptorOf(file), &info) != 0) return false;
    facts.kind = S_ISREG(info.st_mode) ? FileKind::REGULAR : S_ISDIR(info.st_mode) ? FileKind::FOLDER : FileKind::OTHER;
    facts.other = S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) ? OtherKind::DEVICE
                  : S_ISFIFO(info.st_mode)                       ? OtherKind::PIPE
                  : S_ISSOCK(info.st_mode)                       ? OtherKind::SOCKET
                                                                 : OtherKind::UNKNOWN;
    facts.size = static_cast<std::uint64_t>(info.st_size);
    facts.names = static_cast<std::uint64_t>(info.st_nlink);
    return true;
}

bool readToEnd(const OpenFile& file, std::size_t largest, std::string& bytes)
{
    bytes.clear();
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(descriptorOf(file), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        if (bytes.size() + static_cast<std::size_t>(got) > largest) return false;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

long long readSome(const OpenFile& file, char* buffer, std::size_t size)
{
    for (;;) {
        const ssize_t got = ::read(descriptorOf(file), buffer, size);
        if (got >= 0) return got;
        if (errno != EINTR) return -1;
    }
}

std::string folderLockName() { return ".taxiprog-save-" + std::to_string(::geteuid()) + ".lock"; }

bool openFolderLock(const fs::path& folder, FolderLock& lock)
{
    // A lock on the folder itself could be taken by anyone who may list it. This file is the
    // user's own, mode 0600: another user can neither open it nor make this one wait on it. A link,
    // a pipe or another user's file at the name is no lock, and the save goes ahead alone.
    lock.name = folder / folderLockName();
    for (int attempt = 0; attempt < LOCK_OPEN_ATTEMPTS; ++attempt) {
        lock.file = OpenFile(openRetrying(lock.name.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK, LOCK_MODE));
        struct stat info {};
        if (!lock.file.isOpen() || ::fstat(descriptorOf(lock.file), &info) != 0) break;
        // No name: the saver before removed it as it let go, between the open and now.
        if (info.st_nlink == 0) continue;
        if (S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0 && info.st_nlink == 1)
            return true;
        break;
    }
    lock.file.close();
    return false;
}

LockAttempt tryLock(FolderLock& lock)
{
    for (;;) {
        if (::flock(descriptorOf(lock.file), LOCK_EX | LOCK_NB) == 0) break;
        if (errno == EINTR) continue;
        return errno == EWOULDBLOCK ? LockAttempt::BUSY : LockAttempt::UNSUPPORTED;
    }
    // The holder before removes the file as it lets go; a lock on the removed file locks nothing.
    struct stat held {};
    struct stat named {};
    if (::fstat(descriptorOf(lock.file), &held) == 0 && ::lstat(lock.name.c_str(), &named) == 0 &&
        sameFile(held, named))
        return LockAttempt::TAKEN;
    lock.file.close();
    return LockAttempt::MOVED;
}

// The file goes while it is still locked, so that nothing stays behind in the folder: a saver
// waiting on it finds it gone once it gets it, and opens the new one.
void unlock(FolderLock& lock)
{
    ::unlink(lock.name.c_str());
    ::flock(descriptorOf(lock.file), LOCK_UN);
    lock.file.close();
}

CreateOutcome createExclusively(const fs::path& file, bool withPlainMode, OpenFile& created)
{
    // O_EXCL with O_CREAT refuses any name that exists, a link included, so a link planted at
    // the name can never send the settings text into another file.
    const int descriptor = openRetrying(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW,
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

bool writeFromStart(const OpenFile& file, std::string_view bytes)
{
    return ::lseek(descriptorOf(file), 0, SEEK_SET) == 0 && writeAll(file, bytes);
}

bool truncateTo(const OpenFile& file, std::uint64_t size)
{
    for (;;) {
        if (::ftruncate(descriptorOf(file), static_cast<off_t>(size)) == 0) return true;
        if (errno != EINTR) return false;
    }
}

void takeModeAndOwner(const OpenFile& file, const OpenFile& model)
{
    struct stat old {};
    if (::fstat(descriptorOf(model), &old) != 0) return;
    // Owner first: a change of owner may clear the set-id bits that the mode then restores.
    // Only root may give a file away; anyone may give it a group they belong to.
    if (::fchown(descriptorOf(file), old.st_uid, old.st_gid) != 0 &&
        ::fchown(descriptorOf(file), static_cast<uid_t>(-1), old.st_gid) != 0) {
        // Neither could be kept: the new file stays the saver's own, and still whole.
    }
    static_cast<void>(::fchmod(descriptorOf(file), old.st_mode & 07777));
}

bool renameOver(const fs::path& from, const fs::path& to) { return ::rename(from.c_str(), to.c_str()) == 0; }

RenameOutcome renameWithoutReplacing(const fs::path& from, const fs::path& to)
{
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return RenameOutcome::RENAMED;
    if (errno == EEXIST) return RenameOutcome::NAME_TAKEN;
    if (errno != EINVAL && errno != ENOSYS) return RenameOutcome::FAILED;
#endif
    // A file system that cannot rename without replacing: a second name, which is never given
    // over an existing one, then the first name goes.
    if (::link(from.c_str(), to.c_str()) != 0) return errno == EEXIST ? RenameOutcome::NAME_TAKEN : RenameOutcome::FAILED;
    ::unlink(from.c_str());
    return RenameOutcome::RENAMED;
}

bool isOwnLeftover(const fs::path& entry)
{
    struct stat info {};
    return ::lstat(entry.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
}

void flushFolder(const fs::path& folder)
{
    const OpenFile opened(openRetrying(folder.c_str(), O_RDONLY | O_DIRECTORY));
    if (opened.isOpen()) ::fsync(descriptorOf(opened));
}

SaveFailure lastFailure(std::string& detail)
{
    const int error = errno;
    switch (error) {
    case EACCES:
    case EPERM: return SaveFailure::NO_ACCESS;
    case EROFS: return SaveFailure::READ_ONLY_DISK;
    case ENOSPC:
    case EDQUOT: return SaveFailure::NO_SPACE;
    case ENOENT:
    case ENOTDIR: return SaveFailure::NO_FOLDER;
    case EISDIR: return SaveFailure::FOLDER_AT_NAME;
    default: break;
    }
    detail = std::system_category().message(error);
    return SaveFailure::SYSTEM_ERROR;
}

}  // namespace taxi::saving
