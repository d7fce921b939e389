// The file-system steps of reading and saving a file that others may plant things beside, one
// implementation per platform (save_platform_posix.cpp, save_platform_win32.cpp). Only the
// files/ code that reads and saves (file_reading.cpp, safe_save.cpp) uses them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "files/save_failure.h"

namespace taxi::saving {

// The folder a name stands in.
inline std::filesystem::path folderOf(const std::filesystem::path& name)
{
    return name.has_parent_path() ? name.parent_path() : std::filesystem::path(".");
}

// An open descriptor or handle, closed when the object goes.
class OpenFile {
public:
    OpenFile() = default;
    explicit OpenFile(std::intptr_t handle) : handle_(handle) {}
    ~OpenFile() { close(); }
    OpenFile(OpenFile&& other) noexcept : handle_(other.release()) {}
    OpenFile& operator=(OpenFile&& other) noexcept
    {
        if (this != &other) {
            close();
            handle_ = other.release();
        }
        return *this;
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    bool isOpen() const { return handle_ != NONE; }
    std::intptr_t handle() const { return handle_; }
    // False when the system reports that data written through it may be lost.
    bool close();

private:
    static constexpr std::intptr_t NONE = -1;
    std::intptr_t release()
    {
        const std::intptr_t handle = handle_;
        handle_ = NONE;
        return handle;
    }
    std::intptr_t handle_ = NONE;
};

// What stands at a name, looked at through a descriptor of the name's own entry, never through
// what a link there points to. Trusted: a link that belongs to the user this program runs as;
// any other link is foreign, whoever owns the folder it stands in (the owner of a shared folder
// could otherwise aim a save of root's anywhere). target: what a trusted link holds, as written
// in it (it may be relative to the link's folder); owner: the name of a foreign link's owner.
enum class LinkLook { NO_LINK, TRUSTED_LINK, FOREIGN_LINK, FAILED };
LinkLook lookAtLink(const std::filesystem::path& name, std::filesystem::path& target, std::string& owner);

// Why the last system call of this thread failed, as a save's reason; detail: the system's own
// message where the reason is none of the known ones. Asked at once, before any other call.
SaveFailure lastFailure(std::string& detail);

// Opens an existing file without following a link at its name and without waiting on a pipe or
// device there, so that everything else is checked through the open file.
enum class Access { READ, READ_WRITE };
enum class OpenOutcome { OPENED, MISSING, DENIED, FOLDER, FAILED };
OpenOutcome openExisting(const std::filesystem::path& file, Access access, OpenFile& opened);

// What the open file is. Regular: a plain file on disk; other: a pipe, a device, a link.
enum class FileKind { REGULAR, FOLDER, OTHER };
// What an other file is, where the system says, so that a refusal can name it.
enum class OtherKind { UNKNOWN, DEVICE, PIPE, SOCKET };
struct FileFacts {
    FileKind kind = FileKind::OTHER;
    OtherKind other = OtherKind::UNKNOWN;
    std::uint64_t size = 0;
    std::uint64_t names = 0;  // how many names (hard links) the file has
};
bool describe(const OpenFile& file, FileFacts& facts);

// Reads the file from its start to its end into bytes; false past largest bytes or on an error.
bool readToEnd(const OpenFile& file, std::size_t largest, std::string& bytes);

// Reads the next bytes of the file, at most size: how many came (0 at its end), or -1 on an error.
long long readSome(const OpenFile& file, char* buffer, std::size_t size);

// The saves in one folder take turns on one lock, held from before the old file is read until
// the new one is in place. Where the platform lets the lock be something that no other user can
// open, it is, so that nobody else can hold the saves up.
struct FolderLock {
    OpenFile file;
    std::filesystem::path name;
};
// False when there is no lock to be had here (the folder takes no new file, or something that is
// not the lock stands at its name).
bool openFolderLock(const std::filesystem::path& folder, FolderLock& lock);

// Unsupported: the file system takes no locks, and the save goes ahead alone. Moved: the holder
// removed the lock while this saver waited for it; it is to be opened again.
enum class LockAttempt { TAKEN, BUSY, UNSUPPORTED, MOVED };
LockAttempt tryLock(FolderLock& lock);
void unlock(FolderLock& lock);

// The lock's file name in a folder.
std::string folderLockName();

// Creates a file that did not exist under that name, never through a link planted there.
// withPlainMode: the mode a plain create gives (umask respected); otherwise owner-only,
// until takeModeAndOwner gives it the old file's.
enum class CreateOutcome { CREATED, NAME_TAKEN, ACCESS_DENIED, FAILED };
CreateOutcome createExclusively(const std::filesystem::path& file, bool withPlainMode, OpenFile& created);

bool writeAll(const OpenFile& file, std::string_view bytes);
bool flushToDisk(const OpenFile& file);

// Writes bytes over the open file from its start, in one write where the system takes it so.
bool writeFromStart(const OpenFile& file, std::string_view bytes);
// Cuts the open file, or lengthens it with zero bytes, to size bytes.
bool truncateTo(const OpenFile& file, std::uint64_t size);

// Gives the open file the mode of the open model and, where this process may, its owner and group.
void takeModeAndOwner(const OpenFile& file, const OpenFile& model);

// Puts from in the place of to in one step; false leaves both as they were.
bool renameOver(const std::filesystem::path& from, const std::filesystem::path& to);

// Gives from the name to only when nothing stands at to; NAME_TAKEN leaves both as they were.
enum class RenameOutcome { RENAMED, NAME_TAKEN, FAILED };
RenameOutcome renameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

// Whether the entry is a temporary that this user's killed save left: a regular file of this
// user's. A link or anything else of that name is no leftover of a save.
bool isOwnLeftover(const std::filesystem::path& entry);

// Forces the folder's entries to disk, so that a rename in it survives a power cut.
void flushFolder(const std::filesystem::path& folder);

}  // namespace taxi::saving
