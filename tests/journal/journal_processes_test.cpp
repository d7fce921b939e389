// The journal written by several processes at once, and by one killed while its record is open:
// no record is lost, the file stays whole, and the killed one's record reads as unfinished.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <sys/types.h>
#endif

#include "journal/journal.h"
#include "sample_records.h"
#include "tests/support/working_folder.h"

namespace {

using namespace taxi;

// The helper program, built beside this test.
std::filesystem::path writerProgram()
{
#ifdef _WIN32
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    return std::filesystem::path(self).parent_path() / "journal_writer.exe";
#else
    // Here the build hands over the path as a macro.
    return TAXI_JOURNAL_WRITER;
#endif
}

// A helper started with its standard output to read; its other arguments are plain words.
class Writer {
public:
    Writer(const std::filesystem::path& journal, const std::string& arguments)
    {
#ifdef _WIN32
        // _wpopen runs the line through cmd.exe, which strips one outer pair of quotes, hence the
        // extra pair around the quoted paths. The arguments are widened char by char, which suits
        // ASCII words.
        const std::wstring command = L"\"\"" + writerProgram().wstring() + L"\" \"" + journal.wstring() + L"\" " +
                                     std::wstring(arguments.begin(), arguments.end()) + L"\"";
        pipe_ = _wpopen(command.c_str(), L"r");
#else
        // popen runs a shell; single quotes let it take spaces in the paths as they are, while the
        // arguments stay unquoted so that it splits them into words.
        const std::string command = "'" + writerProgram().string() + "' '" + journal.string() + "' " + arguments;
        pipe_ = popen(command.c_str(), "r");
#endif
    }
    ~Writer() { end(); }
    // A copy would close the same pipe twice.
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // The next line it prints; "" once it has ended.
    std::string line()
    {
        // Blocks until the helper prints or ends. A line longer than 255 characters comes back in
        // pieces, and the loop below drops \r as well as \n for Windows line ends.
        char text[256];
        if (!pipe_ || !std::fgets(text, sizeof text, pipe_)) return {};
        std::string read = text;
        while (!read.empty() && (read.back() == '\n' || read.back() == '\r')) read.pop_back();
        return read;
    }

    // Waits for it to end.
    void end()
    {
        // Tests call end() themselves and the destructor calls it again, so a closed pipe is
        // marked by null and skipped.
        if (!pipe_) return;
#ifdef _WIN32
        _pclose(pipe_);
#else
        pclose(pipe_);
#endif
        pipe_ = nullptr;
    }

private:
    std::FILE* pipe_ = nullptr;
};

// Ends the process with no chance to run its own cleanup: SIGKILL cannot be caught, nor can
// TerminateProcess. A failed ASSERT leaves this function but not the test that called it.
void killProcess(int pid)
{
#ifdef _WIN32
    const HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid));
    ASSERT_NE(process, nullptr);
    TerminateProcess(process, 9);
    CloseHandle(process);
#else
    ASSERT_EQ(kill(static_cast<pid_t>(pid), SIGKILL), 0);
#endif
}

TEST(JournalProcesses, FourWritersAndThisOneAtOnceLoseNoRecord)
{
    test::TemporaryFolder folder;
    const std::filesystem::path path = folder.path() / "журнал.sqlite";
    // Makes the file before any writer starts, so this test is about writing together; making it
    // together is the next test's matter.
    ASSERT_TRUE(Journal::open(path, JournalAccess::WRITE));
    constexpr int EACH = 100;
    // Held by pointer because a Writer can be neither copied nor moved.
    std::vector<std::unique_ptr<Writer>> writers;
    for (int w = 0; w < 4; ++w)
        writers.push_back(
            std::make_unique<Writer>(path, "write " + std::to_string(EACH) + " writer" + std::to_string(w)));
    {
        JournalResult<Journal> journal = Journal::open(path, JournalAccess::WRITE);
        ASSERT_TRUE(journal) << journal.failure;
        for (int i = 0; i < EACH; ++i) {
            test::SampleWrite write = test::sampleWrite();
            // Marks this process's records; the helpers' come under the last word of their
            // arguments, and byUser counts both kinds.
            write.start.osUser = "this";
            const JournalResult<std::int64_t> number = journal.value->beginRecord(write.start);
            ASSERT_TRUE(number) << number.failure;
            ASSERT_TRUE(journal.value->finishRecord(*number.value, write.end));
        }
    }
    for (const auto& writer : writers) EXPECT_EQ(writer->line(), "done");
    for (const auto& writer : writers) writer->end();

    JournalResult<Journal> journal = Journal::open(path, JournalAccess::READ);
    ASSERT_TRUE(journal) << journal.failure;
    std::map<std::string, int> byUser;
    // Four writers and this process at 100 records each make 500. Newest first, each number must
    // be one less than the last, so a gap or a repeat shows at once; returning true asks for the
    // next record.
    std::int64_t expected = 5 * EACH;
    ASSERT_TRUE(journal.value->forEachRecord({}, RecordOrder::NEWEST_FIRST, [&](const JournalRecord& record) {
        EXPECT_EQ(record.number, expected--);
        EXPECT_TRUE(record.end);
        ++byUser[record.start.osUser];
        return true;
    }));
    EXPECT_EQ(byUser, (std::map<std::string, int>{
                          {"this", EACH}, {"writer0", EACH}, {"writer1", EACH}, {"writer2", EACH}, {"writer3", EACH}}));
    const JournalResult<ChainCheck> check = journal.value->check();
    ASSERT_TRUE(check) << check.failure;
    EXPECT_TRUE(check.value->whole) << check.value->problem;
    EXPECT_EQ(check.value->records, 5 * EACH);
}

