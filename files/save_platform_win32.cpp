// The steps of reading and saving on Windows: wide-character names, handles opened on a reparse
// point itself rather than through it, the owner from the handle's security information,
// CREATE_NEW, LockFileEx on a hidden lock file of the folder, FlushFileBuffers and MoveFileExW.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
#include <winioctl.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "files/save_platform.h"

namespace taxi::saving {

namespace fs = std::filesystem;

namespace {

// A folder cannot carry a byte-range lock on Windows, so the saves of a folder lock this file
// in it instead. It is never removed: a lock file taken away under a waiting saver would let
// the next one lock a new file beside it.
constexpr const wchar_t* FOLDER_LOCK_NAME = L".taxiprog-save.lock";

constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE handleOf(const OpenFile& file) { return reinterpret_cast<HANDLE>(file.handle()); }

std::intptr_t valueOf(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }

OpenFile adopt(HANDLE handle) { return handle == INVALID_HANDLE_VALUE ? OpenFile() : OpenFile(valueOf(handle)); }

// Whether the open entry is a link: a symbolic link or a junction. Other reparse points (files
// kept in the cloud, deduplicated ones) are files of their own.
bool isLink(HANDLE entry, bool& link)
{
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!::GetFileInformationByHandleEx(entry, FileAttributeTagInfo, &tag, sizeof tag)) return false;
    link = (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsReparseTagNameSurrogate(tag.ReparseTag);
    return true;
}

bool isReparsePoint(HANDLE entry)
{
    FILE_ATTRIBUTE_TAG_INFO tag{};
    return ::GetFileInformationByHandleEx(entry, FileAttributeTagInfo, &tag, sizeof tag) &&
           (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// Only to name the reason a name could not be opened as a file.
bool isFolder(const fs::path& name)
{
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool sameFile(HANDLE a, HANDLE b)
{
    BY_HANDLE_FILE_INFORMATION first{};
    BY_HANDLE_FILE_INFORMATION second{};
    return ::GetFileInformationByHandle(a, &first) && ::GetFileInformationByHandle(b, &second) &&
           first.dwVolumeSerialNumber == second.dwVolumeSerialNumber && first.nFileIndexHigh == second.nFileIndexHigh &&
           first.nFileIndexLow == second.nFileIndexLow;
}

// The reparse data of a symbolic link or a junction, as the file system keeps it.
struct ReparseData {
    DWORD tag;
    WORD dataLength;
    WORD reserved;
    WORD substituteOffset;
    WORD substituteLength;
    WORD printOffset;
    WORD printLength;
};
constexpr ULONG SYMLINK_RELATIVE = 1;

// An owner's security identifier, held with the descriptor it came in.
struct Owner {
    PSID sid = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ~Owner() { ::LocalFree(descriptor); }
};

bool ownerOf(HANDLE handle, Owner& owner)
{
    return ::GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner.sid, nullptr, nullptr, nullptr,
                             &owner.descriptor) == ERROR_SUCCESS &&
           owner.sid != nullptr;
}

// Whether sid is this process's user, or the owner its new files get (the administrators of an
// elevated process).
bool isThisUser(PSID sid)
{
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    bool same = false;
    for (const TOKEN_INFORMATION_CLASS what : {TokenUser, TokenOwner}) {
        DWORD size = 0;
        ::GetTokenInformation(token, what, nullptr, 0, &size);
        std::vector<std::byte> buffer(size);
        if (size == 0 || !::GetTokenInformation(token, what, buffer.data(), size, &size)) continue;
        const PSID mine = what == TokenUser ? reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid
                                            : reinterpret_cast<TOKEN_OWNER*>(buffer.data())->Owner;
        same = same || ::EqualSid(sid, mine);
    }
    ::CloseHandle(token);
    return same;
}

std::string utf8Of(const wchar_t* text, int length)
{
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(std::max(size, 0)), '\0');
    if (size > 0) ::WideCharToMultiByte(CP_UTF8, 0, text, length, utf8.data(), size, nullptr, nullptr);
    return utf8;
}

// The account's name as DOMAIN\name, or its security identifier when no name is found.
std::string accountName(PSID sid)
{
    wchar_t name[256];
    wchar_t domain[256];
    DWORD nameLength = 256;
    DWORD domainLength = 256;
    SID_NAME_USE use{};
    if (::LookupAccountSidW(nullptr, sid, name, &nameLength, domain, &domainLength, &use)) {
        const std::string user = utf8Of(name, static_cast<int>(nameLength));
        return domainLength > 0 ? utf8Of(domain, static_cast<int>(domainLength)) + "\\" + user : user;
    }
    LPWSTR text = nullptr;
    if (!::ConvertSidToStringSidW(sid, &text)) return "?";
    const std::string sidText = utf8Of(text, -1);
    ::LocalFree(text);
    return sidText.empty() ? sidText : sidText.substr(0, sidText.size() - 1);  // without the terminator
}

// The target a link's reparse data names: the substitute name without the "\??\" of the
// object manager, relative to the link's folder when the link says so.
bool linkTarget(HANDLE link, fs::path& target)
{
    std::vector<std::byte> buffer(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
    DWORD got = 0;
    if (!::DeviceIoControl(link, FSCTL_GET_REPARSE_POINT, nullptr, 0, buffer.data(), static_cast<DWORD>(buffer.size()),
                           &got, nullptr) ||
        got < sizeof(ReparseData))
        return false;
    ReparseData data{};
    std::memcpy(&data, buffer.data(), sizeof data);
    std::size_t names = sizeof data;  // where the names begin: after the flags, for a link
    ULONG flags = 0;
    if (data.tag == IO_REPARSE_TAG_SYMLINK) {
        std::memcpy(&flags, buffer.data() + names, sizeof flags);
        names += sizeof flags;
    }
    if (names + data.substituteOffset + data.substituteLength > got) return false;
    std::wstring text(data.substituteLength / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), buffer.data() + names + data.substituteOffset, data.substituteLength);
    if (text.starts_with(L"\\??\\UNC\\"))
        text = L"\\\\" + text.substr(8);
    else if (text.starts_with(L"\\??\\"))
        text = text.substr(4);
    target = fs::path(text);
    return !text.empty() && (flags & SYMLINK_RELATIVE) == (target.is_absolute() ? 0 : SYMLINK_RELATIVE);
}

}  // namespace

bool OpenFile::close()
{
    if (!isOpen()) return true;
    return ::CloseHandle(reinterpret_cast<HANDLE>(release())) != 0;
}

LinkLook lookAtLink(const fs::path& name, fs::path& target, std::string& ownerName)
{
    // FILE_FLAG_OPEN_REPARSE_POINT opens the link itself: its owner and its target then come from
    // the one entry, whatever is renamed into its place meanwhile. Its owner is asked for only
    // once it is known to be a link, through the same entry opened again.
    const OpenFile entry = adopt(::CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES, SHARE_ALL, nullptr, OPEN_EXISTING,
                                               FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!entry.isOpen()) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? LinkLook::NO_LINK : LinkLook::FAILED;
    }
    bool link = false;
    if (!isLink(handleOf(entry), link)) return LinkLook::FAILED;
    if (!link) return LinkLook::NO_LINK;
    const OpenFile withOwner = adopt(::ReOpenFile(handleOf(entry), FILE_READ_ATTRIBUTES | READ_CONTROL, SHARE_ALL,
                                                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS));
    Owner owner;
    if (!withOwner.isOpen() || !ownerOf(handleOf(withOwner), owner)) return LinkLook::FAILED;
    if (!isThisUser(owner.sid)) {
        ownerName = accountName(owner.sid);
        return LinkLook::FOREIGN_LINK;
    }
    return linkTarget(handleOf(entry), target) ? LinkLook::TRUSTED_LINK : LinkLook::FAILED;
}

OpenOutcome openExisting(const fs::path& file, Access access, OpenFile& opened)
{
    // Shared for deleting too, so that the rename over the file is not refused while it is open.
    const DWORD rights = access == Access::READ ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
    const auto open = [&](DWORD flags) {
        return adopt(::CreateFileW(file.c_str(), rights, SHARE_ALL, nullptr, OPEN_EXISTING, flags, nullptr));
    };
    opened = open(FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT);
    if (!opened.isOpen()) {
        switch (::GetLastError()) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND: return OpenOutcome::MISSING;  // no such file, or no such folder on its way
        case ERROR_ACCESS_DENIED:
            // A folder opens only as a folder; as a file it is refused as access denied.
            return isFolder(file) ? OpenOutcome::FOLDER : OpenOutcome::DENIED;
        default: return OpenOutcome::FAILED;
        }
    }
    bool link = false;
    if (!isLink(handleOf(opened), link)) return OpenOutcome::FAILED;
    // A file kept in the cloud is read through its reparse point, so that its filter fetches the
    // bytes; the second open must reach the very file the first one did.
    if (!link && isReparsePoint(handleOf(opened))) {
        OpenFile through = open(FILE_ATTRIBUTE_NORMAL);
        if (!through.isOpen() || !sameFile(handleOf(opened), handleOf(through))) return OpenOutcome::FAILED;
        opened = std::move(through);
    }
    return OpenOutcome::OPENED;
}

