// taxiprog-cli started as a user starts it, for the benchmarks that time it whole: in a folder of
// the benchmark's own, with the empty access password, its output thrown away, its wall time and
// the processor time it took, user and system. Its exchanges are recorded in that folder's
// journal, so that a benchmark leaves no records in the journal of the user running it.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace taxi::bench {

struct ChildRun {
    int status = -1;
    double wallSeconds = 0;
    double cpuSeconds = 0;

    bool succeeded() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }
};

inline double seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

inline ChildRun runCli(const std::filesystem::path& folder, const std::vector<std::string>& args)
{
    ChildRun run;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0) _exit(126);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        setenv("TAXIPROG_PASSWORD", "", 1);
        setenv("TAXIPROG_JOURNAL", (folder / "journal.sqlite").c_str(), 1);
        std::vector<char*> argv{const_cast<char*>(TAXIPROG_CLI_PATH)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(TAXIPROG_CLI_PATH, argv.data());
        _exit(127);
    }
    rusage usage{};
    wait4(pid, &run.status, 0, &usage);
    run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    return run;
}

}  // namespace taxi::bench
