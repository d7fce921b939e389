// Saves and loads in a folder that another local user can write to: links planted at every name
// the program writes, pipes put in the place of files, and the saves' lock held by someone else.
// No file outside the folder changes, nothing blocks, and a save under a held lock still ends.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "data/device_data.h"
#include "files/safe_save.h"
#include "files/settings_file.h"
#include "temp_folder.h"
#include "unprivileged.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace taxi {
namespace {

namespace fs = std::filesystem;
using test::readBytes;
using test::writeBytes;
using Texts = std::vector<std::string>;

const std::string BAD_WORKING_FILE = "[COMMON]\r\nmask1=no marker\r\n[RATES1]\r\nMOV=12345\r\n";
const std::string VICTIM_BYTES = "the victim's own bytes";
const std::string SETTINGS_FILE_NAME = "park.dRk";
const std::string FIRST_TEMPORARY_NAME = "park.dRk.taxiprog-0000000000000001.tmp";

const Texts NO_MESSAGE;
const Texts BACKUP_MADE = {"load failed, backed up"};

// A message as these tests tell it apart: a failed load and what came of the backup, or a failed
// save and its reason.
std::string gist(const std::string& text)
{
    const std::size_t lastLine = text.rfind('\n');
    if (text.starts_with(LOAD_FAILED_TEXT)) {
        if (text.find("Прежний файл сохранен как") != std::string::npos) return "load failed, backed up";
        const std::string notMade = " не создана: ";
        const std::size_t because = text.find(notMade) + notMade.size();
        return "load failed, no backup: " + text.substr(because, text.find('\n', because) - because);
    }
    if (text.starts_with(SAVE_FAILED_TEXT)) return "save failed: " + text.substr(lastLine + 1);
    return text;
}

// The names in the folder that a save writes, replaces or takes its turn on.
enum class Name { SETTINGS_FILE, WORKING_FILE, BACKUP, TEMPORARY, LOCK };

std::string fileName(Name name)
{
    switch (name) {
    case Name::SETTINGS_FILE: return SETTINGS_FILE_NAME;
    case Name::WORKING_FILE: return WORKING_FILE_NAME;
    case Name::BACKUP: return WORKING_FILE_BACKUP_NAME;
    case Name::TEMPORARY: return FIRST_TEMPORARY_NAME;
    case Name::LOCK: return saveLockFileName();
    }
    return {};
}

// The random parts of temporary names counted from 1, so that the first name is known.
std::uint64_t nextRandomPart = 1;
std::uint64_t countingFromOne() { return nextRandomPart++; }

// A shared folder, made the start-up directory, whose next temporary name is known; and a file
// outside it, the program user's alone, that nothing done in the folder may change.
struct Scene {
    Scene() : previousSource(setTemporaryNameSource(countingFromOne))
    {
        nextRandomPart = 1;
        writeBytes(victim(), VICTIM_BYTES);
        fs::permissions(test::fsPath(victim()), fs::perms::owner_read | fs::perms::owner_write);
        resetDeviceData(block);
        block.tariffs[0].MOV = 777;
    }
    ~Scene() { setTemporaryNameSource(previousSource); }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    std::string victim() const { return outside.file("victim"); }
    fs::path at(Name name) const { return folder.path() / test::fsPath(fileName(name)); }
    bool settingsSaved() const
    {
        return readBytes(folder.file(SETTINGS_FILE_NAME)).find("MOV=777") != std::string::npos;
    }

    // The load of a working file that fails, with its backup, and what it showed.
    Texts backUp()
    {
        if (!fs::exists(at(Name::WORKING_FILE))) folder.writeWorkingFile(BAD_WORKING_FILE);
        Texts shown;
        loadSettingsOrReset(
            block, [&](const std::string& text, const std::string&) { shown.push_back(gist(text)); }, folder.working);
        return shown;
    }
    // The save command into the settings file, and what it showed.
    Texts save()
    {
        Texts shown;
        DocumentState document;
        saveFileConfirmed(folder.file(SETTINGS_FILE_NAME), block, document,
                          [&](const std::string& text, const std::string&) { shown.push_back(gist(text)); });
        return shown;
    }
    // The flow that writes at the name.
    Texts writeAt(Name name) { return name == Name::BACKUP || name == Name::WORKING_FILE ? backUp() : save(); }