bool describe(const OpenFile& file, FileFacts& facts)
{
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handleOf(file), &info)) return false;
    // A link opened as itself is one that came in after the name was looked at.
    bool link = false;
    if (!isLink(handleOf(file), link)) return false;
    const bool folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const DWORD type = ::GetFileType(handleOf(file));
    const bool plain =
        type == FILE_TYPE_DISK && !folder && !link && (info.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) == 0;
    facts.kind = plain ? FileKind::REGULAR : folder ? FileKind::FOLDER : FileKind::OTHER;
    facts.other = type == FILE_TYPE_CHAR   ? OtherKind::DEVICE
                  : type == FILE_TYPE_PIPE ? OtherKind::PIPE
                                           : OtherKind::UNKNOWN;
    facts.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    facts.names = info.nNumberOfLinks;
    return true;
}

bool readToEnd(const OpenFile& file, std::size_t largest, std::string& bytes)
{
    bytes.clear();
    char buffer[64 * 1024];
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(handleOf(file), buffer, sizeof buffer, &got, nullptr)) return false;
        if (got == 0) return true;
        if (bytes.size() + got > largest) return false;
        bytes.append(buffer, got);
    }
}

long long readSome(const OpenFile& file, char* buffer, std::size_t size)
{
    DWORD got = 0;
    const DWORD most = size > MAXDWORD ? MAXDWORD : static_cast<DWORD>(size);
    if (!::ReadFile(handleOf(file), buffer, most, &got, nullptr)) return -1;
    return got;
}

