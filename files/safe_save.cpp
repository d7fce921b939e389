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
constexpr auto LOCK_PATIENCE = std::chrono::seconds(2);
constexpr auto LONGEST_LOCK_PAUSE = std::chrono::milliseconds(20);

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
    explicit SaveLock(const fs::path& folder) : held_(take(folder)) {}
    ~SaveLock()
    {
        if (held_) saving::unlock(lock_);
    }
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

    bool held() const { return held_; }

private:
    bool take(const fs::path& folder)
    {
        if (!saving::openFolderLock(folder, lock_)) return false;
        const auto deadline = std::chrono::steady_clock::now() + LOCK_PATIENCE;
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

SaveResult failed(SaveFailure failure = SaveFailure::UNKNOWN) { return SaveResult{failure}; }

// The name a save reads or lands on once trusted links are followed; a foreign link is refused.
SaveResult landingName(const std::string& path, fs::path& name)
{
    name = pathFromUtf8(path);
    switch (followTrustedLinks(name)) {
    case NameResolution::FOUND: return {};
    case NameResolution::FOREIGN_LINK: return failed(SaveFailure::FOREIGN_LINK);
    case NameResolution::FAILED: break;
    }
    return failed();
}

// The file a save replaces, open for reading and writing, and what it held.
struct OldFile {
    saving::OpenFile file;
    saving::FileFacts facts;
    std::optional<std::string> bytes;  // nothing: there was no file
};

// Where the folder takes no new file, the file itself is written, as the platform's own profile
// functions write it, at the cost that a crash during the write leaves it half-written. A file
// with another name is not: the write would change that other file too.
SaveResult writeInPlace(const OldFile& old, std::string_view bytes)
{
    if (old.facts.names != 1) return failed(SaveFailure::FOLDER_NOT_WRITABLE);
    if (saving::overwriteInPlace(old.file, bytes)) return {};
    // The write failed part of the way (a full disk): the old content goes back from memory.
    static_cast<void>(saving::overwriteInPlace(old.file, *old.bytes));
    return failed();
}

// What replaces the file: its bytes, the open file whose mode and owner it takes (none: those of
// a plain create), and the old file, when it is there and may be written in place.
struct Replacement {
    std::string_view bytes;
    const saving::OpenFile* model = nullptr;
    OldFile* old = nullptr;
};

// Writes the bytes to a new temporary, forces them to disk and renames the temporary over target.
SaveResult replaceByNewFile(const fs::path& target, const fs::path& folder, const Replacement& replacement)
{
    Temporary temporary;
    switch (createTemporary(target, folder, replacement.model == nullptr, temporary)) {
    case saving::CreateOutcome::CREATED: break;
    case saving::CreateOutcome::ACCESS_DENIED:
        return replacement.old ? writeInPlace(*replacement.old, replacement.bytes)
                               : failed(SaveFailure::FOLDER_NOT_WRITABLE);
    default: return failed();
    }
    bool whole = saving::writeAll(temporary.file, replacement.bytes);
    if (whole && replacement.model) saving::takeModeAndOwner(temporary.file, *replacement.model);
    whole = whole && saving::flushToDisk(temporary.file);
    whole = temporary.file.close() && whole;
    // Windows refuses to rename over a file that is still open.
    if (replacement.old) replacement.old->file.close();
    if (!whole || !saving::renameOver(temporary.path, target)) {
        removeQuietly(temporary.path);
        return failed();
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

SaveResult replaceFileSafely(const std::string& path, std::size_t largestOld, const ContentMaker& makeContent)
{
    fs::path target;
    if (const SaveResult landed = landingName(path, target); !landed) return landed;
    const fs::path folder = saving::folderOf(target);
    const SaveLock lock(folder);
    if (lock.held()) removeStaleTemporaries(folder, utf8Name(target));
    OldFile old;
    std::string bytes;
    switch (openAndRead(target, saving::Access::READ_WRITE, largestOld, old.file, old.facts, bytes)) {
    case FileRead::READ: old.bytes = std::move(bytes); break;
    case FileRead::MISSING: break;
    default: return failed();
    }
    const std::optional<std::string> content = makeContent(old.bytes);
    if (!content) return failed();
    const bool hasOld = old.bytes.has_value();
    return replaceByNewFile(target, folder,
                            {.bytes = *content, .model = hasOld ? &old.file : nullptr, .old = hasOld ? &old : nullptr});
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
    if (openAndRead(source, saving::Access::READ, largest, original, facts, bytes) != FileRead::READ) return failed();
    fs::path target;
    if (const SaveResult landed = landingName(to, target); !landed) return landed;
    const fs::path folder = saving::folderOf(target);
    const SaveLock lock(folder);
    if (lock.held()) removeStaleTemporaries(folder, utf8Name(target));
    return replaceByNewFile(target, folder, {.bytes = bytes, .model = &original});
}

std::string saveLockFileName() { return saving::folderLockName(); }

}  // namespace taxi
