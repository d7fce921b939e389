// taxiprog-sim as a separate process, reached by a client written straight on POSIX calls,
// so that nothing of the program's own serial code stands between the test and the meter.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <random>
#include <thread>

#include "data/device_data.h"
#include "files/settings_file.h"
#include "link/request_frame.h"
#include "link/transfer_layouts.h"
#include "tests/support/sim_process.h"
#include "tests/support/working_folder.h"

namespace taxi {
namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

// The simulator runs as a process of its own and is checked from outside: by the bytes it answers,
// its exit status, its link and its log. Most tests start a SimProcess, make sure it has started,
// open its terminal or link with this client, send a request and collect bytes until the line
// falls quiet. The last two instead run the executable to its end through the shell and look at
// its output. A log is read only after the simulator has ended, and the link is looked for again
// once it is gone.
class PlainClient {
public:
    // O_NOCTTY keeps the simulator's terminal from becoming the controlling terminal of the test
    // process. A failed open leaves a negative descriptor, which isOpen reports.
    explicit PlainClient(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_NOCTTY))
    {
        termios t{};
        if (fd_ >= 0 && tcgetattr(fd_, &t) == 0) {
            // Raw mode turns off echo, line editing and character translation. Without it a read
            // would wait for the end of a line, and bytes such as 0x03 or 0x0D would be acted on
            // or changed on their way.
            cfmakeraw(&t);
            tcsetattr(fd_, TCSANOW, &t);
        }
    }
    ~PlainClient()
    {
        if (fd_ >= 0) close(fd_);
    }
    bool isOpen() const { return fd_ >= 0; }