    RandomSource previousSource;
    test::TemporaryFolder outside;
    test::WorkingFolder folder;
    DeviceData block{};
};

#ifndef _WIN32

Texts backupRefused(const std::string& why) { return {"load failed, no backup: " + why}; }
Texts saveRefused(const std::string& why) { return {"save failed: " + why}; }

struct FileState {
    std::string bytes;
    unsigned mode = 0;
    uid_t owner = 0;
    bool operator==(const FileState&) const = default;
};

FileState stateOf(const std::string& path)
{
    struct stat info {};
    ::stat(path.c_str(), &info);
    return {readBytes(path), static_cast<unsigned>(info.st_mode & 07777), info.st_uid};
}

// Who the planted link belongs to: the user the program runs as, another user, or another user
// who owns the folder the link stands in (and could otherwise aim a save of root's anywhere).
enum class Owner { SELF, OTHER, FOLDER_OWNER };

// The reason a save or a backup gives for a link of the other user's.
std::string foreignLinkReason()
{
    const passwd* other = ::getpwuid(test::NOBODY);
    return std::string(FOREIGN_LINK_TEXT) + " (" + (other ? other->pw_name : "uid 65534") + ")";
}
// What the flow does with it: refuses it as another user's, follows it, or never looks through it.
enum class Ends { REFUSED, FOLLOWED, LEFT_ALONE };

struct PlantedLink {
    const char* what;
    Name name;
    Owner owner;
    Ends ends;
};

const PlantedLink PLANTED_LINKS[] = {
    {"another user's link at the settings file", Name::SETTINGS_FILE, Owner::OTHER, Ends::REFUSED},
    {"the program user's link at the settings file", Name::SETTINGS_FILE, Owner::SELF, Ends::FOLLOWED},
    {"the folder owner's link at the settings file", Name::SETTINGS_FILE, Owner::FOLDER_OWNER, Ends::REFUSED},
    {"another user's link at the backup", Name::BACKUP, Owner::OTHER, Ends::REFUSED},
    {"the program user's link at the backup", Name::BACKUP, Owner::SELF, Ends::FOLLOWED},
    {"the folder owner's link at the backup", Name::BACKUP, Owner::FOLDER_OWNER, Ends::REFUSED},
    {"another user's link at the temporary", Name::TEMPORARY, Owner::OTHER, Ends::LEFT_ALONE},
    {"the program user's link at the temporary", Name::TEMPORARY, Owner::SELF, Ends::LEFT_ALONE},
    {"another user's link at the lock", Name::LOCK, Owner::OTHER, Ends::LEFT_ALONE},
    {"the program user's link at the lock", Name::LOCK, Owner::SELF, Ends::LEFT_ALONE},
};

void plantAndCheck(const PlantedLink& plant)
{
    SCOPED_TRACE(plant.what);
    Scene scene;
    const fs::path link = scene.at(plant.name);
    ASSERT_EQ(::symlink(scene.victim().c_str(), link.c_str()), 0);
    if (plant.owner == Owner::FOLDER_OWNER) {
        ASSERT_EQ(::chown(scene.folder.path().c_str(), test::NOBODY, test::NOBODY), 0);
    }
    if (plant.owner != Owner::SELF) {
        ASSERT_EQ(::lchown(link.c_str(), test::NOBODY, test::NOBODY), 0);
    }
    const FileState before = stateOf(scene.victim());
    const bool backup = plant.name == Name::BACKUP;

    const Texts shown = scene.writeAt(plant.name);

    const FileState after = stateOf(scene.victim());
    std::error_code error;
    EXPECT_EQ(fs::read_symlink(link, error), test::fsPath(scene.victim())) << "the link stays as it was";
    switch (plant.ends) {
    case Ends::REFUSED:
        EXPECT_EQ(shown, backup ? backupRefused(foreignLinkReason()) : saveRefused(foreignLinkReason()));
        EXPECT_EQ(after, before);
        break;
    case Ends::FOLLOWED:
        EXPECT_EQ(shown, backup ? BACKUP_MADE : NO_MESSAGE);
        if (backup) {
            EXPECT_EQ(after.bytes, BAD_WORKING_FILE);
        } else {
            // The link's target is updated, and keeps its mode and owner.
            EXPECT_NE(after.bytes.find("MOV=777"), std::string::npos);
            EXPECT_EQ(after.mode, before.mode);
            EXPECT_EQ(after.owner, before.owner);
        }
        break;
    case Ends::LEFT_ALONE:
        EXPECT_EQ(shown, NO_MESSAGE);
        EXPECT_EQ(after, before);
        EXPECT_TRUE(scene.settingsSaved());
        break;
    }
}

TEST(HostileFolder, TheProgramUsersOwnLinksAreFollowedAndNoneAtATemporaryOrTheLock)
{
    for (const PlantedLink& plant : PLANTED_LINKS)
        if (plant.owner == Owner::SELF) plantAndCheck(plant);
}

TEST(HostileFolder, AnotherUsersLinkIsRefusedWhoeverOwnsTheFolder)
{
    if (!test::canPlayAnotherUser()) GTEST_SKIP() << "only root can give a link to another user";
    for (const PlantedLink& plant : PLANTED_LINKS)
        if (plant.owner != Owner::SELF) plantAndCheck(plant);
}

// A pipe at each name: whatever the flow does with it, it does it at once, and a pipe it does
// not replace stays where it was.
TEST(HostileFolder, APipeAtAnyNameNeverBlocks)
{
    enum class Pipe { STAYS, REPLACED };
    const struct {
        Name name;
        Texts shown;
        Pipe pipe;
    } cases[] = {
        {Name::SETTINGS_FILE, saveRefused("на месте файла стоит не обычный файл (канал, устройство)"), Pipe::STAYS},
        {Name::WORKING_FILE, backupRefused("на месте файла стоит не обычный файл (канал, устройство)"), Pipe::STAYS},
        {Name::BACKUP, BACKUP_MADE, Pipe::REPLACED},
        {Name::TEMPORARY, NO_MESSAGE, Pipe::STAYS},
        {Name::LOCK, NO_MESSAGE, Pipe::STAYS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fileName(c.name));
        Scene scene;
        ASSERT_EQ(::mkfifo(scene.at(c.name).c_str(), 0666), 0);

        const std::optional<std::string> shown = test::runInChild(
            [&] {
                std::string joined;
                for (const std::string& text : scene.writeAt(c.name)) joined += text + "|";
                return joined;
            },
            {.user = std::nullopt, .patience = std::chrono::seconds(20), .meanwhile = {}});

        ASSERT_TRUE(shown) << "blocked on the pipe";
        std::string expected;
        for (const std::string& text : c.shown) expected += text + "|";
        EXPECT_EQ(*shown, expected);
        std::error_code error;
        EXPECT_EQ(fs::symlink_status(scene.at(c.name), error).type(),
                  c.pipe == Pipe::STAYS ? fs::file_type::fifo : fs::file_type::regular);
    }
}

#ifdef RENAME_EXCHANGE
// Another user swaps the settings file and a pipe back and forth without pause, so that a pipe
// comes in between any look at the name and any open of it.
TEST(HostileFolder, APipeSwappedInDuringLoadsAndSavesNeverBlocks)
{
    Scene scene;
    const fs::path file = scene.at(Name::SETTINGS_FILE);
    const fs::path pipe = scene.folder.path() / "pipe";
    ASSERT_TRUE(saveSettings(scene.block, file.string()));
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0666), 0);
    if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, pipe.c_str(), RENAME_EXCHANGE) != 0)
        GTEST_SKIP() << "this file system cannot swap two names";
    const auto isPipe = [](const fs::path& name) {
        std::error_code error;
        return fs::symlink_status(name, error).type() == fs::file_type::fifo;
    };
    // A save that renames its file over the pipe takes the pipe away; another takes its place.
    const auto swap = [&] {
        if (!isPipe(file) && !isPipe(pipe)) {
            ::unlink(pipe.c_str());
            ::mkfifo(pipe.c_str(), 0666);
        }
        ::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, pipe.c_str(), RENAME_EXCHANGE);
    };
    constexpr int ROUNDS = 300;

    const std::optional<std::string> ended = test::runInChild(
        [&] {
            // The rounds go on past ROUNDS until a save has found the file in its place: on a
            // loaded machine the swaps can fall inside every one of the first saves.
            int saved = 0;
            for (int i = 0; i < ROUNDS || saved == 0; ++i) {
                DeviceData loaded{};
                static_cast<void>(loadSettings(loaded, file.string()));
                if (saveSettings(scene.block, file.string())) ++saved;
            }
            return std::to_string(saved);
        },
        {.user = std::nullopt, .patience = std::chrono::seconds(60), .meanwhile = swap});

    ASSERT_TRUE(ended) << "a load or a save blocked on the pipe, or no save ever found the file in its place";
    EXPECT_GT(std::stoi(*ended), 0);
}
#endif