std::string folderLockName() { return ".taxiprog-save.lock"; }

bool openFolderLock(const fs::path& folder, FolderLock& lock)
{
    lock.name = folder / FOLDER_LOCK_NAME;
    // A reparse point planted at the name is opened itself, never followed, and is no lock.
    lock.file = adopt(::CreateFileW(lock.name.c_str(), GENERIC_READ, SHARE_ALL, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    FileFacts facts;
    const bool usable = lock.file.isOpen() && describe(lock.file, facts) && facts.kind == FileKind::REGULAR;
    if (!usable) lock.file.close();
    return usable;
}

// The whole range a file can have, so that no other saver's lock overlaps it partly.
constexpr DWORD WHOLE_RANGE = std::numeric_limits<DWORD>::max();

LockAttempt tryLock(FolderLock& lock)
{
    OVERLAPPED fromStart{};
    if (::LockFileEx(handleOf(lock.file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, WHOLE_RANGE,
                     WHOLE_RANGE, &fromStart))
        return LockAttempt::TAKEN;
    return ::GetLastError() == ERROR_LOCK_VIOLATION ? LockAttempt::BUSY : LockAttempt::UNSUPPORTED;
}

// Closing the handle would release the lock too, but only when the system gets round to it.
void unlock(FolderLock& lock)
{
    OVERLAPPED fromStart{};
    ::UnlockFileEx(handleOf(lock.file), 0, WHOLE_RANGE, WHOLE_RANGE, &fromStart);
    lock.file.close();
}

CreateOutcome createExclusively(const fs::path& file, bool, OpenFile& created)
{
    // CREATE_NEW refuses any name that exists, a link included. Windows has no modes to
    // carry: the new file takes the folder's permissions, as a plain create would.
    created = adopt(::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (created.isOpen()) return CreateOutcome::CREATED;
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

bool writeFromStart(const OpenFile& file, std::string_view bytes)
{
    LARGE_INTEGER start{};
    return ::SetFilePointerEx(handleOf(file), start, nullptr, FILE_BEGIN) && writeAll(file, bytes);
}

bool truncateTo(const OpenFile& file, std::uint64_t size)
{
    LARGE_INTEGER end{};
    end.QuadPart = static_cast<LONGLONG>(size);
    return ::SetFilePointerEx(handleOf(file), end, nullptr, FILE_BEGIN) && ::SetEndOfFile(handleOf(file));
}

void takeModeAndOwner(const OpenFile&, const OpenFile&) {}

bool renameOver(const fs::path& from, const fs::path& to)
{
    return ::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

RenameOutcome renameWithoutReplacing(const fs::path& from, const fs::path& to)
{
    if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) return RenameOutcome::RENAMED;
    const DWORD error = ::GetLastError();
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? RenameOutcome::NAME_TAKEN
                                                                      : RenameOutcome::FAILED;
}

// Windows keeps no owner worth comparing for a leftover: a regular file of the pattern is one.
bool isOwnLeftover(const fs::path& entry)
{
    const DWORD attributes = ::GetFileAttributesW(entry.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

// The entries of a folder are the file system's own business on Windows: MOVEFILE_WRITE_THROUGH
// has already waited for the rename to reach the disk.
void flushFolder(const fs::path&) {}

// The quota's error code, which not every SDK's headers name.
constexpr DWORD ERROR_DISK_QUOTA_EXCEEDED_VALUE = 1295;

SaveFailure lastFailure(std::string& detail)
{
    const DWORD error = ::GetLastError();
    switch (error) {
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return SaveFailure::NO_ACCESS;
    case ERROR_WRITE_PROTECT: return SaveFailure::READ_ONLY_DISK;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_QUOTA_EXCEEDED_VALUE: return SaveFailure::NO_SPACE;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILE_NOT_FOUND: return SaveFailure::NO_FOLDER;
    default: break;
    }
    wchar_t* text = nullptr;
    const DWORD length =
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, error, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    std::string message = length > 0 ? utf8Of(text, static_cast<int>(length)) : std::string();
    ::LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    detail = message.empty() ? "ошибка системы " + std::to_string(error) : message;
    return SaveFailure::SYSTEM_ERROR;
}

}  // namespace taxi::saving
