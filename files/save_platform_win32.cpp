// The steps of a safe save on Windows: wide-character names, CREATE_NEW, LockFileEx on a
// hidden lock file of the folder, FlushFileBuffers and MoveFileExW.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <limits>

#include "files/save_platform.h"

namespace taxi::saving {

namespace fs = std::filesystem;

namespace {

// A folder cannot carry a byte-range lock on Windows, so the saves of a folder lock this file
// in it instead. It is never removed: a lock file taken away under a waiting saver would let
// the next one lock a new file beside it.
constexpr const wchar_t* FOLDER_LOCK_NAME = L".taxiprog-save.lock";

HANDLE handleOf(const OpenFile& file) { return reinterpret_cast<HANDLE>(file.handle()); }

std::intptr_t valueOf(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }

}  // namespace

bool OpenFile::close()
{
    if (!isOpen()) return true;
    return ::CloseHandle(reinterpret_cast<HANDLE>(release())) != 0;
}

bool openFolderLock(const fs::path& folder, OpenFile& lock)
{
    const fs::path lockFile = folder / FOLDER_LOCK_NAME;
    // A reparse point planted at the name is opened itself, never followed.
    const HANDLE handle =
        ::CreateFileW(lockFile.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    lock = OpenFile(valueOf(handle));
    return true;
}

// The whole range a file can have, so that no other saver's lock overlaps it partly.
constexpr DWORD WHOLE_RANGE = std::numeric_limits<DWORD>::max();

LockAttempt tryLock(const OpenFile& lock)
{
    OVERLAPPED fromStart{};
    if (::LockFileEx(handleOf(lock), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, WHOLE_RANGE, WHOLE_RANGE,
                     &fromStart))
        return LockAttempt::TAKEN;
    return ::GetLastError() == ERROR_LOCK_VIOLATION ? LockAttempt::BUSY : LockAttempt::UNSUPPORTED;
}

// Closing the handle would release the lock too, but only when the system gets round to it.
void unlock(const OpenFile& lock)
{
    OVERLAPPED fromStart{};
    ::UnlockFileEx(handleOf(lock), 0, WHOLE_RANGE, WHOLE_RANGE, &fromStart);
}

CreateOutcome createExclusively(const fs::path& file, bool, OpenFile& created)
{
    // CREATE_NEW refuses any name that exists, a link included. Windows has no modes to
    // carry: the new file takes the folder's permissions, as a plain create would.
    const HANDLE handle = ::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        created = OpenFile(valueOf(handle));
        return CreateOutcome::CREATED;
    }
    switch (::GetLastError()) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return CreateOutcome::NAME_TAKEN;
    case ERROR_ACCESS_DENIED:
        // A folder of that name is refused as access denied too.
        return ::GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES ? CreateOutcome::NAME_TAKEN
                                                                             : CreateOutcome::ACCESS_DENIED;
    case ERROR_WRITE_PROTECT: return CreateOutcome::ACCESS_DENIED;
    default: return CreateOutcome::FAILED;
    }
}

bool writeAll(const OpenFile& file, std::string_view bytes)
{
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(handleOf(file), bytes.data(), chunk, &written, nullptr) || written == 0) return false;
        bytes.remove_prefix(written);
    }
    return true;
}

bool flushToDisk(const OpenFile& file) { return ::FlushFileBuffers(handleOf(file)) != 0; }

void takeModeAndOwner(const OpenFile&, const fs::path&) {}

bool isWritable(const fs::path& file)
{
    const HANDLE handle =
        ::CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    ::CloseHandle(handle);
    return true;
}

bool renameOver(const fs::path& from, const fs::path& to)
{
    return ::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

// The entries of a folder are the file system's own business on Windows: MOVEFILE_WRITE_THROUGH
// has already waited for the rename to reach the disk.
void flushFolder(const fs::path&) {}

}  // namespace taxi::saving
