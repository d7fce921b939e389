// Runs taxiprog-cli as a child process in a folder of its own: its arguments, its
// environment (TAXIPROG_PASSWORD only when the test sets it), standard input from /dev/null,
// standard output and error kept in files. POSIX only, like the simulator.
//
//     CliProcess cli(folder, {"read", "-o", "out.dRk"}, {{"TAXIPROG_PASSWORD", ""}});
//     const CliResult r = cli.wait();   // r.exitCode, r.out, r.err
#pragma once

#ifndef TAXIPROG_CLI_PATH
#error "the test target needs TAXIPROG_CLI_PATH"
#endif

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace taxi::test {

// How the process starts besides its arguments: signals ignored from the start (as nohup
// does), and where standard output goes: its file, a device such as /dev/full, or a pipe
// whose reader has gone ("closed-pipe").
struct CliStart {
    std::vector<int> ignoredSignals = {};
    std::string standardOutput = {};
    long fileSizeLimit = -1;  // bytes a file may grow to (ulimit -f), as a disk that is full; -1: none
};

struct CliResult {
    int exitCode = -1;  // -1 when it did not end by itself
    std::string out;
    std::string err;
};

class CliProcess {
public:
    CliProcess(const std::filesystem::path& folder, const std::vector<std::string>& args,
               const std::map<std::string, std::string>& env = {}, const CliStart& start = {})
        : folder_(folder)
    {
        const std::string outPath = (folder / "cli.out").string();
        const std::string errPath = (folder / "cli.err").string();
        std::vector<std::string> environment;
        // The test's own values replace those of its environment (the first of two would win).
        const auto setHere = [&env](const char* entry) {
            const std::string name(entry, std::strcspn(entry, "="));
            return name == "TAXIPROG_PASSWORD" || env.count(name) != 0;
        };
        for (char** e = environ; *e; ++e)
            if (!setHere(*e)) environment.emplace_back(*e);
        for (const auto& [name, value] : env) environment.push_back(name + "=" + value);

        pid_ = fork();
        if (pid_ == 0) {
            setsid();  // no controlling terminal: nothing can be asked on the test's own terminal
            if (chdir(folder.c_str()) != 0) _exit(126);
            for (const int signal : start.ignoredSignals) ::signal(signal, SIG_IGN);
            if (start.fileSizeLimit >= 0) {
                const rlimit limit{static_cast<rlim_t>(start.fileSizeLimit), static_cast<rlim_t>(start.fileSizeLimit)};
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            const int in = open("/dev/null", O_RDONLY);
            int out = -1;
            if (start.standardOutput == "closed-pipe") {
                int ends[2];
                if (pipe(ends) != 0) _exit(126);
                close(ends[0]);
                out = ends[1];
            } else {
                out = open(start.standardOutput.empty() ? outPath.c_str() : start.standardOutput.c_str(),
                           O_WRONLY | O_CREAT | O_TRUNC, 0600);
            }
            const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(in, STDIN_FILENO);
            dup2(out, STDOUT_FILENO);
            dup2(err, STDERR_FILENO);
            std::vector<char*> argv{const_cast<char*>(TAXIPROG_CLI_PATH)};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            std::vector<char*> envp;
            for (std::string& e : environment) envp.push_back(e.data());
            envp.push_back(nullptr);
            execve(TAXIPROG_CLI_PATH, argv.data(), envp.data());
            _exit(127);
        }
    }

    ~CliProcess()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;

    pid_t pid() const { return pid_; }

    // What the system shows of the process's command line, as ps does.
    std::string commandLineShown() const { return read("/proc/" + std::to_string(pid_) + "/cmdline"); }

    void interrupt() const { kill(pid_, SIGINT); }
    void signal(int number) const { kill(pid_, number); }

    // Waits for the end, at most timeoutMs; the process is killed if it is not over by then.
    CliResult wait(int timeoutMs = 60000)
    {
        CliResult result;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        int status = 0;
        while (pid_ > 0) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
                break;
            }
            if (std::chrono::steady_clock::now() > until) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
                pid_ = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        result.out = read((folder_ / "cli.out").string());
        result.err = read((folder_ / "cli.err").string());
        return result;
    }

private:
    static std::string read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path folder_;
    pid_t pid_ = -1;
};

}  // namespace taxi::test
