// The safe save: nothing planted in the folder is written through, the new file keeps
// the old one's mode and owner, temporaries of killed saves go, and two savers take turns.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "data/device_data.h"
#include "files/safe_save.h"
#include "files/settings_file.h"
#include "temp_folder.h"
#include "unprivileged.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace taxi {
namespace {

namespace fs = std::filesystem;
using test::readBytes;
using test::writeBytes;

const std::string OLD_CONTENT = "[COMMON]\r\nmask1=!old\r\n";
const std::string NEW_CONTENT = "[COMMON]\r\nmask1=!new\r\n";

// The random parts of temporary names counted up from a known start, so a test knows the next names.
std::uint64_t nextRandomPart = 1;
std::uint64_t countingSource() { return nextRandomPart++; }

// Rebuilds the name a save gives its temporary, so a test can occupy it first. For "t.dRk" and 1
// the result is t.dRk.taxiprog-0000000000000001.tmp: the random part is written as 16 lower-case
// hex digits, filled up with zeros in front.
std::string temporaryName(const std::string& target, std::uint64_t randomPart)
{
    // 16 hex digits, as many as 64 bits can need, and the closing NUL.
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(randomPart));
    return target + ".taxiprog-" + digits + ".tmp";
}

// The source of random name parts is set for the whole process, not per save. Each test starts
// with a null source, and the one found before is put back afterwards, so a counting source does
// not leak into the next test.
class SafeSave : public ::testing::Test {
protected:
    void SetUp() override { previousSource_ = setTemporaryNameSource(nullptr); }
    void TearDown() override { setTemporaryNameSource(previousSource_); }

    test::TempFolder folder;

private:
    RandomSource previousSource_ = nullptr;
};

#ifndef _WIN32
unsigned modeOf(const std::string& path)
{
    struct stat info {};
    ::stat(path.c_str(), &info);
    // Drops the file type bits and keeps the permission bits with set-uid, set-gid and sticky.
    return info.st_mode & 07777;
}
#endif

// One obstacle to put where a save might create its temporary, with what must be left of it
// afterwards.
struct Plant {
    const char* what;
    bool atTheOldFixedName;
    // Puts something at the name and returns false when this system cannot make it.
    std::function<bool(const fs::path& at, const test::TempFolder& folder)> make;
    fs::file_type staysAs;  // what is at the name after the save
};

TEST_F(SafeSave, NothingPlantedAtATemporaryNameIsWrittenThrough)
{
    // The error_code overload turns a refused link into false, where the throwing one would end
    // the test on a system without links.
    const auto linkToVictim = [](const fs::path& at, const test::TempFolder& f) {
        std::error_code error;
        fs::create_symlink(f.path() / "victim", at, error);
        return !error;
    };
    const Plant plants[] = {
        {.what = "a link at the old fixed name",
         .atTheOldFixedName = true,
         .make = linkToVictim,
         .staysAs = fs::file_type::symlink},
        {.what = "a link at the next random name",
         .atTheOldFixedName = false,
         .make = linkToVictim,
         .staysAs = fs::file_type::symlink},
        {.what = "a link to a file not there yet",
         .atTheOldFixedName = false,
         .make =
             [](const fs::path& at, const test::TempFolder& f) {
                 std::error_code error;
                 fs::create_symlink(f.path() / "victim-to-be", at, error);
                 return !error;
             },
         .staysAs = fs::file_type::symlink},
        {.what = "a hard link to the victim",
         .atTheOldFixedName = false,
         .make =
             [](const fs::path& at, const test::TempFolder& f) {
                 std::error_code error;
                 fs::create_hard_link(f.path() / "victim", at, error);
                 return !error;
             },
         .staysAs = fs::file_type::not_found},  // a regular file of our pattern: removed as a stale temporary
        {.what = "a folder",
         .atTheOldFixedName = false,
         .make = [](const fs::path& at, const test::TempFolder&) { return fs::create_directory(at); },
         .staysAs = fs::file_type::directory},
    };
    // Counts the rows that ran, since a row is skipped where its plant cannot be made; without the
    // count, a run that tried nothing would pass.
    int planted = 0;
    for (const Plant& plant : plants) {
        SCOPED_TRACE(plant.what);
        // Each row gets its own folder, so an earlier plant cannot occupy a name in this one.
        test::TempFolder f;
        const std::string target = f.file("t.dRk");
        writeBytes(target, OLD_CONTENT);
        writeBytes(f.file("victim"), "the victim's own bytes");
        setTemporaryNameSource(countingSource);
        // Reset for each row, so that the first name the save draws is the one ending in 1, where
        // the plant stands.
        nextRandomPart = 1;
        const std::string name = plant.atTheOldFixedName ? "t.dRk.tmp" : temporaryName("t.dRk", 1);
        if (!plant.make(f.path() / name, f)) continue;  // no links on this system
        ++planted;
#ifndef _WIN32
        // A save that set the mode through a planted link would change the victim's mode instead
        // of the new file's, so the mode is compared as well as the bytes.
        const unsigned victimMode = modeOf(f.file("victim"));
#endif

        EXPECT_TRUE(replaceFileAtomically(target, NEW_CONTENT));

        EXPECT_EQ(readBytes(target), NEW_CONTENT);
        EXPECT_EQ(readBytes(f.file("victim")), "the victim's own bytes");
        // The link to a file not there yet must not be followed either: opening it for creation
        // would have made victim-to-be.
        EXPECT_FALSE(fs::exists(f.path() / "victim-to-be"));
        std::error_code error;
        // symlink_status looks at the link itself, where status would follow it, and a missing
        // name comes back as not_found. For the hard link that means the extra name is gone while
        // the victim's bytes stay reachable under its own name.
        EXPECT_EQ(fs::symlink_status(f.path() / name, error).type(), plant.staysAs);
#ifndef _WIN32
        EXPECT_EQ(modeOf(f.file("victim")), victimMode);
#endif
    }
    EXPECT_GT(planted, 0);
}

