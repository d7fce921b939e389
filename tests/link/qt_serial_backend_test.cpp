// The Qt SerialPort line on real pseudo-terminals: against taxiprog-sim through the whole
// port and frame code, and against a pty the test drives itself, where the timing of what
// arrives is the test's to choose.
#include "link/qt_serial_backend.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <thread>

#include "data/device_data.h"
#include "link/request_frame.h"
#include "link/transfer_layouts.h"
#include "tests/support/memory_line.h"
#include "tests/support/named_ports.h"
#include "tests/support/sim_process.h"
#include "tests/support/working_folder.h"

namespace taxi {
namespace {

using test::Bytes;
using namespace std::chrono_literals;

// QSerialPort's notifiers want an application object in the thread that uses them.
int argc = 1;
char name[] = "qt_serial_backend_test";
char* argv[] = {name, nullptr};
QCoreApplication application(argc, argv);

class AgainstSimulator : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.started()) << sim.failure();
        ASSERT_TRUE(openPort(serial, 1));
    }
    // The meter is given time to answer, as the exchange engine's skipped ticks give it.
    int exchange(const std::function<void()>& send)
    {
        send();
        std::this_thread::sleep_for(150ms);
        return collectReply(serial, reply);
    }
    test::TemporaryFolder folder;
    std::string link = folder.file("meter");
    test::SimProcess sim{{"--link", link}};
    SerialLine serial{qtSerialBackend(), test::namedPorts({{1, link}}), std::nullopt};
    DeviceData deviceData{};
    DocumentState documentState;
    AccessPassword accessPassword;
    Reply reply;
};

TEST_F(AgainstSimulator, ReadReplyArrivesWhole)
{
    EXPECT_EQ(serial.portHandle, link);
    ASSERT_EQ(exchange([this] { sendRequest(serial, CommandCode::READ_SETTINGS, 8, nullptr, accessPassword); }), 279);
    EXPECT_EQ(reply.buffer[1], ReplyCode::SETTINGS_FOLLOW);
    decodeReadReply(reply, deviceData, documentState);
    EXPECT_EQ(deviceData.tariffs[8].ABON, 9400);
}

// Every byte value goes out in a header line and comes back in the read reply.
TEST_F(AgainstSimulator, AllByteValuesPassBothWays)
{
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Bytes sent(120);
        for (int i = 0; i < 120; ++i) sent[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(round * 120 + i);
        std::memcpy(deviceData.headerLines, sent.data(), 120);
        for (int line = 0; line < 5; ++line)
            ASSERT_EQ(exchange([this, line] { sendHeaderLine(serial, deviceData, line, accessPassword); }), 3);
        ASSERT_EQ(exchange([this] { sendRequest(serial, CommandCode::READ_SETTINGS, 8, nullptr, accessPassword); }),
                  279);
        EXPECT_EQ(Bytes(reply.buffer.begin() + 2, reply.buffer.begin() + 122), sent);
    }
}

TEST_F(AgainstSimulator, SecondOpenerOfAHeldPortFails)
{
    SerialBackend other = qtSerialBackend();
    EXPECT_FALSE(other.open(link));
    EXPECT_FALSE(other.open(sim.ptyPath()));
    closePort(serial);
    EXPECT_TRUE(other.open(link));
    other.close();
}

