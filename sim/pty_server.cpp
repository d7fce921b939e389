// The simulator's line: a pseudo-terminal whose far side the program opens as its serial
// port. The server keeps the far side open itself, so the terminal lives on between the
// program's openings and nothing it sends is lost to a hang-up.
#include "sim/pty_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <deque>
#include <string>

#include "link/line_backend.h"
#include "link/line_trace.h"
#include "link/request_frame.h"
#include "link/transfer_layouts.h"
#include "sim/frame_receiver.h"

namespace taxi::sim {

namespace {

volatile sig_atomic_t stopRequested = 0;

void onStopSignal(int) { stopRequested = 1; }

// Raw, so that every byte value passes both ways untouched: no echo, no line editing,
// no translation of CR or LF, no XON/XOFF.
void makeRaw(int fd)
{
    termios t{};
    if (tcgetattr(fd, &t) != 0) return;
    cfmakeraw(&t);
    cfsetispeed(&t, B19200);
    cfsetospeed(&t, B19200);
    tcsetattr(fd, TCSANOW, &t);
}

struct Pty {
    int master = -1;
    int keptSlave = -1;
    std::string path;

    bool open(std::string& error)
    {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 || ptsname(master) == nullptr) {
            error = "не удалось создать псевдотерминал";
            return false;
        }
        path = ptsname(master);
        keptSlave = ::open(path.c_str(), O_RDWR | O_NOCTTY);
        if (keptSlave < 0) {
            error = "не удалось открыть «" + path + "»";
            return false;
        }
        makeRaw(keptSlave);
        makeRaw(master);
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
        return true;
    }

    void close()
    {
        if (keptSlave >= 0) ::close(keptSlave);
        if (master >= 0) ::close(master);
        keptSlave = master = -1;
    }
};

class Link {
public:
    bool make(const std::string& linkPath, const std::string& target, std::string& error)
    {
        struct stat st {};
        if (lstat(linkPath.c_str(), &st) == 0) {
            if (!S_ISLNK(st.st_mode)) {
                error = "«" + linkPath + "» уже есть, и это не символическая ссылка";
                return false;
            }
            unlink(linkPath.c_str());  // a link left by an earlier run
        }
        if (symlink(target.c_str(), linkPath.c_str()) != 0) {
            error = "не удалось создать ссылку «" + linkPath + "»";
            return false;
        }
        path_ = linkPath;
        target_ = target;
        return true;
    }

    // Removes the link, unless someone has since pointed it elsewhere.
    void remove()
    {
        if (path_.empty()) return;
        char buffer[PATH_MAX];
        const ssize_t n = readlink(path_.c_str(), buffer, sizeof buffer - 1);
        if (n >= 0 && std::string(buffer, static_cast<std::size_t>(n)) == target_) unlink(path_.c_str());
        path_.clear();
    }

private:
    std::string path_;
    std::string target_;
};

// Where each byte the program sends stands in its request frame, so that the log masks the
// password values and the checksum as the program's own line trace does (maskedFrameText): a log
// handed on with a bug report must not give away the passwords of a meter that was tested. A
// frame is known by its length byte, and a quiet line ends one, as the meter's receiver tells it.
class RequestBytes {
public:
    // Whether the byte, arriving at nowMs, is one the trace masks.
    bool masked(std::uint8_t byte, long long nowMs)
    {
        if (at_ > 0 && nowMs - lastMs_ > RECEIVER_QUIET_MS) at_ = 0;
        lastMs_ = nowMs;
        if (at_ == 0) length_ = byte;
        if (at_ == 1) command_ = byte;
        const std::size_t position = at_++;
        if (at_ >= std::max<std::size_t>(length_, 1)) at_ = 0;
        const auto within = [position](std::size_t from) {
            return position >= from && position < from + PASSWORD_VALUE_LENGTH;
        };
        const bool checksum = length_ >= FRAME_HEADER_LENGTH && position == length_ - 1u;
        return within(FRAME_PASSWORD_AT) || (isPasswordCommand(command_) && within(NEW_PASSWORD_AT)) || checksum;
    }

private:
    std::size_t at_ = 0;
    std::size_t length_ = 0;
    std::uint8_t command_ = 0;
    long long lastMs_ = 0;
};

class TrafficLog {
public:
    bool open(const std::string& path)
    {
        file_ = std::fopen(path.c_str(), "w");
        return file_ != nullptr;
    }
    ~TrafficLog()
    {
        if (file_) std::fclose(file_);
    }