#ifndef _WIN32
// Sets the umask while it lives.
class Umask {
public:
    // umask sets the new mask and returns the old one, so one call does both.
    explicit Umask(mode_t mask) : previous_(::umask(mask)) {}
    ~Umask() { ::umask(previous_); }
    // A copy would restore the mask a second time, perhaps after another Umask had set its own.
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t previous_;
};

TEST_F(SafeSave, TheNewFileKeepsTheOldModeOrGetsWhatAPlainCreateGives)
{
    // An old file's mode wins over the umask: 0666 stays 0666 under 022, which a plain create
    // would cut to 0644. Without an old file the result is 0666 with the umask bits removed, so
    // 022 gives 0644 and 077 gives 0600.
    const struct {
        const char* what;
        std::optional<unsigned> oldMode;  // nothing: no file yet
        mode_t umask;
        unsigned expected;
    } cases[] = {
        {"owner only", 0600, 022, 0600},
        {"group may read", 0640, 022, 0640},
        {"others may write, past the umask", 0666, 022, 0666},
        {"an odd mode", 0604, 077, 0604},
        {"a new file, umask 022", std::nullopt, 022, 0644},
        {"a new file, umask 077", std::nullopt, 077, 0600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Umask mask(c.umask);
        const std::string target = folder.file("mode.dRk");
        // The file of the row before would otherwise lend its mode to the rows meant to have none.
        fs::remove(target);
        if (c.oldMode) {
            writeBytes(target, OLD_CONTENT);
            ::chmod(target.c_str(), *c.oldMode);
        }
        ASSERT_TRUE(replaceFileAtomically(target, NEW_CONTENT));
        EXPECT_EQ(modeOf(target), c.expected);
    }
}

TEST_F(SafeSave, ACopyTakesTheOriginalsModeWhateverStoodAtItsName)
{
    // Under this umask a plain create gives 0644, the same mode the older copy has, so the 0600
    // found at the end can come only from the original.
    const Umask mask(022);
    writeBytes(folder.file("private.dRk"), OLD_CONTENT);
    ::chmod(folder.file("private.dRk").c_str(), 0600);
    writeBytes(folder.file("copy.bak"), "an older copy");
    ::chmod(folder.file("copy.bak").c_str(), 0644);
    ASSERT_TRUE(copyFileSafely(folder.file("private.dRk"), folder.file("copy.bak"), 1024));
    EXPECT_EQ(readBytes(folder.file("copy.bak")), OLD_CONTENT);
    EXPECT_EQ(modeOf(folder.file("copy.bak")), 0600u);
}

TEST_F(SafeSave, TheNewFileKeepsTheOldOwnerAndGroupWherePermitted)
{
    const std::string target = folder.file("owned.dRk");
    writeBytes(target, OLD_CONTENT);
    uid_t owner = ::geteuid();
    gid_t group = ::getegid();
    // Root can give a file to another user; others can change only the group, and only to one they
    // belong to.
    if (owner == 0) {
        owner = group = 65534;  // root may give the file to anyone
    } else {
        gid_t groups[64];
        const int count = ::getgroups(64, groups);
        for (int i = 0; i < count; ++i)
            if (groups[i] != group) group = groups[i];
        if (group == ::getegid()) GTEST_SKIP() << "no second group to give the file";
    }
    ASSERT_EQ(::chown(target.c_str(), owner, group), 0);

    ASSERT_TRUE(replaceFileAtomically(target, NEW_CONTENT));

    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, owner);
    EXPECT_EQ(info.st_gid, group);
}
#endif

