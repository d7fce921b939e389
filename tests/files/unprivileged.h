// Runs a piece of a test as a user whom permission bits keep out. Root passes every
// permission check, so as root the piece runs in a child process turned into "nobody";
// anyone else runs it as they are. POSIX only.
#pragma once

#ifndef _WIN32

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

namespace taxi::test {

inline constexpr uid_t NOBODY = 65534;

// What the piece returned, or nothing when no unprivileged user could be had.
inline std::optional<std::string> runUnprivileged(const std::function<std::string()>& piece)
{
    if (::geteuid() != 0) return piece();
    int channel[2];
    if (::pipe(channel) != 0) return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        std::string answer = "\x01";  // no user to become
        if (::setgid(NOBODY) == 0 && ::setuid(NOBODY) == 0) answer = piece();
        const char* bytes = answer.data();
        std::size_t left = answer.size();
        while (left > 0) {
            const ssize_t written = ::write(channel[1], bytes, left);
            if (written <= 0) break;
            bytes += written;
            left -= static_cast<std::size_t>(written);
        }
        ::_exit(0);  // no destructors: the parent owns the folders and files
    }
    ::close(channel[1]);
    std::string answer;
    char buffer[4096];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, static_cast<std::size_t>(got));
    ::close(channel[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || answer == "\x01") return std::nullopt;
    return answer;
}

}  // namespace taxi::test

#endif
