// A program that writes the journal beside others, for the tests of several processes at once:
//   journal_writer PATH write COUNT TAG  COUNT records, each of user TAG; then "done"
//   journal_writer PATH hold             one record opened and never closed: prints its process
//                                        number and the record's, then waits to be killed
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#ifdef _WIN32
#include <process.h>
#include <windows.h>
#include <shellapi.h>
#else
#include <unistd.h>
#endif

#include "journal/journal.h"
#include "sample_records.h"

namespace {

int processNumber()
{
#ifdef _WIN32
    return _getpid();
#else
    return static_cast<int>(getpid());
#endif
}

// The journal's path as given, in any script: on Windows from the wide command line.
std::filesystem::path journalPathArgument(char** argv)
{
#ifdef _WIN32
    (void)argv;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::filesystem::path path = count > 1 ? std::filesystem::path(wide[1]) : std::filesystem::path();
    LocalFree(wide);
    return path;
#else
    return argv[1];
#endif
}

int fail(const std::string& text)
{
    std::printf("failed: %s\n", text.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) return fail("usage");
    taxi::JournalResult<taxi::Journal> journal =
        taxi::Journal::open(journalPathArgument(argv), taxi::JournalAccess::WRITE);
    if (!journal) return fail(journal.failure);
    const std::string what = argv[2];
    if (what == "write" && argc == 5) {
        const int count = std::atoi(argv[3]);
        for (int i = 0; i < count; ++i) {
            taxi::test::SampleWrite write = taxi::test::sampleWrite();
            write.start.osUser = argv[4];
            const taxi::JournalResult<std::int64_t> number = journal.value->beginRecord(write.start);
            if (!number) return fail(number.failure);
            if (const taxi::JournalStatus status = journal.value->finishRecord(*number.value, write.end); !status)
                return fail(status.failure);
        }
        std::printf("done\n");
        return 0;
    }
    if (what == "hold") {
        const taxi::JournalResult<std::int64_t> number = journal.value->beginRecord(taxi::test::sampleWrite().start);
        if (!number) return fail(number.failure);
        std::printf("%d %lld\n", processNumber(), static_cast<long long>(*number.value));
        std::fflush(stdout);
        for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
    }
    return fail("usage");
}
