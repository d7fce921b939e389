// taxiprog-cli on a terminal of the test's own: a pseudo-terminal as its standard input,
// output and error, so that the prompts without echo and Ctrl+C can be driven as a user would.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace taxi::test {

class TerminalRun {
public:
    // columns: the terminal's width (0 leaves it unknown); standardError: a file for standard
    // error instead of the terminal.
    TerminalRun(const std::filesystem::path& folder, const std::vector<std::string>& args, int columns = 0,
                const std::string& standardError = {})
    {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        grantpt(master_);
        unlockpt(master_);
        if (columns > 0) {
            const winsize size{24, static_cast<unsigned short>(columns), 0, 0};
            ioctl(master_, TIOCSWINSZ, &size);
        }
        const std::string slave = ptsname(master_);
        pid_ = fork();
        if (pid_ == 0) {
            setsid();
            const int tty = open(slave.c_str(), O_RDWR);  // becomes the controlling terminal
            for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(tty, fd);
            if (!standardError.empty())
                dup2(open(standardError.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDERR_FILENO);
            if (chdir(folder.c_str()) != 0) _exit(126);
            unsetenv("TAXIPROG_PASSWORD");
            // Outside CTest, the run's folder holds the journal, not the user's data folder.
            setenv("TAXIPROG_JOURNAL", (folder / "journal.sqlite").c_str(), 0);
            std::vector<char*> argv{const_cast<char*>(TAXIPROG_CLI_PATH)};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(TAXIPROG_CLI_PATH, argv.data());
            _exit(127);
        }
    }
    ~TerminalRun()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(master_);
    }
    TerminalRun(const TerminalRun&) = delete;
    TerminalRun& operator=(const TerminalRun&) = delete;

    // Everything shown until text appears, at most timeoutMs.
    bool waitFor(const std::string& text, int timeoutMs = 10000)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (shown_.find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > until) return false;
            pump(20);
        }
        return true;
    }

    bool echoOn() const
    {
        termios t{};
        tcgetattr(master_, &t);
        return (t.c_lflag & ECHO) != 0;
    }

    void signal(int number) const { kill(pid_, number); }

    void type(const std::string& keys) const { (void)!write(master_, keys.data(), keys.size()); }

    // The exit status once it has ended, reading what it shows meanwhile.
    int exitCode(int timeoutMs = 30000)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        int status = 0;
        while (std::chrono::steady_clock::now() < until) {
            pump(20);
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                while (pump(50)) {}  // all it showed before it ended, however many reads that takes
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
        }
        return -1;
    }

    const std::string& shown() const { return shown_; }

private:
    // One read of what the terminal shows, waiting at most ms for it; false when nothing came.
    bool pump(int ms)
    {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, ms) <= 0) return false;
        char buffer[4096];
        const ssize_t got = read(master_, buffer, sizeof buffer);
        if (got <= 0) return false;
        shown_.append(buffer, static_cast<std::size_t>(got));
        return true;
    }

    int master_ = -1;
    pid_t pid_ = -1;
    std::string shown_;
};

}  // namespace taxi::test
