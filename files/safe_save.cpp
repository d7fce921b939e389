#include "files/safe_save.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <system_error>
#include <thread>

#include "files/ini_profile.h"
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
// Another saver holds the lock for milliseconds; one that holds it this long has stopped,
// and a save that waited for it for ever would freeze the window.
constexpr auto LOCK_PATIENCE = std::chrono::seconds(10);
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

fs::path folderOf(const fs::path& file) { return file.has_parent_path() ? file.parent_path() : fs::path("."); }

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

// Saves take turns; while this saver holds the lock, a temporary in the folder can only
// have been left by a save that was killed. Only regular files are removed: a save never
// makes anything else, and a link is removed as a name, never followed.
void removeStaleTemporaries(const fs::path& folder, const std::string& targetName)
{
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        const std::string name = utf8Name(entries->path());
        if (!isSaveTemporaryName(name) && !isOldTemporaryOf(name, targetName)) continue;
        std::error_code ignored;
        if (fs::symlink_status(entries->path(), ignored).type() == fs::file_type::regular)
            fs::remove(entries->path(), ignored);
    }
}

// False when another saver kept the lock past all patience. Where no lock can be had at all,
// the save goes ahead alone.
bool takeSaveLock(const fs::path& folder, saving::OpenFile& lock)
{
    if (!saving::openFolderLock(folder, lock)) return true;
    const auto deadline = std::chrono::steady_clock::now() + LOCK_PATIENCE;
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        switch (saving::tryLock(lock)) {
        case saving::LockAttempt::TAKEN: return true;
        case saving::LockAttempt::UNSUPPORTED: lock.close(); return true;
        case saving::LockAttempt::BUSY: break;
        }
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, LONGEST_LOCK_PAUSE);
    }
}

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

// Writes the bytes to a new temporary, forces them to disk and renames the temporary over
// target. A model file that exists gives the new file its mode and owner; without one the
// new file gets what a plain create would give it.
SaveResult putInPlace(const fs::path& target, const fs::path& folder, std::string_view bytes, const fs::path& model)
{
    std::error_code error;
    const bool hasModel = !model.empty() && fs::exists(model, error);
    Temporary temporary;
    switch (createTemporary(target, folder, !hasModel, temporary)) {
    case saving::CreateOutcome::CREATED: break;
    case saving::CreateOutcome::ACCESS_DENIED: return failed(SaveFailure::FOLDER_NOT_WRITABLE);
    default: return failed();
    }
    bool whole = saving::writeAll(temporary.file, bytes);
    if (whole && hasModel) saving::takeModeAndOwner(temporary.file, model);
    whole = whole && saving::flushToDisk(temporary.file);
    whole = temporary.file.close() && whole;
    if (!whole || !saving::renameOver(temporary.path, target)) {
        removeQuietly(temporary.path);
        return failed();
    }
    saving::flushFolder(folder);
    return {};
}

SaveResult replaceLocked(const fs::path& target, const fs::path& folder, const ContentMaker& makeContent,
                         const fs::path& model)
{
    removeStaleTemporaries(folder, utf8Name(target));
    std::error_code error;
    const fs::file_status status = fs::status(target, error);
    const bool exists = status.type() != fs::file_type::not_found;
    if (exists && (error || status.type() != fs::file_type::regular)) return failed();
    if (exists && !saving::isWritable(target)) return failed();
    const std::optional<std::string> content = makeContent();
    if (!content) return failed();
    return putInPlace(target, folder, *content, model.empty() ? target : model);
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

SaveResult replaceFileSafely(const std::string& path, const ContentMaker& makeContent, const std::string& modelFile)
{
    fs::path target = pathFromUtf8(path);
    std::error_code error;
    // A link stays a link: its target is what gets replaced.
    if (fs::is_symlink(target, error)) {
        target = fs::canonical(target, error);
        if (error) return failed();
    }
    const fs::path folder = folderOf(target);
    saving::OpenFile lock;
    if (!takeSaveLock(folder, lock)) return failed();
    const SaveResult result =
        replaceLocked(target, folder, makeContent, modelFile.empty() ? fs::path() : pathFromUtf8(modelFile));
    if (lock.isOpen()) saving::unlock(lock);
    return result;
}

SaveResult replaceFileAtomically(const std::string& path, std::string_view bytes, const std::string& modelFile)
{
    return replaceFileSafely(
        path, [bytes] { return std::optional<std::string>(bytes); }, modelFile);
}

}  // namespace taxi