    void send(const Bytes& bytes)
    {
        // A partial write fails the test as well. ASSERT can only leave a function that returns
        // void, and it leaves this one alone: the caller goes on.
        ASSERT_EQ(write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    // Everything that arrives until the line has been quiet for quietMs.
    Bytes receive(int quietMs = 200)
    {
        Bytes got;
        std::uint8_t buffer[512];
        pollfd p{fd_, POLLIN, 0};
        // The wait starts over after each read, so pieces less than quietMs apart join into one
        // result. With 0 it takes only what is already there.
        while (poll(&p, 1, quietMs) > 0) {
            const ssize_t n = read(fd_, buffer, sizeof buffer);
            // When the far end hangs up, poll keeps reporting the descriptor as ready although
            // there is nothing to read; without this exit the loop would spin.
            if (n <= 0) break;
            got.insert(got.end(), buffer, buffer + n);
        }
        return got;
    }

    Bytes ask(const Bytes& request)
    {
        // Drops input that has arrived but was not read, so that the answer to an earlier send is
        // not taken for this one's.
        tcflush(fd_, TCIFLUSH);
        send(request);
        return receive();
    }

private:
    int fd_;
};

// The read request worked out by hand: length 8, 0x70, password 0 with 0 digits, checksum.
const Bytes READ_REQUEST{0x08, 0x70, 0x00, 0x00, 0x00, 0x00, 0x00, 0x88};

// A frame with its checksum gives 0: for the read request, 0x08 + 0x70 + 0x88 = 0x100.
unsigned sum(const Bytes& b) { return std::accumulate(b.begin(), b.end(), 0u) % 256; }

TEST(SimProcess, AnswersAPlainClientAndResynchronisesAfterGarbage)
{
    test::SimProcess sim;
    // Stops here on a failed start, since there would be no terminal to open.
    ASSERT_TRUE(sim.started()) << sim.failure();
    PlainClient client(sim.ptyPath());
    ASSERT_TRUE(client.isOpen());

    const Bytes first = client.ask(READ_REQUEST);
    // Must stop the test when it fails, because the next line reads the second byte.
    ASSERT_GE(first.size(), 203u);
    EXPECT_EQ(first[1], 0x71);
    EXPECT_EQ(sum(first), 0u);

    // A fixed seed gives the same garbage on each run, so a failure can be repeated.
    std::mt19937 random(7);
    Bytes garbage(3000);
    for (std::uint8_t& b : garbage) b = static_cast<std::uint8_t>(random());
    client.send(garbage);
    // Leaves a silence between the garbage and the next request; whatever the garbage has provoked
    // by then is flushed by ask.
    std::this_thread::sleep_for(100ms);
    const Bytes again = client.ask(READ_REQUEST);
    ASSERT_GE(again.size(), 203u);
    EXPECT_EQ(again[1], 0x71);
    EXPECT_EQ(sum(again), 0u);
}

TEST(SimProcess, LinkLivesAsLongAsTheSimulator)
{
    test::WorkingFolder folder;
    struct Case {
        const char* how;
        std::function<int(test::SimProcess&)> end;
    };
    const Case cases[] = {
        {"SIGTERM", [](test::SimProcess& s) { return s.stop(SIGTERM); }},
        {"SIGINT", [](test::SimProcess& s) { return s.stop(SIGINT); }},
        {"end of input", [](test::SimProcess& s) { return s.closeInput(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // The same name in each round, so a simulator makes its link where the one before it must
        // have removed its own.
        const std::string link = folder.file("meter");
        test::SimProcess sim({"--link", link});
        ASSERT_TRUE(sim.started()) << sim.failure();
        EXPECT_EQ(std::filesystem::read_symlink(link), sim.ptyPath());
        // The client is a temporary and closes its descriptor at the end of this statement, before
        // the simulator is told to end.
        EXPECT_TRUE(PlainClient(link).ask(READ_REQUEST).size() >= 203);
        const int status = c.end(sim);
        // A process killed by the signal would not count as exited, so the simulator has to catch
        // it and end with status 0 by itself.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        // symlink_status looks at the link itself. A plain exists would follow it to a terminal
        // that is gone and report false even if the link had been left behind.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
    }
}

TEST(SimProcess, PasswordsShiftAndSettingsFileFromTheCommandLine)
{
    test::WorkingFolder folder;
    DeviceData deviceData{};
    storeHeaderLine(deviceData, 0, "FROM A FILE", 11);
    deviceData.tariffs[8].ABON = 123456;
    deviceData.pulsesPerKm = 777;
    const std::string file = folder.file("start.dRk");
    ASSERT_TRUE(saveSettings(deviceData, file));
    ASSERT_TRUE(loadSettings(deviceData, file));  // the block as the file gives it back (blank lines become spaces)
    // Kept apart because deviceData is written over when the reply is decoded below.
    const DeviceData saved = deviceData;
    // Makes sure the value came through the file, so that a later difference can only come from
    // the simulator or the decoding.
    ASSERT_EQ(saved.tariffs[8].ABON, 123456);

    // The password is the value 7 in three digits.
    test::SimProcess sim({"--settings", file, "--taximeter-password", "007"});
    ASSERT_TRUE(sim.started()) << sim.failure();
    PlainClient client(sim.ptyPath());
    auto readWith = [&](AccessPassword password) {
        const RequestFrame f = buildRequestFrame(CommandCode::READ_SETTINGS, 8, nullptr, password);
        return client.ask(Bytes(f.bytes.begin(), f.bytes.begin() + f.length));
    };
    // The digit count is part of the password, so the same value in one digit is refused with a
    // short reply, whose bytes add up to 256 (3 + 151 + 102).
    EXPECT_EQ(readWith({7, 1}), (Bytes{3, 0x97, 0x66})) << "7 is not 007";
    const Bytes answer = readWith({7, 3});
    // The copy below takes as many bytes as came, so the size must be settled before it.
    ASSERT_EQ(answer.size(), 279u);
    Reply reply;
    std::copy(answer.begin(), answer.end(), reply.buffer.begin());
    reply.count = 279;
    decodeReadReplyBlock(reply, deviceData);
    // Compares the whole block, so fields this test never set must come back the same too.
    EXPECT_EQ(std::memcmp(&deviceData, &saved, sizeof saved), 0);

    test::SimProcess openShift({"--shift-open"});
    ASSERT_TRUE(openShift.started());
    // With the shift open the same read request gets a three-byte reply and no settings.
    EXPECT_EQ(PlainClient(openShift.ptyPath()).ask(READ_REQUEST), (Bytes{3, 0x90, 0x6D}));
}

TEST(SimProcess, DeviceGoesAwayAndTrafficIsLogged)
{
    test::WorkingFolder folder;
    const std::string link = folder.file("meter");
    const std::string log = folder.file("traffic.log");
    // One request is answered, and the next one makes the device go away.
    test::SimProcess sim({"--link", link, "--log", log, "--fault", "gone-after=1"});
    ASSERT_TRUE(sim.started()) << sim.failure();
    PlainClient client(link);
    EXPECT_EQ(client.ask(READ_REQUEST).size(), 279u);
    // Sent without waiting for an answer, since none is due.
    client.send(READ_REQUEST);
    EXPECT_TRUE(sim.endsWithin(5000));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
    // Nothing was sent back before the terminal went: the hang-up or the 50 ms of silence ends the
    // wait with no bytes.
    EXPECT_TRUE(client.receive(50).empty());

    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The four password bytes are masked even when the password is empty; the digit count 00 stays
    // readable.
    EXPECT_NE(text.find(" in  08 70 ** ** ** ** 00 **\n"), std::string::npos) << text;
    // The length byte holds only the low eight bits of the length: 279 - 256 = 23, which is 0x17.
    EXPECT_NE(text.find(" out 17 71 "), std::string::npos) << text;
}

// A log handed on with a report gives no password away: their values and the checksums are
// masked in what the program sent, as in its own line trace; the rest stays as it came.
TEST(SimProcess, TheTrafficLogMasksThePasswordsAsTheLineTraceDoes)
{
    test::WorkingFolder folder;
    const std::string log = folder.file("traffic.log");
    test::SimProcess sim({"--log", log, "--taximeter-password", "4321"});
    ASSERT_TRUE(sim.started()) << sim.failure();
    PlainClient client(sim.ptyPath());
    std::uint8_t payload[PASSWORD_BYTES];
    writePasswordBytes(payload, {987654, 6});
    // The frame carries two passwords, the current one in its header and another as its payload,
    // so both places are put to the test. Its length is 13, the 0D in the log.
    const RequestFrame request = buildRequestFrame(0x99, FRAME_HEADER_LENGTH + PASSWORD_BYTES, payload, {4321, 4});
    const Bytes frame(request.bytes.begin(), request.bytes.begin() + request.length);
    // Waiting for the answer makes sure the request was handled before the simulator is stopped.
    EXPECT_FALSE(client.ask(frame).empty());
    sim.stop();

    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(" in  0D 99 ** ** ** ** 04 ** ** ** ** 06 **\n"), std::string::npos) << text;
    // 4321 is 0x10E1, so unmasked it would show as these two bytes side by side.
    EXPECT_EQ(text.find("10 E1"), std::string::npos) << "4321 in the clear";
}

// A trickle goes at its own pace, a byte at a time, and starts afresh with each request.
TEST(SimProcess, TrickleSendsAByteEvery24Ms)
{
    test::SimProcess sim({"--fault", "trickle"});
    ASSERT_TRUE(sim.started()) << sim.failure();
    PlainClient client(sim.ptyPath());
    // The whole reply of 279 bytes would take over six seconds at this pace, so the second request
    // arrives while the first trickle is still running.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        client.send(READ_REQUEST);
        // At 24 ms a byte this is time for about 20 bytes; the bounds of 15 and 22 leave room for
        // a busy machine.
        std::this_thread::sleep_for(480ms);
        const Bytes got = client.receive(0);
        EXPECT_GE(got.size(), 15u);
        EXPECT_LE(got.size(), 22u);
        // A byte of the first trickle may slip out while the second request is on its way.
        const Bytes start{0x17, 0x71};
        // The first round must begin with the reply's first byte, while the second may have one
        // stray byte before it. If the start is missing, the distance is the whole size, at least
        // 15 when the check above holds, and the test fails.
        const auto found = std::search(got.begin(), got.end(), start.begin(), start.end());
        EXPECT_LE(found - got.begin(), round) << "the read reply from its first byte";
    }
}

std::pair<int, std::string> runToEnd(const std::string& arguments)
{
    // Error output is joined to the normal output, so messages from both are seen. The empty input
    // lets a simulator that does start end at once instead of waiting.
    std::FILE* pipe = popen((test::SimProcess::executable() + " " + arguments + " 2>&1 </dev/null").c_str(), "r");
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    // The status is the raw one that pclose gives after waiting for the process, so an exit code
    // has to be taken out of it with WEXITSTATUS.
    return {pclose(pipe), output};
}

TEST(SimProcess, HelpListsEveryOptionAndFault)
{
    const auto [status, help] = runToEnd("--help");
    // A raw status of 0 means both a normal exit and the exit code 0.
    EXPECT_EQ(status, 0);
    for (const char* word : {"--link",           "--taximeter-password",
                             "--shift-password", "--admin-password",
                             "--shift-open",     "--settings",
                             "--fault",          "--log",
                             "--help",           "no-answer",
                             "answer-after=N",   "silent=CODE",
                             "late=MS",          "split=MS",
                             "bad-checksum",     "marker-54",
                             "shift-open",       "refuse-date",
                             "refuse-time",      "short-read=N",
                             "endless",          "trickle=MS",
                             "gone-after=N",     "shift-open-after=N",
                             "zero-padded"})
        EXPECT_NE(help.find(word), std::string::npos) << word;
}

TEST(SimProcess, BadCommandLineEndsAtOnce)
{
    // An unknown fault, an unknown option and a settings file that isn't there: each must end with
    // status 2 and a message under the program's name.
    for (const char* arguments : {"--fault nonsense", "--bogus", "--settings /nonexistent/file.dRk"}) {
        const auto [status, output] = runToEnd(arguments);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << arguments;
        EXPECT_NE(output.find("taxiprog-sim: "), std::string::npos) << output;
    }
}

}  // namespace
}  // namespace taxi
