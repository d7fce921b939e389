#include "files/safe_save.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <system_error>
#include <thread>

#include "files/file_reading.h"
#include "files/paths.h"
#include "files/save_platform.h"

namespace taxi {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view TEMPORARY_MARK = "taxiprog-";
constexpr std::string_view TEMPORARY_END = ".tmp";
constexpr std::size_t RANDOM_DIGITS = 16;
// The target's name leads its temporary's, so a leftover shows whose it was; a longer one is
// left out, so that the whole name stays within the 255 bytes most file systems allow.
constexpr std::size_t LONGEST_NAME_IN_TEMPORARY = 200;
// A name already taken is someone's plant or a rare coincidence; this many say the folder
// is being flooded, and the save gives up rather than loop.
constexpr int NAME_ATTEMPTS = 32;
// What replaceFileAtomically reads of the old file, to put it back when a write in place fails.
constexpr std::size_t LARGEST_FILE_REPLACED = 64u * 1024 * 1024;
constexpr auto LONGEST_LOCK_PAUSE = std::chrono::milliseconds(20);

InPlaceStepHook inPlaceStepHook = nullptr;

std::uint64_t systemRandom()
{
    std::random_device random;
    return (static_cast<std::uint64_t>(random()) << 32) ^ random();
}

RandomSource temporaryNameSource = systemRandom;

bool isLowerHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

std::string hexDigits(std::uint64_t value)
{
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string text(RANDOM_DIGITS, '0');
    for (std::size_t i = RANDOM_DIGITS; i-- > 0; value >>= 4) text[i] = DIGITS[value & 0xF];
    return text;
}

std::string utf8Name(const fs::path& path) { return utf8FromPath(path.filename()); }

fs::path temporaryBeside(const fs::path& target, const fs::path& folder)
{
    const std::string name = utf8Name(target);
    const std::string lead = name.size() <= LONGEST_NAME_IN_TEMPORARY ? name + "." : std::string();
    return folder / pathFromUtf8(lead + std::string(TEMPORARY_MARK) + hexDigits(temporaryNameSource()) +
                                 std::string(TEMPORARY_END));
}

// The one fixed temporary name that earlier versions used: "<name>.tmp".
bool isOldTemporaryOf(const std::string& entryName, const std::string& targetName)
{
    return entryName == targetName + std::string(TEMPORARY_END);
}

// While this saver holds the lock, a temporary of this user's in the folder can only have been
// left by a save that was killed. Only regular files of this user's are removed: a save never
// makes anything else, a link is no leftover, and another user's temporary may be that user's
// save under way.
void removeStaleTemporaries(const fs::path& folder, const std::string& targetName)
{
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        const std::string name = utf8Name(entries->path());
        if (!isSaveTemporaryName(name) && !isOldTemporaryOf(name, targetName)) continue;
        std::error_code ignored;
        if (saving::isOwnLeftover(entries->path())) fs::remove(entries->path(), ignored);
    }
}

// The lock of a folder's saves while the object lives, when it could be had. Another saver holds
// it for milliseconds; one that holds it longer has stopped or is someone holding the saves up, and
// a save that waited for it for ever would freeze the window and lose the edits at exit. After the
// wait the save goes ahead alone: still whole through the rename, but it leaves leftovers alone.
class SaveLock {
public:
    explicit SaveLock(const fs::path& folder, std::chrono::milliseconds patience = SAVE_LOCK_PATIENCE)
        : held_(take(folder, patience))
    {
    }
    ~SaveLock()
    {
        if (held_) saving::unlock(lock_);
    }
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

    bool held() const { return held_; }

private:
    bool take(const fs::path& folder, std::chrono::milliseconds patience)
    {
        if (!saving::openFolderLock(folder, lock_)) return false;
        const auto deadline = std::chrono::steady_clock::now() + patience;
        auto pause = std::chrono::milliseconds(1);
        for (;;) {
            switch (saving::tryLock(lock_)) {
            case saving::LockAttempt::TAKEN: return true;
            case saving::LockAttempt::UNSUPPORTED: lock_.file.close(); return false;
            case saving::LockAttempt::MOVED:
                if (!saving::openFolderLock(folder, lock_)) return false;
                break;
            case saving::LockAttempt::BUSY: break;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                lock_.file.close();
                return false;
            }
            std::this_thread::sleep_for(pause);
            pause = std::min(pause * 2, LONGEST_LOCK_PAUSE);
        }
    }