// Programs started at once on a journal that is not there yet: one makes it, the others find it
// being made, and none takes it for another program's file.
TEST(JournalProcesses, WritersMakingANewJournalAtOnceAllTakeIt)
{
    test::TemporaryFolder folder;
    // The race depends on timing, so it is run ten times, each on a file that does not exist yet.
    constexpr int ROUNDS = 10;
    constexpr int WRITERS = 6;
    for (int round = 0; round < ROUNDS; ++round) {
        const std::filesystem::path path = folder.path() / ("журнал-" + std::to_string(round) + ".sqlite");
        std::vector<std::unique_ptr<Writer>> writers;
        for (int w = 0; w < WRITERS; ++w) writers.push_back(std::make_unique<Writer>(path, "write 1 w"));
        for (const auto& writer : writers) EXPECT_EQ(writer->line(), "done") << "round " << round;
        for (const auto& writer : writers) writer->end();
        JournalResult<Journal> journal = Journal::open(path, JournalAccess::READ);
        ASSERT_TRUE(journal) << journal.failure;
        const JournalResult<ChainCheck> check = journal.value->check();
        ASSERT_TRUE(check) << check.failure;
        EXPECT_EQ(check.value->records, WRITERS) << "round " << round;
    }
}

TEST(JournalProcesses, AWriterKilledWithItsRecordOpenLeavesItUnfinished)
{
    test::TemporaryFolder folder;
    const std::filesystem::path path = folder.path() / "журнал.sqlite";
    {
        JournalResult<Journal> journal = Journal::open(path, JournalAccess::WRITE);
        ASSERT_TRUE(journal) << journal.failure;
        const test::SampleWrite read = test::sampleRead();
        // Record 1 is finished beforehand, so the helper's open record must be number 2.
        ASSERT_TRUE(journal.value->finishRecord(*journal.value->beginRecord(read.start).value, read.end));
    }
    Writer holder(path, "hold");
    int pid = 0;
    long long number = 0;
    const std::string opened = holder.line();
    // The helper prints its process id and its record's number. Waiting for that line means the
    // record is open before the kill, and the id has to come from the helper because popen returns
    // just a pipe.
    ASSERT_EQ(std::sscanf(opened.c_str(), "%d %lld", &pid, &number), 2) << opened;
    EXPECT_EQ(number, 2);
    killProcess(pid);
    // Waits until the killed process is gone before the file is opened again.
    holder.end();

    JournalResult<Journal> journal = Journal::open(path, JournalAccess::WRITE);
    ASSERT_TRUE(journal) << journal.failure;
    const JournalResult<std::optional<JournalRecord>> record = journal.value->record(2);
    ASSERT_TRUE(record && *record.value) << record.failure;
    EXPECT_FALSE((*record.value)->end) << "the killed writer's record reads as unfinished";
    const test::SampleWrite write = test::sampleWrite();
    const JournalResult<std::int64_t> next = journal.value->beginRecord(write.start);
    ASSERT_TRUE(next) << next.failure;
    // The unfinished record keeps number 2 and does not hold up the next one.
    EXPECT_EQ(*next.value, 3);
    ASSERT_TRUE(journal.value->finishRecord(*next.value, write.end));
    const JournalResult<ChainCheck> check = journal.value->check();
    ASSERT_TRUE(check) << check.failure;
    EXPECT_TRUE(check.value->whole) << check.value->problem;
    EXPECT_EQ(check.value->unfinished, 1);
}

}  // namespace