    void bytes(const char* direction, const std::uint8_t* b, std::size_t n, long long nowMs)
    {
        if (!file_) return;
        std::fprintf(file_, "%10.3f %s%s%s\n", static_cast<double>(nowMs - startMs_) / 1000.0, direction,
                     n > 0 ? " " : "", hexText(b, n).c_str());
        std::fflush(file_);
    }

    // What the program sent, its passwords masked.
    void request(const std::uint8_t* b, std::size_t n, long long nowMs)
    {
        if (!file_) return;
        std::string text = hexText(b, n);
        for (std::size_t i = 0; i < n; ++i)
            if (incoming_.masked(b[i], nowMs)) text.replace(i * 3, 2, MASKED_BYTE);
        std::fprintf(file_, "%10.3f in %s%s\n", static_cast<double>(nowMs - startMs_) / 1000.0, n > 0 ? " " : "",
                     text.c_str());
        std::fflush(file_);
    }

    void note(const char* text, long long nowMs)
    {
        if (!file_) return;
        std::fprintf(file_, "%10.3f -- %s\n", static_cast<double>(nowMs - startMs_) / 1000.0, text);
        std::fflush(file_);
    }

private:
    std::FILE* file_ = nullptr;
    long long startMs_ = steadyClockMs();
    RequestBytes incoming_;
};

// What is waiting to go out, and when. A stream goes out in chunks at a steady pace until
// the next request: an endless one repeats the answer at about the line's own speed, so a
// collection meets it as it would meet a meter that does not stop; a trickle sends the
// answer once, a byte at a time.
class Sender {
public:
    static constexpr std::size_t ENDLESS_CHUNK = 20;
    static constexpr long long ENDLESS_EVERY_MS = 10;

    void schedule(const Transmission& t, long long nowMs)
    {
        long long due = nowMs;
        Bytes all;
        for (const Piece& p : t.pieces) {
            due += p.delayMs;
            if (t.trickleMs == 0) queue_.push_back({due, p.bytes});
            all.insert(all.end(), p.bytes.begin(), p.bytes.end());
        }
        if (all.empty()) return;
        if (t.trickleMs > 0) {
            const long long first = nowMs + t.pieces.front().delayMs;
            stream_ = Stream{std::move(all), 0, first, 1, t.trickleMs, false};
        } else if (t.endless) {
            stream_ = Stream{std::move(all), 0, due, ENDLESS_CHUNK, ENDLESS_EVERY_MS, true};
        }
    }

    void stopStream() { stream_.bytes.clear(); }

    bool wantsToWrite(long long nowMs) const
    {
        if (!queue_.empty()) return queue_.front().dueMs <= nowMs;
        return streaming() && stream_.nextMs <= nowMs;
    }

    // Milliseconds until something falls due; -1 when nothing is waiting.
    int waitMs(long long nowMs) const
    {
        long long due = -1;
        if (!queue_.empty())
            due = queue_.front().dueMs;
        else if (streaming())
            due = stream_.nextMs;
        if (due < 0) return -1;
        return static_cast<int>(std::max<long long>(0, due - nowMs));
    }

    void writeDue(int fd, long long nowMs, TrafficLog& log)
    {
        while (!queue_.empty() && queue_.front().dueMs <= nowMs) {
            Bytes& bytes = queue_.front().bytes;
            const ssize_t n = ::write(fd, bytes.data(), bytes.size());
            if (n <= 0) return;  // the terminal is full: wait until it can take more
            log.bytes("out", bytes.data(), static_cast<std::size_t>(n), nowMs);
            bytes.erase(bytes.begin(), bytes.begin() + n);
            if (bytes.empty()) queue_.pop_front();
        }
        if (queue_.empty() && streaming() && stream_.nextMs <= nowMs) writeStreamChunk(fd, nowMs, log);
    }

private:
    struct Outgoing {
        long long dueMs;
        Bytes bytes;
    };
    struct Stream {
        Bytes bytes;          // empty when no stream runs
        std::size_t pos = 0;  // bytes sent so far
        long long nextMs = 0;
        std::size_t chunk = 0;
        long long everyMs = 0;
        bool repeat = false;
    };

    bool streaming() const { return !stream_.bytes.empty(); }