#endif  // !_WIN32

// Holds a lock on a file or folder from outside the save, as another program would.
class OutsideLock {
public:
    explicit OutsideLock(const fs::path& what)
    {
#ifdef _WIN32
        handle_ = ::CreateFileW(what.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_ALWAYS, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        OVERLAPPED fromStart{};
        held_ = handle_ != INVALID_HANDLE_VALUE &&
                ::LockFileEx(handle_, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD,
                             &fromStart);
#else
        const int kind = fs::is_directory(what) ? O_DIRECTORY : O_CREAT;
        descriptor_ = ::open(what.c_str(), O_RDONLY | O_CLOEXEC | kind, 0600);
        held_ = descriptor_ >= 0 && ::flock(descriptor_, LOCK_EX | LOCK_NB) == 0;
#endif
    }
    ~OutsideLock()
    {
#ifdef _WIN32
        if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
#else
        if (descriptor_ >= 0) ::close(descriptor_);
#endif
    }
    OutsideLock(const OutsideLock&) = delete;
    OutsideLock& operator=(const OutsideLock&) = delete;

    bool held() const { return held_; }

private:
#ifdef _WIN32
    HANDLE handle_ = INVALID_HANDLE_VALUE;
#else
    int descriptor_ = -1;
#endif
    bool held_ = false;
};

// The lock held by something that never lets go: the save waits its two seconds at most, then
// goes ahead alone, whole, and leaves what it cannot know to be a leftover alone. A lock that is
// not the save's own (the folder, another user's file at the lock's name) holds nothing up.
TEST(HostileFolder, ASaveUnderAHeldLockEndsWithinSixSeconds)
{
    enum class Holder { OWN_LOCK, FOLDER, ANOTHER_USERS_FILE };
    const struct {
        const char* what;
        Holder holder;
        bool waits;
        bool locked;  // the save had the lock, and so removed the leftover
    } cases[] = {
        {"another saver of the program's user holds the lock", Holder::OWN_LOCK, true, false},
#ifndef _WIN32
        {"anyone who can open the folder holds the folder", Holder::FOLDER, false, true},
        {"another user's file at the lock's name, held", Holder::ANOTHER_USERS_FILE, false, false},
#endif
    };
    const std::string leftover = "park.dRk.taxiprog-00000000000000ab.tmp";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
#ifndef _WIN32
        if (c.holder == Holder::ANOTHER_USERS_FILE && !test::canPlayAnotherUser()) continue;
#endif
        Scene scene;
        scene.folder.write(leftover, "[COMMON]\r\nmask1=!half a sa");
        const fs::path held = c.holder == Holder::FOLDER ? scene.folder.path() : scene.at(Name::LOCK);
        const OutsideLock lock(held);
        ASSERT_TRUE(lock.held());
#ifndef _WIN32
        if (c.holder == Holder::ANOTHER_USERS_FILE) {
            ASSERT_EQ(::chown(held.c_str(), test::NOBODY, test::NOBODY), 0);
            ASSERT_EQ(::chmod(held.c_str(), 0644), 0);
        }
#endif
        const auto start = std::chrono::steady_clock::now();

        const Texts shown = scene.save();

        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(shown, NO_MESSAGE);
        EXPECT_TRUE(scene.settingsSaved());
        EXPECT_LT(took, std::chrono::seconds(6));
        if (c.waits) {
            EXPECT_GE(took, std::chrono::milliseconds(1900)) << "the lock was waited for";
        } else {
            EXPECT_LT(took, std::chrono::seconds(2)) << "nothing to wait for";
        }
        EXPECT_EQ(fs::exists(scene.folder.path() / leftover), !c.locked) << "a save without the lock removes nothing";
        if (c.holder != Holder::FOLDER) {
            EXPECT_TRUE(fs::exists(held)) << "the holder's file stays";
        }
    }
}

}  // namespace
}  // namespace taxi
