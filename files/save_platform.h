// The file-system steps of a safe save, one implementation per platform
// (save_platform_posix.cpp, save_platform_win32.cpp). Only safe_save.cpp uses them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace taxi::saving {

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

// The saves in one folder take turns on one lock, held from before the old file is read until
// the new one is in place. The folder's own entry is the lock where the platform allows it, so
// nothing is left behind and a rename in the folder cannot move the lock away.
// False when there is nothing to lock here (the folder cannot be opened).
bool openFolderLock(const std::filesystem::path& folder, OpenFile& lock);

// Unsupported: the file system takes no locks; the save then goes ahead alone.
enum class LockAttempt { TAKEN, BUSY, UNSUPPORTED };
LockAttempt tryLock(const OpenFile& lock);
void unlock(const OpenFile& lock);

// Creates a file that did not exist under that name, never through a link planted there.
// withPlainMode: the mode a plain create gives (umask respected); otherwise owner-only,
// until takeModeAndOwner gives it the old file's.
enum class CreateOutcome { CREATED, NAME_TAKEN, ACCESS_DENIED, FAILED };
CreateOutcome createExclusively(const std::filesystem::path& file, bool withPlainMode, OpenFile& created);

bool writeAll(const OpenFile& file, std::string_view bytes);
bool flushToDisk(const OpenFile& file);

// Gives the open file the mode of model and, where this process may, its owner and group.
void takeModeAndOwner(const OpenFile& file, const std::filesystem::path& model);

// Whether the existing file could be opened for writing: the rename would get past a
// read-only file, and the operator made it read-only to keep it.
bool isWritable(const std::filesystem::path& file);

// Puts from in the place of to in one step; false leaves both as they were.
bool renameOver(const std::filesystem::path& from, const std::filesystem::path& to);

// Forces the folder's entries to disk, so that a rename in it survives a power cut.
void flushFolder(const std::filesystem::path& folder);

}  // namespace taxi::saving
