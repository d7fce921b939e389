// Runs taxiprog-sim as a child process for one test: starts it with options, reads the
// pty's path from its first line of output, and stops it again.
//
//     taxi::test::SimProcess sim({"--taximeter-password", "007", "--fault", "split=60"});
//     ASSERT_TRUE(sim.started()) << sim.failure();
//     open sim.ptyPath() ...
//
// The test target gets the simulator's path from CMake: call taxi_use_sim(<target>) in its
// CMakeLists.txt (tests/support/CMakeLists.txt defines it). Its standard input is a pipe the
// object holds, so closeInput() ends it the way the end of input does; the destructor sends
// SIGTERM and waits. POSIX only, like the simulator.
#pragma once

#ifndef TAXIPROG_SIM_PATH
#error "call taxi_use_sim(<target>) for a test that starts the simulator"
#endif

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace taxi::test {

class SimProcess {
public:
    static std::string executable() { return TAXIPROG_SIM_PATH; }

    explicit SimProcess(const std::vector<std::string>& options = {}) { start(options); }
    ~SimProcess() { stop(); }
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    bool started() const { return !ptyPath_.empty(); }
    const std::string& ptyPath() const { return ptyPath_; }
    const std::string& failure() const { return failure_; }
    pid_t pid() const { return pid_; }

    // True while the child has not ended.
    bool running()
    {
        if (pid_ <= 0) return false;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            exitStatus_ = status;
            pid_ = -1;
            return false;
        }
        return true;
    }

    // SIGTERM (or another signal), then waits; the raw wait status, -1 when nothing ran.
    int stop(int signal = SIGTERM)
    {
        if (pid_ > 0) kill(pid_, signal);
        return waitForEnd();
    }

    // Closes the child's standard input and waits for it to end.
    int closeInput()
    {
        closeFd(input_);
        return waitForEnd();
    }

    // Waits at most timeoutMs for the child to end by itself; true when it did.
    bool endsWithin(int timeoutMs)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (running()) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    int exitStatus() const { return exitStatus_; }

private:
    void start(const std::vector<std::string>& options)
    {
        int in[2];
        int out[2];
        if (pipe(in) != 0 || pipe(out) != 0) {
            failure_ = "no pipes";
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
            std::vector<char*> argv;
            const std::string path = executable();
            argv.push_back(const_cast<char*>(path.c_str()));
            for (const std::string& o : options) argv.push_back(const_cast<char*>(o.c_str()));
            argv.push_back(nullptr);
            execv(path.c_str(), argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        input_ = in[1];
        output_ = out[0];
        if (pid_ < 0) {
            failure_ = "no fork";
            return;
        }
        ptyPath_ = readFirstLine();
        if (ptyPath_.empty()) failure_ = "taxiprog-sim printed no path";
    }

    std::string readFirstLine()
    {
        std::string line;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            pollfd p{output_, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char c;
            if (read(output_, &c, 1) != 1) break;
            if (c == '\n') return line;
            line += c;
        }
        return {};
    }

    int waitForEnd()
    {
        closeFd(input_);
        closeFd(output_);
        if (pid_ > 0) {
            int status = 0;
            waitpid(pid_, &status, 0);
            exitStatus_ = status;
            pid_ = -1;
        }
        return exitStatus_;
    }

    static void closeFd(int& fd)
    {
        if (fd >= 0) close(fd);
        fd = -1;
    }

    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    int exitStatus_ = -1;
    std::string ptyPath_;
    std::string failure_;
};

}  // namespace taxi::test