TEST_F(SafeSave, TemporariesOfKilledSavesGoAndAreNeverRead)
{
    const std::string target = folder.file("a.dRk");
    writeBytes(target, OLD_CONTENT);
    const struct {
        const char* name;
        // Whether a save of a.dRk must remove the entry. A match ends in taxiprog-, 16 hex digits
        // and .tmp, with nothing or a dot before taxiprog; the rows with 4 digits, with a g and
        // without the dot each break one part of that.
        bool stale;
    } entries[] = {
        {"a.dRk.taxiprog-0123456789abcdef.tmp", true},
        {"b.dRk.taxiprog-fedcba9876543210.tmp", true},  // saves in one folder take turns: another file's too
        {"taxiprog-00000000000000ff.tmp", true},        // the form a long name's temporary takes
        {"a.dRk.tmp", true},                            // the fixed name earlier versions used
        {"b.dRk.tmp", false},                           // that one belongs to another file
        {"a.dRk.tmp.keep", false},
        {"a.dRk.taxiprog-0123.tmp", false},
        {"a.dRk.taxiprog-0123456789abcdeg.tmp", false},
        {"a.dRktaxiprog-0123456789abcdef.tmp", false},
        {"notes.tmp", false},
    };
    // This content differs from OLD_CONTENT, so a save that took a leftover for the file would
    // hand it to the callback below, where it shows.
    for (const auto& entry : entries) writeBytes(folder.file(entry.name), "[COMMON]\r\nmask1=!half a sa");

    ASSERT_TRUE(replaceFileSafely(target, 1024, [&](const std::optional<std::string>& old) {
        // The old content as the save reads it: the file's own, never a leftover's.
        EXPECT_EQ(old, OLD_CONTENT);
        return std::optional<std::string>(NEW_CONTENT);
    }));

    for (const auto& entry : entries) EXPECT_EQ(fs::exists(folder.path() / entry.name), !entry.stale) << entry.name;
    EXPECT_EQ(readBytes(target), NEW_CONTENT);
}

TEST_F(SafeSave, TwoSaversOfOneFileTakeTurns)
{
    // Each save reads a count and writes it one higher; a save that ran inside another
    // would write a count already written, and the total would fall short.
    const std::string target = folder.file("count.dRk");
    const std::string padding(16 * 1024, ';');  // long enough to take a while to write
    writeBytes(target, "0\n" + padding);
    constexpr int SAVES_EACH = 150;
    // Atomic because both threads may add to it at the same time.
    std::atomic<int> failures = 0;
    const auto saver = [&] {
        for (int i = 0; i < SAVES_EACH; ++i) {
            const SaveResult saved = replaceFileSafely(
                target, padding.size() + 64, [&](const std::optional<std::string>& old) -> std::optional<std::string> {
                    const std::size_t end = old ? old->find('\n') : std::string::npos;
                    // A missing file and one without a newline both give npos, and that is tested
                    // first, so old is not dereferenced when it holds nothing. Returning nothing
                    // makes the save report failure, which is counted below.
                    if (end == std::string::npos || old->substr(end + 1) != padding) return std::nullopt;  // torn
                    return std::to_string(std::stoi(old->substr(0, end)) + 1) + "\n" + padding;
                });
            if (!saved) ++failures;
        }
    };
    std::thread first(saver);
    std::thread second(saver);
    // Both threads must be done before the failures and the file are read; the count is then 2 *
    // 150 = 300.
    first.join();
    second.join();
    EXPECT_EQ(failures, 0);
    const std::string last = readBytes(target);
    EXPECT_EQ(last.substr(0, last.find('\n')), std::to_string(2 * SAVES_EACH));
    EXPECT_TRUE(last.ends_with("\n" + padding));
}

// The step a write in place is stopped before; none: it runs to its end.
std::optional<InPlaceStep> stopBefore;

bool stopsAtTheChosenStep(InPlaceStep next)
{
    if (next != stopBefore) return true;
#ifndef _WIN32
    ::_exit(0);  // killed there: no destructor, no cleanup, the kernel closes the file
#else
    return false;  // the writer gives up there and touches nothing more, as a killed one would
#endif
}