    saving::FolderLock lock_;
    bool held_;
};

struct Temporary {
    saving::OpenFile file;
    fs::path path;
};

saving::CreateOutcome createTemporary(const fs::path& target, const fs::path& folder, bool withPlainMode,
                                      Temporary& temporary)
{
    saving::CreateOutcome outcome = saving::CreateOutcome::NAME_TAKEN;
    for (int attempt = 0; attempt < NAME_ATTEMPTS && outcome == saving::CreateOutcome::NAME_TAKEN; ++attempt) {
        temporary.path = temporaryBeside(target, folder);
        outcome = saving::createExclusively(temporary.path, withPlainMode, temporary.file);
    }
    return outcome;
}

void removeQuietly(const fs::path& file)
{
    std::error_code ignored;
    fs::remove(file, ignored);
}

SaveResult failed(SaveFailure failure) { return SaveResult{.failure = failure, .detail = {}, .link = {}}; }

// The failure of the system call just made, asked before anything else can change it.
SaveResult systemFailure()
{
    SaveResult result;
    result.failure = saving::lastFailure(result.detail);
    return result;
}

// Why a file that is there could not be opened and read for the save.
SaveResult readFailure(FileRead read)
{
    switch (read) {
    case FileRead::FOLDER: return failed(SaveFailure::FOLDER_AT_NAME);
    case FileRead::NOT_A_FILE: return failed(SaveFailure::NOT_A_FILE);
    case FileRead::TOO_LARGE: return failed(SaveFailure::TOO_LARGE);
    default: return systemFailure();
    }
}

// The name a save reads or lands on once trusted links are followed; a foreign link is refused,
// naming its owner, and the link itself when it is not the name the save was given.
SaveResult landingName(const std::string& path, fs::path& name)
{
    name = pathFromUtf8(path);
    std::string owner;
    switch (followTrustedLinks(name, owner)) {
    case NameResolution::FOUND: return {};
    case NameResolution::FOREIGN_LINK: {
        SaveResult refused = failed(SaveFailure::FOREIGN_LINK);
        refused.detail = owner;
        if (name != pathFromUtf8(path)) refused.link = utf8FromPath(name);
        return refused;
    }
    case NameResolution::FAILED: break;
    }
    return systemFailure();
}

// The file a save replaces, open for reading and writing, and what it held.
struct OldFile {
    saving::OpenFile file;
    saving::FileFacts facts;
    std::optional<std::string> bytes;  // nothing: there was no file
};

// Opens and reads the file at target for writing; a missing file is no failure.
SaveResult openOldFile(const fs::path& target, std::size_t largest, OldFile& old)
{
    std::string bytes;
    const FileRead read = openAndRead(target, saving::Access::READ_WRITE, largest, old.file, old.facts, bytes);
    switch (read) {
    case FileRead::READ: old.bytes = std::move(bytes); return {};
    case FileRead::MISSING: return {};
    default: return readFailure(read);
    }
}

bool reached(InPlaceStep step) { return !inPlaceStepHook || inPlaceStepHook(step); }

// The new content at the old length: a last line of blanks, which loads as nothing, so that the
// file loads as the new block before the cut as well. The cut then leaves the new content alone.
std::string paddedTo(std::string_view bytes, std::uint64_t length)
{
    std::string padded(bytes);
    if (padded.size() >= length) return padded;
    const auto missing = static_cast<std::size_t>(length - padded.size());
    if (missing < 2) return padded + ' ';
    return padded + std::string(missing - 2, ' ') + "\r\n";
}

