// Runs a piece of a test in a child process: as a user whom permission bits keep out, or with a
// time limit, so that a piece that blocks for ever fails the test instead of hanging it. Root
// passes every permission check, so as root the unprivileged piece runs as "nobody"; anyone else
// runs it as they are. Also what a test needs to play another local user: a uid to give links
// and folders to. POSIX only.
#pragma once

#ifndef _WIN32

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace taxi::test {

inline constexpr uid_t NOBODY = 65534;

// The other local user of the tests: only root can give a file away, so only root can plant
// something that belongs to someone else.
inline bool canPlayAnotherUser() { return ::geteuid() == 0; }

struct ChildRun {
    std::optional<uid_t> user;                                     // the user the piece runs as
    std::chrono::milliseconds patience = std::chrono::minutes(1);  // then the child is killed
    std::function<void()> meanwhile;                               // done over and over while the child runs
};

namespace detail {

inline void writeFully(int channel, const std::string& text)
{
    const char* bytes = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t written = ::write(channel, bytes, left);
        if (written <= 0) break;
        bytes += written;
        left -= static_cast<std::size_t>(written);
    }
}

}  // namespace detail

// What the piece returned, or nothing when it could not run as the user asked or did not end
// within the patience.
inline std::optional<std::string> runInChild(const std::function<std::string()>& piece, const ChildRun& run = {})
{
    int channel[2];
    if (::pipe(channel) != 0) return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        std::string answer = "\x01";  // no user to become
        if (!run.user || (::setgid(*run.user) == 0 && ::setuid(*run.user) == 0)) answer = "\x02" + piece();
        detail::writeFully(channel[1], answer);
        ::_exit(0);  // no destructors: the parent owns the folders and files
    }
    ::close(channel[1]);
    std::string answer;
    const auto deadline = std::chrono::steady_clock::now() + run.patience;
    bool ended = child < 0;
    while (!ended && std::chrono::steady_clock::now() < deadline) {
        if (run.meanwhile) run.meanwhile();
        pollfd ready{.fd = channel[0], .events = POLLIN, .revents = 0};
        if (::poll(&ready, 1, run.meanwhile ? 0 : 50) <= 0) continue;
        char buffer[4096];
        const ssize_t got = ::read(channel[0], buffer, sizeof buffer);
        if (got > 0) answer.append(buffer, static_cast<std::size_t>(got));
        ended = got <= 0;
    }
    ::close(channel[0]);
    if (child < 0) return std::nullopt;
    if (!ended) ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!ended || answer.empty() || answer[0] != '\x02') return std::nullopt;
    return answer.substr(1);
}

// What the piece returned, run as a user whom permission bits keep out; nothing when no such
// user could be had.
inline std::optional<std::string> runUnprivileged(const std::function<std::string()>& piece)
{
    if (::geteuid() != 0) return piece();
    return runInChild(piece, {.user = NOBODY, .patience = std::chrono::minutes(1), .meanwhile = {}});
}

}  // namespace taxi::test

#endif