// Another process holding the device: here util-linux's flock, a program with no Qt in it.
TEST_F(AgainstSimulator, DeviceHeldByAnotherProcessDoesNotOpen)
{
    if (access("/usr/bin/flock", X_OK) != 0) GTEST_SKIP() << "no /usr/bin/flock";
    closePort(serial);
    const pid_t holder = fork();
    if (holder == 0) {
        execl("/usr/bin/flock", "flock", "--exclusive", "--no-fork", sim.ptyPath().c_str(), "sleep", "30", nullptr);
        _exit(127);
    }
    ASSERT_GT(holder, 0);
    bool refused = false;
    for (int i = 0; i < 200 && !refused; ++i) {  // until the holder has its lock
        refused = !openPort(serial, 1);
        closePort(serial);
        if (!refused) std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(refused);
    EXPECT_FALSE(serial.portHandle);
    kill(holder, SIGTERM);
    waitpid(holder, nullptr, 0);
    EXPECT_TRUE(openPort(serial, 1)) << "free again once the holder has gone";
}

// A fleet opens a line on each of its meters' threads: each line works there, and none of them
// says a word on standard error.
TEST(QtSerialBackend, LinesOnThreadsOfTheirOwnEachWorkAndSayNothing)
{
    constexpr std::size_t LINES = 4;
    std::vector<std::unique_ptr<test::SimProcess>> meters;
    std::vector<SerialBackend> lines;
    for (std::size_t i = 0; i < LINES; ++i) {
        meters.push_back(std::make_unique<test::SimProcess>());
        ASSERT_TRUE(meters.back()->started()) << meters.back()->failure();
        lines.push_back(qtSerialBackend());
    }
    // READ_SETTINGS with the simulator's empty password.
    const Bytes request{0x08, 0x70, 0, 0, 0, 0, 0, 0x88};
    std::vector<std::size_t> received(LINES, 0);
    ::testing::internal::CaptureStderr();
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < LINES; ++i)
        threads.emplace_back([&, i] {
            SerialBackend& line = lines[i];
            if (!line.open(meters[i]->ptyPath())) return;
            line.clear();
            line.write(request.data(), request.size());
            std::uint8_t buffer[512];
            const auto until = std::chrono::steady_clock::now() + 5s;
            while (received[i] < 279 && std::chrono::steady_clock::now() < until)
                received[i] += line.read(buffer, sizeof buffer).count;
            line.close();
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(received, std::vector<std::size_t>(LINES, 279)) << "each line read its meter's whole block";
}

TEST(QtSerialBackend, UsbAdaptersAreTheKernelsUsbSerialDevices)
{
    for (const char* usb : {"/dev/ttyUSB0", "/dev/ttyACM12", "ttyUSB3"}) EXPECT_TRUE(isUsbAdapter(usb)) << usb;
    for (const char* other : {"/dev/ttyS0", "/dev/ttyAMA0", "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1-if00-port0",
                              "/dev/pts/3", "/tmp/ttyUSB/link"})
        EXPECT_FALSE(isUsbAdapter(other)) << other;
}

TEST(QtSerialBackend, WhatIsNoSerialDeviceDoesNotOpen)
{
    test::TemporaryFolder folder;
    std::ofstream(folder.file("plain")) << "not a port";
    std::filesystem::create_directory(folder.file("folder"));
    std::filesystem::create_symlink(folder.file("plain"), folder.file("link-to-plain"));
    SerialBackend backend = qtSerialBackend();
    for (const std::string& device : {folder.file("missing"), folder.file("plain"), folder.file("folder"),
                                      folder.file("link-to-plain"), std::string("/dev/null"), std::string()}) {
        SCOPED_TRACE(device);
        EXPECT_FALSE(backend.open(device));
        std::uint8_t buffer[4];
        EXPECT_EQ(backend.read(buffer, 4).count, 0u) << "nothing open, nothing read, no crash";
    }
}

// A pty whose far side the test writes itself, byte by byte and pause by pause.
class OnARealPty : public ::testing::Test {
protected:
    void SetUp() override
    {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(grantpt(master), 0);
        ASSERT_EQ(unlockpt(master), 0);
        termios t{};
        tcgetattr(master, &t);
        cfmakeraw(&t);
        tcsetattr(master, TCSANOW, &t);
        // Never blocked by a full terminal, so an endless writer can always be stopped.
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
        serial.portNames = test::namedPorts({{1, ptsname(master)}});
        ASSERT_TRUE(openPort(serial, 1));
    }
    void TearDown() override
    {
        stopStream = true;
        if (streamer.joinable()) streamer.join();
        closePort(serial);
        if (master >= 0) close(master);
    }
    void meterSends(const Bytes& bytes)
    {
        ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    void settle() { std::this_thread::sleep_for(20ms); }

    int master = -1;
    SerialLine serial{qtSerialBackend(), {}, std::nullopt};
    std::atomic<bool> stopStream{false};
    std::thread streamer;
    Reply reply;
};

TEST_F(OnARealPty, CollectionRules)
{
    struct Case {
        const char* what;
        Bytes bytes;
        int result;
    };
    const Case cases[] = {
        {"nothing arrived", {}, 0},
        {"a reply", test::replyWithCode(ReplyCode::SETTINGS_FOLLOW), 3},
        {"the marker 0x54", test::replyWithCode(0x54), 0},
        {"a single zero byte", {0x00}, 0},
        {"a damaged checksum", {0x03, 0x71, 0x00}, 0},
        {"two replies back to back", test::withChecksum({6, 0x71, 3, 0x90}), 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearPort(serial);
        if (!c.bytes.empty()) meterSends(c.bytes);
        settle();
        EXPECT_EQ(collectReply(serial, reply), c.result);
        EXPECT_EQ(reply.count, static_cast<std::int32_t>(c.bytes.size()));
    }
}

// The meter pauses inside its reply while the collection runs: the first byte is there when the
// collection starts, and the rest follows a pause that begins once the collection has read that
// byte. A pause shorter than the collection's own 25 ms is joined into one reply; a longer one
// cuts it, and the first byte is judged alone (the rest is the next send's to discard).
TEST_F(OnARealPty, PauseInsideAReplyIsJoinedWhenShortAndCutWhenLong)
{
    auto firstByteRead = std::make_shared<std::atomic<bool>>(false);
    SerialBackend watched = serial.backend;  // the same line, with its reads watched
    watched.read = [read = watched.read, firstByteRead](std::uint8_t* buffer, std::size_t max) {
        const LineResult got = read(buffer, max);
        if (got.count > 0) *firstByteRead = true;
        return got;
    };
    closePort(serial);  // the open device belongs to the backend being replaced
    serial.backend = watched;
    ASSERT_TRUE(openPort(serial, 1));

    struct Case {
        const char* what;
        std::chrono::milliseconds pause;
        int result;
        std::int32_t count;
    };
    const Case cases[] = {
        {.what = "5 ms, within the collection's pause", .pause = 5ms, .result = 3, .count = 3},
        {.what = "100 ms, beyond it", .pause = 100ms, .result = 0, .count = 1},
    };
    const Bytes good = test::replyWithCode(ReplyCode::SETTINGS_FOLLOW);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearPort(serial);
        meterSends({good[0]});
        settle();
        *firstByteRead = false;
        std::thread rest([&] {
            const auto giveUp = std::chrono::steady_clock::now() + 2s;
            while (!*firstByteRead && std::chrono::steady_clock::now() < giveUp) std::this_thread::sleep_for(100us);
            std::this_thread::sleep_for(c.pause);
            meterSends({good[1], good[2]});
        });
        const int result = collectReply(serial, reply);
        rest.join();
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(reply.count, c.count);
    }
}

TEST_F(OnARealPty, StreamThatNeverStopsIsCutAt1000Bytes)
{
    streamer = std::thread([this] {
        const std::uint8_t pair[] = {0x01, 0xFF};
        while (!stopStream) {
            if (write(master, pair, 2) < 0) std::this_thread::sleep_for(1ms);
        }
    });
    settle();
    EXPECT_EQ(collectReply(serial, reply), 1000);
    EXPECT_EQ(reply.count, 1000);
}

// A far side that sends a byte every 10 ms, each gap well within the 25 ms pause even on a busy
// machine: the collection still ends after a second of reading, with what it has, so the window
// is never held longer.
TEST_F(OnARealPty, TrickleEndsTheCollectionAfterASecond)
{
    streamer = std::thread([this] {
        const std::uint8_t byte = 0x11;
        while (!stopStream) {
            if (write(master, &byte, 1) < 0) break;
            std::this_thread::sleep_for(10ms);
        }
    });
    settle();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(collectReply(serial, reply), 0);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, 1000ms);
    EXPECT_LT(took, 1300ms);
    EXPECT_GE(reply.count, 40);
    EXPECT_LT(reply.count, 1000) << "ended by the time, not by a full buffer";
}

// errno of an open of path by an unprivileged process (0 when it opened): the terminal's
// exclusive mode refuses everyone but root, and the tests run as root.
int errorOfUnprivilegedOpen(const char* path)
{
    const pid_t child = fork();
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(250);
        const int fd = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK);
        _exit(fd >= 0 ? 0 : errno);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int exclusiveMode(const char* path)
{
    const int fd = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK);
    int mode = -1;
    ioctl(fd, TIOCGEXCL, &mode);
    close(fd);
    return mode;
}

// A program that takes no lock cannot open the line while the program holds it, and can
// again once the port is closed; the mode does not outlive the close.
TEST_F(OnARealPty, HeldLineRefusesOtherOpeners)
{
    if (getuid() != 0) GTEST_SKIP() << "needs root to open as another user";
    const char* slave = ptsname(master);
    ASSERT_EQ(chmod(slave, 0666), 0);
    EXPECT_EQ(exclusiveMode(slave), 1);
    EXPECT_EQ(errorOfUnprivilegedOpen(slave), EBUSY);
    closePort(serial);
    EXPECT_EQ(exclusiveMode(slave), 0);
    EXPECT_EQ(errorOfUnprivilegedOpen(slave), 0);
    ASSERT_TRUE(openPort(serial, 1)) << "the program's own next open";
    EXPECT_EQ(errorOfUnprivilegedOpen(slave), EBUSY);
}

TEST_F(OnARealPty, ReadWithNothingWaitingReturnsNothing)
{
    std::uint8_t buffer[16];
    const LineResult nothing = readPort(serial, buffer, sizeof buffer);
    EXPECT_EQ(nothing.count, 0u);
    EXPECT_FALSE(nothing.failed);
    EXPECT_EQ(readPort(serial, buffer, 0).count, 0u);
    meterSends({0x00, 0x11, 0x13, 0xFF});
    settle();
    std::size_t got = 0;
    for (int i = 0; i < 50 && got < 4; ++i) got += readPort(serial, buffer + got, sizeof buffer - got).count;
    EXPECT_EQ(Bytes(buffer, buffer + got), (Bytes{0x00, 0x11, 0x13, 0xFF}));
}

// The far side gone, as a pulled adapter's: the kernel hangs the terminal up. Every read and
// write then fails as the device gone, with the system's reason; nothing is taken for sent.
TEST_F(OnARealPty, AFarSideGoneFailsEveryReadAndWriteAsTheDeviceGone)
{
    std::uint8_t buffer[16];
    const std::uint8_t frame[8] = {8, 0x70, 0, 0, 0, 0, 0, 0x88};
    EXPECT_FALSE(writePort(serial, frame, sizeof frame).failed) << "the line is up";
    close(master);
    master = -1;
    const LineResult read = readPort(serial, buffer, sizeof buffer);
    EXPECT_TRUE(read.failed);
    EXPECT_TRUE(read.deviceGone);
    EXPECT_EQ(read.reason, std::strerror(EIO));
    const LineResult written = writePort(serial, frame, sizeof frame);
    EXPECT_TRUE(written.failed);
    EXPECT_TRUE(written.deviceGone);
    EXPECT_LT(written.count, sizeof frame);
    EXPECT_EQ(written.reason, std::strerror(EIO));
}

}  // namespace
}  // namespace taxi