// Makes the open file hold exactly bytes, in the steps of InPlaceStep. A kill between any two
// leaves the old content (before the write) or the new one, padded or cut (after it): the one
// write is the only moment the bytes change, and a signal does not split a write of a settings
// file's few kilobytes to a local disk. (A power cut can: the disk may keep some of its sectors.)
SaveResult writeSteps(const saving::OpenFile& file, std::uint64_t oldLength, std::string_view bytes)
{
    const std::string padded = paddedTo(bytes, oldLength);
    if (!reached(InPlaceStep::WRITE)) return failed(SaveFailure::STOPPED);
    if (!saving::writeFromStart(file, padded)) return systemFailure();
    if (!reached(InPlaceStep::FIRST_SYNC)) return failed(SaveFailure::STOPPED);
    if (!saving::flushToDisk(file)) return systemFailure();
    if (!reached(InPlaceStep::TRUNCATE)) return failed(SaveFailure::STOPPED);
    if (!saving::truncateTo(file, bytes.size())) return systemFailure();
    if (!reached(InPlaceStep::SECOND_SYNC)) return failed(SaveFailure::STOPPED);
    if (!saving::flushToDisk(file)) return systemFailure();
    return {};
}

// Where the folder takes no new file, the file itself is written, as the platform's own profile
// functions write it, but whole at every instant (writeSteps). A file with another name is not:
// the write would change that other file too.
SaveResult writeInPlace(const OldFile& old, std::string_view bytes)
{
    if (old.facts.names != 1) return failed(SaveFailure::FOLDER_NOT_WRITABLE);
    const SaveResult written = writeSteps(old.file, old.facts.size, bytes);
    if (written || written.failure == SaveFailure::STOPPED) return written;
    // The write failed part of the way (a full disk): the old content goes back from memory.
    static_cast<void>(writeSteps(old.file, old.facts.size, *old.bytes));
    return written;
}

// What replaces the file: its bytes, the open file whose mode and owner it takes (none: those of
// a plain create), and the old file, when it is there and may be written in place.
struct Replacement {
    std::string_view bytes;
    const saving::OpenFile* model = nullptr;
    OldFile* old = nullptr;
};

// The temporary written, forced to disk and closed; the file is removed on a failure.
SaveResult writeTemporary(Temporary& temporary, const Replacement& replacement)
{
    SaveResult result;
    if (!saving::writeAll(temporary.file, replacement.bytes)) result = systemFailure();
    if (result && replacement.model) saving::takeModeAndOwner(temporary.file, *replacement.model);
    if (result && !saving::flushToDisk(temporary.file)) result = systemFailure();
    if (!temporary.file.close() && result) result = systemFailure();
    if (!result) removeQuietly(temporary.path);
    return result;
}

// Writes the bytes to a new temporary, forces them to disk and renames the temporary over target.
SaveResult replaceByNewFile(const fs::path& target, const fs::path& folder, const Replacement& replacement)
{
    Temporary temporary;
    switch (createTemporary(target, folder, replacement.model == nullptr, temporary)) {
    case saving::CreateOutcome::CREATED: break;
    case saving::CreateOutcome::ACCESS_DENIED:
        if (replacement.old) return writeInPlace(*replacement.old, replacement.bytes);
        return systemFailure().failure == SaveFailure::READ_ONLY_DISK ? failed(SaveFailure::READ_ONLY_DISK)
                                                                       : failed(SaveFailure::FOLDER_NOT_WRITABLE);
    default: return systemFailure();
    }
    if (const SaveResult written = writeTemporary(temporary, replacement); !written) return written;
    // Windows refuses to rename over a file that is still open.
    if (replacement.old) replacement.old->file.close();
    if (!saving::renameOver(temporary.path, target)) {
        SaveResult refused = systemFailure();
        removeQuietly(temporary.path);
        // Windows calls a folder in the way a denied access; either way, the folder is the reason.
        std::error_code error;
        if (fs::is_directory(target, error)) refused = failed(SaveFailure::FOLDER_AT_NAME);
        return refused;
    }
    saving::flushFolder(folder);
    return {};
}

}  // namespace

bool isSaveTemporaryName(std::string_view name)
{
    const std::size_t tail = TEMPORARY_MARK.size() + RANDOM_DIGITS + TEMPORARY_END.size();
    if (name.size() < tail || !name.ends_with(TEMPORARY_END)) return false;
    const std::string_view lead = name.substr(0, name.size() - tail);
    if (!lead.empty() && lead.back() != '.') return false;
    name.remove_prefix(lead.size());
    if (!name.starts_with(TEMPORARY_MARK)) return false;
    const std::string_view digits = name.substr(TEMPORARY_MARK.size(), RANDOM_DIGITS);
    return std::all_of(digits.begin(), digits.end(), isLowerHexDigit);
}