// The write in place as a killed process leaves it when it dies before the step.
void writeInPlaceStoppedBefore(const std::string& path, const std::string& bytes, std::optional<InPlaceStep> step)
{
    stopBefore = step;
    const InPlaceStepHook previous = setInPlaceStepHook(stopsAtTheChosenStep);
#ifndef _WIN32
    if (step) {
        static_cast<void>(test::runInChild([&] {
            static_cast<void>(writeFileInPlace(path, 1 << 20, bytes));
            return std::string();
        }));
    } else {
        EXPECT_TRUE(writeFileInPlace(path, 1 << 20, bytes));
    }
#else
    static_cast<void>(writeFileInPlace(path, 1 << 20, bytes));
#endif
    setInPlaceStepHook(previous);
}

// A block as it loads from a file, header lines padded with spaces.
DeviceData blockWithPulses(std::int32_t pulses)
{
    DeviceData block{};
    for (int line = 0; line < HEADER_LINE_COUNT; ++line) storeHeaderLine(block, line, "", 0);
    storeHeaderLine(block, 4, "last line", 9);
    block.pulsesPerKm = pulses;
    return block;
}

// Whatever moment the writer dies at, the file loads as the whole old block or the whole new
// one: the new content is padded to the old length before the cut, so no old tail follows it.
TEST_F(SafeSave, AWriteInPlaceKilledAtAnyStepLeavesTheOldBlockOrTheNew)
{
    const DeviceData oldBlock = blockWithPulses(300);
    const DeviceData newBlock = blockWithPulses(450);
    const std::string plain = settingsFileText(oldBlock);
    const struct {
        const char* what;
        std::string old;
    } files[] = {
        {"a new content shorter than the old", plain + "; a long comment that the new content lacks\r\n" + plain},
        {"a new content longer than the old", "[COMMON]\r\nPULS=300\r\nmask5=!last line\r\n"},
    };
    const std::string fresh = settingsFileText(newBlock);
    const std::optional<InPlaceStep> steps[] = {InPlaceStep::WRITE, InPlaceStep::FIRST_SYNC, InPlaceStep::TRUNCATE,
                                                InPlaceStep::SECOND_SYNC, std::nullopt};
    for (const auto& f : files) {
        for (const std::optional<InPlaceStep> step : steps) {
            SCOPED_TRACE(std::string(f.what) + ", stopped before step " +
                         (step ? std::to_string(static_cast<int>(*step)) : "none"));
            const std::string path = folder.file("in place.dRk");
            writeBytes(path, f.old);

            writeInPlaceStoppedBefore(path, fresh, step);

            DeviceData loaded{};
            ASSERT_TRUE(loadSettings(loaded, path));
            const bool written = step != InPlaceStep::WRITE;
            EXPECT_EQ(std::memcmp(&loaded, written ? &newBlock : &oldBlock, sizeof loaded), 0);
            const std::string bytes = readBytes(path);
            if (!written) {
                EXPECT_EQ(bytes, f.old);
                continue;
            }
            // The new content, then nothing of the old: at most the blanks that pad it.
            EXPECT_TRUE(bytes.starts_with(fresh));
            EXPECT_EQ(bytes.find_first_not_of(" \r\n", fresh.size()), std::string::npos) << bytes.substr(fresh.size());
            const bool cut = !step || step == InPlaceStep::SECOND_SYNC;
            EXPECT_EQ(bytes.size(), cut ? fresh.size() : std::max(fresh.size(), f.old.size()));
        }
    }
}

// A fixed name such as dRk.cfG.tmp is not recognised here, although a save of a.dRk removes
// a.dRk.tmp: that name counts as stale only for the file being saved, which the name alone does
// not tell.
TEST(SafeSaveNames, OnlyTheSavesOwnTemporariesMatch)
{
    EXPECT_TRUE(isSaveTemporaryName("dRk.cfG.taxiprog-00000000000000a1.tmp"));
    EXPECT_TRUE(isSaveTemporaryName("taxiprog-00000000000000a1.tmp"));
    EXPECT_FALSE(isSaveTemporaryName("dRk.cfG.tmp"));
    EXPECT_FALSE(isSaveTemporaryName("xtaxiprog-00000000000000a1.tmp"));
    EXPECT_FALSE(isSaveTemporaryName("dRk.cfG.taxiprog-00000000000000a1.tmp.bak"));
}

}  // namespace
}  // namespace taxi