    void writeStreamChunk(int fd, long long nowMs, TrafficLog& log)
    {
        std::uint8_t chunk[ENDLESS_CHUNK];
        const std::size_t size = stream_.bytes.size();
        const std::size_t n = stream_.repeat ? stream_.chunk : std::min(stream_.chunk, size - stream_.pos);
        for (std::size_t i = 0; i < n; ++i) chunk[i] = stream_.bytes[(stream_.pos + i) % size];
        const ssize_t written = ::write(fd, chunk, n);
        if (written <= 0) return;
        // An endless stream would flood the log: only its start is noted.
        if (!stream_.repeat)
            log.bytes("out", chunk, static_cast<std::size_t>(written), nowMs);
        else if (stream_.pos == 0)
            log.note("начало бесконечного потока", nowMs);
        stream_.pos += static_cast<std::size_t>(written);
        stream_.nextMs = nowMs + stream_.everyMs;
        if (!stream_.repeat && stream_.pos >= size) stopStream();
    }

    std::deque<Outgoing> queue_;
    Stream stream_;
};

// Standard input is watched for its end only when something can end it: a pipe, a socket
// or a terminal. Started with /dev/null or a file, the server runs until a signal.
bool inputCanEnd()
{
    struct stat st {};
    if (fstat(STDIN_FILENO, &st) != 0) return false;
    return isatty(STDIN_FILENO) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode);
}

void catchStopSignals(sigset_t& unblocked)
{
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    sigset_t stops;
    sigemptyset(&stops);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(s, &action, nullptr);
        sigaddset(&stops, s);
    }
    signal(SIGPIPE, SIG_IGN);
    // Blocked except inside the wait, so a signal can never slip in between test and wait.
    sigprocmask(SIG_BLOCK, &stops, &unblocked);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigdelset(&unblocked, s);
}

enum class Ending { STOPPED, INPUT_ENDED, DEVICE_GONE, FAILED };

Ending serve(const MeterOnLine& meter, Pty& pty, TrafficLog& log, const sigset_t& unblocked)
{
    Sender sender;
    const bool watchInput = inputCanEnd();
    std::uint8_t buffer[4096];
    while (!stopRequested) {
        long long now = steadyClockMs();
        pollfd fds[2] = {{pty.master, static_cast<short>(POLLIN | (sender.wantsToWrite(now) ? POLLOUT : 0)), 0},
                         {STDIN_FILENO, POLLIN, 0}};
        const int waitMs = sender.wantsToWrite(now) ? -1 : sender.waitMs(now);
        timespec wait{waitMs / 1000, (waitMs % 1000) * 1000000L};
        const int ready = ppoll(fds, watchInput ? 2 : 1, waitMs < 0 ? nullptr : &wait, &unblocked);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return Ending::FAILED;
        }
        now = steadyClockMs();
        if (fds[0].revents & POLLIN) {
            const ssize_t n = ::read(pty.master, buffer, sizeof buffer);
            if (n > 0) {
                log.request(buffer, static_cast<std::size_t>(n), now);
                const Reception reception = meter(buffer, static_cast<std::size_t>(n), now);
                if (reception.gone) return Ending::DEVICE_GONE;
                if (reception.requestArrived) sender.stopStream();
                for (const Transmission& t : reception.answers) sender.schedule(t, now);
            }
        } else if (fds[0].revents & (POLLHUP | POLLERR)) {
            usleep(10000);  // cannot happen while the far side is kept open; never spin if it does
        }
        if (watchInput && (fds[1].revents & (POLLIN | POLLHUP))) {
            if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) return Ending::INPUT_ENDED;
        }
        sender.writeDue(pty.master, now, log);
    }
    return Ending::STOPPED;
}

}  // namespace

int servePty(const MeterOnLine& meter, const SimOptions& options)
{
    std::string error;
    TrafficLog log;
    if (options.logFile && !log.open(*options.logFile)) {
        std::fprintf(stderr, "taxiprog-sim: не удалось открыть на запись файл --log «%s»\n", options.logFile->c_str());
        return 1;
    }
    sigset_t unblocked;
    catchStopSignals(unblocked);
    Pty pty;
    Link link;
    if (!pty.open(error) || (options.linkPath && !link.make(*options.linkPath, pty.path, error))) {
        std::fprintf(stderr, "taxiprog-sim: %s\n", error.c_str());
        pty.close();
        return 1;
    }
    std::printf("%s\n", pty.path.c_str());
    std::fflush(stdout);

    const Ending ending = serve(meter, pty, log, unblocked);
    if (ending == Ending::DEVICE_GONE) log.note("устройство исчезает", steadyClockMs());
    link.remove();
    pty.close();
    if (ending == Ending::DEVICE_GONE) std::fprintf(stderr, "taxiprog-sim: устройство исчезло\n");
    return ending == Ending::FAILED ? 1 : 0;
}

}  // namespace taxi::sim