RandomSource setTemporaryNameSource(RandomSource source)
{
    const RandomSource previous = temporaryNameSource;
    temporaryNameSource = source ? source : systemRandom;
    return previous;
}

SaveResult replaceFileSafely(const std::string& path, std::size_t largestOld, const ContentMaker& makeContent,
                             std::chrono::milliseconds lockPatience)
{
    fs::path target;
    if (const SaveResult landed = landingName(path, target); !landed) return landed;
    const fs::path folder = saving::folderOf(target);
    const SaveLock lock(folder, lockPatience);
    if (lock.held()) removeStaleTemporaries(folder, utf8Name(target));
    OldFile old;
    if (const SaveResult opened = openOldFile(target, largestOld, old); !opened) return opened;
    const std::optional<std::string> content = makeContent(old.bytes);
    if (!content) return failed(SaveFailure::CONTENT_REFUSED);
    const bool hasOld = old.bytes.has_value();
    return replaceByNewFile(target, folder,
                            {.bytes = *content, .model = hasOld ? &old.file : nullptr, .old = hasOld ? &old : nullptr});
}

SaveResult writeFileInPlace(const std::string& path, std::size_t largestOld, std::string_view bytes)
{
    fs::path target;
    if (const SaveResult landed = landingName(path, target); !landed) return landed;
    const SaveLock lock(saving::folderOf(target));
    OldFile old;
    if (const SaveResult opened = openOldFile(target, largestOld, old); !opened) return opened;
    if (!old.bytes) return failed(SaveFailure::NO_FILE);
    return writeInPlace(old, bytes);
}

SaveResult saveAsNewFile(const std::string& path, std::string_view bytes, bool& nameTaken)
{
    nameTaken = false;
    const fs::path target = pathFromUtf8(path);
    const fs::path folder = saving::folderOf(target);
    Temporary temporary;
    switch (createTemporary(target, folder, true, temporary)) {
    case saving::CreateOutcome::CREATED: break;
    case saving::CreateOutcome::ACCESS_DENIED: {
        const SaveResult denied = systemFailure();
        return denied.failure == SaveFailure::READ_ONLY_DISK ? denied : failed(SaveFailure::FOLDER_NOT_WRITABLE);
    }
    default: return systemFailure();
    }
    if (const SaveResult written = writeTemporary(temporary, {.bytes = bytes}); !written) return written;
    switch (saving::renameWithoutReplacing(temporary.path, target)) {
    case saving::RenameOutcome::RENAMED: saving::flushFolder(folder); return {};
    case saving::RenameOutcome::NAME_TAKEN: nameTaken = true; break;
    case saving::RenameOutcome::FAILED: {
        const SaveResult refused = systemFailure();
        removeQuietly(temporary.path);
        return refused;
    }
    }
    removeQuietly(temporary.path);
    return failed(SaveFailure::SYSTEM_ERROR);
}

InPlaceStepHook setInPlaceStepHook(InPlaceStepHook hook)
{
    const InPlaceStepHook previous = inPlaceStepHook;
    inPlaceStepHook = hook;
    return previous;
}

SaveResult replaceFileAtomically(const std::string& path, std::string_view bytes)
{
    return replaceFileSafely(path, LARGEST_FILE_REPLACED,
                             [bytes](const std::optional<std::string>&) { return std::optional<std::string>(bytes); });
}

SaveResult copyFileSafely(const std::string& from, const std::string& to, std::size_t largest)
{
    fs::path source;
    if (const SaveResult landed = landingName(from, source); !landed) return landed;
    saving::OpenFile original;
    saving::FileFacts facts;
    std::string bytes;
    const FileRead read = openAndRead(source, saving::Access::READ, largest, original, facts, bytes);
    if (read == FileRead::MISSING) return failed(SaveFailure::NO_FILE);
    if (read != FileRead::READ) return readFailure(read);
    fs::path target;
    if (const SaveResult landed = landingName(to, target); !landed) return landed;
    const fs::path folder = saving::folderOf(target);
    const SaveLock lock(folder);
    if (lock.held()) removeStaleTemporaries(folder, utf8Name(target));
    return replaceByNewFile(target, folder, {.bytes = bytes, .model = &original});
}

std::string saveLockFileName() { return saving::folderLockName(); }

}  // namespace taxi
