// The Win32 line against a stand-in for the system: every call it makes, in order, with its
// arguments; the DCB it writes back differs from the system's in the line settings only.
#include "link/win32_serial_backend.h"

#include <gtest/gtest.h>

#include "link/open_failures.h"
#include "link/port_names.h"
#include "link/serial_port.h"
#include "tests/support/named_ports.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace taxi {
namespace {

// What the stand-in system saw and what it answers. One test at a time uses it.
struct FakeSystem {
    // One text entry per system call, in the order made. Tests compare the whole list, so an
    // extra, missing or swapped call fails as surely as a wrong argument.
    std::vector<std::string> calls;
    bool deviceOpens = true;
    DWORD openError = ERROR_FILE_NOT_FOUND;  // the system's code for an open that fails
    unsigned char systemDcbFill = 0;         // every byte of the DCB the system hands out, but its length
    // A copy of the DCB handed to SetCommState. The tests look at it after the open has returned,
    // when the caller's own structure may no longer exist.
    DCB written{};
    COMMTIMEOUTS timeouts{};
    std::vector<std::uint8_t> sent;
    std::vector<std::uint8_t> waiting;  // what the next read finds
    bool readFails = false;
    bool writeFails = false;
    DWORD bytesTaken = MAXDWORD;        // of a write that succeeds: how many bytes it reports; all when MAXDWORD
    DWORD ioError = ERROR_GEN_FAILURE;  // the system's code for a read or write that fails
    DWORD lastError = 0;                // what GetLastError answers
};
// Global because the recording lambdas capture nothing and have no other way to reach the test's
// state. It outlives each test, so the fixture has to reset it.
FakeSystem fake;

// An arbitrary non-null value that is compared and never dereferenced. It differs from
// INVALID_HANDLE_VALUE, so a call made with a failed or wrong handle is recorded as "other".
HANDLE const LINE = reinterpret_cast<HANDLE>(0x5150);

// Upper-case digits without padding, so 0xC0000000 comes out in full and zero as "0x0"; the
// expected strings in the tests depend on that form. A 32-bit value needs at most 11 characters
// with its terminator, which fits the buffer.
std::string hex(DWORD value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%lX", static_cast<unsigned long>(value));
    return text;
}

std::string handleName(HANDLE h) { return h == LINE ? "line" : "other"; }
// Records only whether a pointer was given. The addresses themselves change from run to run and
// could not be compared with a fixed text.
std::string pointer(const void* p) { return p ? "ptr" : "null"; }

// Gives the same image each time for the same fill, so a test can call it again after an open to
// learn what the system had handed out. The fill must not be changed between the two calls.
DCB systemDcb()
{
    DCB dcb;
    // Filling the raw memory reaches the bit fields and reserved members too, which the later
    // byte-by-byte comparison relies on. The length is set afterwards because the fill would
    // overwrite it.
    std::memset(&dcb, fake.systemDcbFill, sizeof dcb);
    dcb.DCBlength = sizeof dcb;
    return dcb;
}

Win32SerialCalls recordingCalls()
{
    Win32SerialCalls calls;
    calls.createFileA = [](LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD creation,
                           DWORD flags, HANDLE model) -> HANDLE {
        fake.calls.push_back(std::string("CreateFileA ") + name + " " + hex(access) + " " + hex(share) + " " +
                             pointer(security) + " " + hex(creation) + " " + hex(flags) + " " + pointer(model));
        // Set on a successful open as well, so the last error can hold a stale code. A backend
        // that asked for the error without first looking at the handle would report a failure that
        // did not happen.
        fake.lastError = fake.openError;
        return fake.deviceOpens ? LINE : INVALID_HANDLE_VALUE;
    };
    calls.setupComm = [](HANDLE h, DWORD in, DWORD out) -> BOOL {
        fake.calls.push_back("SetupComm " + handleName(h) + " " + std::to_string(in) + " " + std::to_string(out));
        return TRUE;
    };
    calls.getCommState = [](HANDLE h, LPDCB dcb) -> BOOL {
        fake.calls.push_back("GetCommState " + handleName(h));
        *dcb = systemDcb();
        return TRUE;
    };
    calls.setCommState = [](HANDLE h, LPDCB dcb) -> BOOL {
        fake.calls.push_back("SetCommState " + handleName(h));
        fake.written = *dcb;
        return TRUE;
    };
    calls.purgeComm = [](HANDLE h, DWORD flags) -> BOOL {
        fake.calls.push_back("PurgeComm " + handleName(h) + " " + hex(flags));
        return TRUE;
    };
    calls.flushFileBuffers = [](HANDLE h) -> BOOL {
        fake.calls.push_back("FlushFileBuffers " + handleName(h));
        return TRUE;
    };
    calls.setCommTimeouts = [](HANDLE h, LPCOMMTIMEOUTS timeouts) -> BOOL {
        fake.calls.push_back("SetCommTimeouts " + handleName(h));
        // Copied for the same reason as the DCB: the pointer need only be valid during the call.
        fake.timeouts = *timeouts;
        return TRUE;
    };
    calls.clearCommError = [](HANDLE h, LPDWORD errors, LPCOMSTAT status) -> BOOL {
        fake.calls.push_back("ClearCommError " + handleName(h) + " " + pointer(errors) + " " + pointer(status));
        // Reports a framing error and an overrun although the call succeeds. The clear test
        // thereby shows that errors found on the line do not stop the purge and flush that follow.
        if (errors) *errors = CE_FRAME | CE_OVERRUN;
        return TRUE;
    };
    calls.writeFile = [](HANDLE h, LPCVOID bytes, DWORD n, LPDWORD written, LPOVERLAPPED overlapped) -> BOOL {
        fake.calls.push_back("WriteFile " + handleName(h) + " " + std::to_string(n) + " " + pointer(written) + " " +
                             pointer(overlapped));
        const auto* first = static_cast<const std::uint8_t*>(bytes);
        if (fake.writeFails) {
            fake.lastError = fake.ioError;
            if (written) *written = 0;
            return FALSE;
        }
        // Keeps all the bytes offered, even when the count reported below is smaller. It shows
        // what the backend passed on, not what the system claims to have taken.
        fake.sent.assign(first, first + n);
        // With 8 bytes offered and bytesTaken at 5 the count is 5. With the default MAXDWORD the
        // minimum is the full length, so an ordinary write is reported complete.
        if (written) *written = std::min(n, fake.bytesTaken);
        return TRUE;
    };
    calls.readFile = [](HANDLE h, LPVOID buffer, DWORD max, LPDWORD got, LPOVERLAPPED overlapped) -> BOOL {
        fake.calls.push_back("ReadFile " + handleName(h) + " " + std::to_string(max) + " " + pointer(got) + " " +
                             pointer(overlapped));
        if (fake.readFails) {
            fake.lastError = fake.ioError;
            if (got) *got = 77;  // what a failed call leaves there is no count
            return FALSE;
        }
        // A short read is a success: 4 bytes waiting and room for 300 give 4, and nothing waiting
        // gives 0. The waiting bytes are not used up, so another read would find them again.
        const DWORD n = std::min<DWORD>(max, static_cast<DWORD>(fake.waiting.size()));
        std::memcpy(buffer, fake.waiting.data(), n);
        if (got) *got = n;
        return TRUE;
    };
    calls.closeHandle = [](HANDLE h) -> BOOL {
        fake.calls.push_back("CloseHandle " + handleName(h));
        return TRUE;
    };
    // Only notes the length of the pause, so the tests never really wait.
    calls.sleep = [](DWORD ms) { fake.calls.push_back("Sleep " + std::to_string(ms)); };
    calls.getLastError = []() -> DWORD { return fake.lastError; };
    return calls;
}

class Win32LineTest : public ::testing::Test {
protected:
    // Runs after the backend member has been built, so anything recorded during its construction
    // is dropped along with what the previous test left behind.
    void SetUp() override { fake = FakeSystem{}; }
    // Runs after tests that have already closed the line or never opened it, so it relies on close
    // doing nothing when no handle is held.
    void TearDown() override { backend.close(); }

    // Opens the line and forgets the calls of the open.
    void openLine()
    {
        ASSERT_TRUE(backend.open("COM3"));
        fake.calls.clear();
    }

    SerialBackend backend = win32SerialBackend(recordingCalls());
};

// The four flags are 1, 2, 4 and 8, which add up to 0xF. Open and clear both expect this same
// entry.
const std::string ALL_PURGES = "PurgeComm line 0xF";  // PURGE_TXABORT | RXABORT | TXCLEAR | RXCLEAR

TEST_F(Win32LineTest, OpenMakesTheConfigurationCallsInOrder)
{
    ASSERT_TRUE(backend.open("COM3"));
    // The access value is GENERIC_READ 0x80000000 plus GENERIC_WRITE 0x40000000. Share mode 0
    // keeps other programs off the port while it is open, and flags 0 leaves out overlapped mode,
    // which is why reads and writes pass no OVERLAPPED. The state must be fetched before it is
    // set, because the settings are laid over what the system returned.
    EXPECT_EQ(fake.calls, (std::vector<std::string>{
                              "CreateFileA \\\\.\\COM3 0xC0000000 0x0 null 0x4 0x0 null",  // read+write, OPEN_ALWAYS
                              "SetupComm line 1000 1000",
                              "GetCommState line",
                              "SetCommState line",
                              ALL_PURGES,
                              "FlushFileBuffers line",
                              "SetCommTimeouts line",
                          }));
    // The total time allowed for a read is the multiplier times the bytes asked for, plus the
    // constant. For a 300-byte read that is 0 * 300 + 1, so one millisecond whatever the size of
    // the buffer.
    EXPECT_EQ(fake.timeouts.ReadIntervalTimeout, MAXDWORD);
    EXPECT_EQ(fake.timeouts.ReadTotalTimeoutMultiplier, 0u);
    EXPECT_EQ(fake.timeouts.ReadTotalTimeoutConstant, 1u);
    // With both write values at zero Windows applies no total timeout to writes.
    EXPECT_EQ(fake.timeouts.WriteTotalTimeoutMultiplier, 0u);
    EXPECT_EQ(fake.timeouts.WriteTotalTimeoutConstant, 0u);
}

// With the system's DCB all zero bits and then all one bits, the written DCB holds the line
// settings, and every other bit is the system's.
TEST_F(Win32LineTest, OnlyTheLineSettingsOfTheDcbChange)
{
    // Each fill catches what the other hides. A setting that should be 0 but is never assigned
    // passes over zero bits and fails over one bits, as fOutX would; one that should be 1, such as
    // fBinary, fails the other way round.
    for (unsigned char fill : {0x00, 0xFF}) {
        SCOPED_TRACE(int(fill));
        // Must be set before the open, which fetches the DCB, and stay the same until systemDcb is
        // called again below for the comparison.
        fake.systemDcbFill = fill;
        ASSERT_TRUE(backend.open("COM1"));
        DCB dcb = fake.written;
        EXPECT_EQ(dcb.BaudRate, 19200u);
        EXPECT_EQ(dcb.ByteSize, 8);
        EXPECT_EQ(dcb.Parity, NOPARITY);
        EXPECT_EQ(dcb.StopBits, ONESTOPBIT);
        EXPECT_EQ(dcb.ErrorChar, 0);
        EXPECT_EQ(dcb.fBinary, 1u);
        EXPECT_EQ(dcb.fParity, 0u);
        EXPECT_EQ(dcb.fOutxCtsFlow, 0u);
        EXPECT_EQ(dcb.fOutxDsrFlow, 0u);
        // This field is two bits wide. Over the 0xFF fill it starts as 3 and must become exactly
        // 1, so setting a bit without clearing the other is caught.
        EXPECT_EQ(dcb.fDtrControl, unsigned(DTR_CONTROL_ENABLE));
        EXPECT_EQ(dcb.fDsrSensitivity, 0u);
        EXPECT_EQ(dcb.fTXContinueOnXoff, 1u);
        EXPECT_EQ(dcb.fOutX, 0u);
        EXPECT_EQ(dcb.fInX, 0u);
        EXPECT_EQ(dcb.fNull, 0u);
        EXPECT_EQ(dcb.fRtsControl, unsigned(RTS_CONTROL_DISABLE));
        EXPECT_EQ(dcb.fAbortOnError, 0u);

        // Put the system's values back into the members above: nothing else may differ.
        const DCB system = systemDcb();
        dcb.BaudRate = system.BaudRate;
        dcb.ByteSize = system.ByteSize;
        dcb.Parity = system.Parity;
        dcb.StopBits = system.StopBits;
        dcb.ErrorChar = system.ErrorChar;
        dcb.fBinary = system.fBinary;
        dcb.fParity = system.fParity;
        dcb.fOutxCtsFlow = system.fOutxCtsFlow;
        dcb.fOutxDsrFlow = system.fOutxDsrFlow;
        dcb.fDtrControl = system.fDtrControl;
        dcb.fDsrSensitivity = system.fDsrSensitivity;
        dcb.fTXContinueOnXoff = system.fTXContinueOnXoff;
        dcb.fOutX = system.fOutX;
        dcb.fInX = system.fInX;
        dcb.fNull = system.fNull;
        dcb.fRtsControl = system.fRtsControl;
        dcb.fAbortOnError = system.fAbortOnError;
        // Comparing raw bytes covers the members this test does not name, such as the XON and XOFF
        // characters and limits and the reserved fields. A setting newly written by the backend
        // fails here until it is added to both lists above.
        EXPECT_EQ(std::memcmp(&dcb, &system, sizeof dcb), 0) << "a member outside the line settings was changed";
        // The second pass then starts from a closed line, as the first did.
        backend.close();
    }
}

TEST_F(Win32LineTest, DeviceThatDoesNotOpenIsLeftAlone)
{
    fake.deviceOpens = false;
    EXPECT_FALSE(backend.open("COM2"));
    // The single entry is CreateFileA. A failed open must stop there, since each later call would
    // need a handle.
    ASSERT_EQ(fake.calls.size(), 1u) << "nothing is configured";
    backend.close();
    std::uint8_t buffer[4];
    // Without an open line a read or write reports failure by itself and does not reach the
    // system. The count of calls checked below stays at 1 through the close, the read and the
    // write.
    EXPECT_TRUE(backend.read(buffer, sizeof buffer).failed);
    EXPECT_TRUE(backend.write(buffer, sizeof buffer).failed);
    EXPECT_EQ(fake.calls.size(), 1u) << "no handle is closed, read or written that was never opened";
}

// The common codes in the operator's words; any other in the system's words, with its number.
TEST_F(Win32LineTest, RefusedOpenGivesTheReasonOfTheSystemsCode)
{
    // Two codes lead to the same "no such device" text, while access denied and a sharing
    // violation are told apart.
    const struct {
        DWORD code;
        std::string reason;
    } cases[] = {
        {ERROR_FILE_NOT_FOUND, NO_SUCH_DEVICE},
        {ERROR_PATH_NOT_FOUND, NO_SUCH_DEVICE},
        {ERROR_ACCESS_DENIED, "занят другой программой или нет доступа"},
        {ERROR_SHARING_VIOLATION, DEVICE_IN_USE},
    };
    fake.deviceOpens = false;
    for (const auto& c : cases) {
        fake.openError = c.code;
        EXPECT_FALSE(backend.open("COM2"));
        EXPECT_EQ(backend.openFailure(), c.reason) << c.code;
    }
    // A code outside the table, with the number 31, so it takes the general path: the system's
    // text followed by the code in brackets.
    fake.openError = ERROR_GEN_FAILURE;
    EXPECT_FALSE(backend.open("COM2"));
    const std::string other = backend.openFailure();
    EXPECT_TRUE(other.ends_with(" (код 31)")) << other;
    // The system's text depends on the language of Windows, so only its presence is checked, by
    // the length beyond the suffix.
    EXPECT_GT(other.size(), std::string(" (код 31)").size()) << "the system's own text comes first";
    fake.deviceOpens = true;
    ASSERT_TRUE(backend.open("COM2"));
    // A successful open wipes the reason of the failed one before it. GetLastError would still
    // answer 31 here, so the empty text has to come from the backend's own bookkeeping.
    EXPECT_EQ(backend.openFailure(), "");
}

TEST_F(Win32LineTest, ClearDropsErrorsThenPurgesThenFlushes)
{
    openLine();
    backend.clear();
    // The errors go to a real variable and the status pointer is null, as the backend asks only
    // for the error flags.
    EXPECT_EQ(fake.calls,
              (std::vector<std::string>{"ClearCommError line ptr null", ALL_PURGES, "FlushFileBuffers line"}));
}

TEST_F(Win32LineTest, WriteAndReadAreSynchronousWithAllByteValues)
{
    openLine();
    // Values that a line in the wrong mode could swallow or act upon: zero, XON 0x11, XOFF 0x13
    // and all ones. They must pass through the backend unaltered in both directions.
    const std::vector<std::uint8_t> bytes{0x00, 0x11, 0x13, 0xFF};
    const LineResult written = backend.write(bytes.data(), bytes.size());
    EXPECT_EQ(fake.sent, bytes);
    EXPECT_EQ(written.count, 4u);
    EXPECT_FALSE(written.failed);

    fake.waiting = bytes;
    std::uint8_t buffer[300] = {};
    const LineResult read = backend.read(buffer, sizeof buffer);
    // Four bytes into a buffer of 300 is a normal result. Reads may come up short without failing,
    // unlike writes, where a short count is an error.
    EXPECT_EQ(read.count, 4u);
    EXPECT_FALSE(read.failed);
    EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + 4), bytes);
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"WriteFile line 4 ptr null", "ReadFile line 300 ptr null"}));
}

// A failed ReadFile or WriteFile is told with the system's words and code, and as the device gone
// for the codes a pulled USB adapter's driver gives; a write the system took only part of fails
// with the device still there. Nothing a failed call leaves in its count is taken for bytes.
TEST_F(Win32LineTest, FailedReadsAndWritesAreToldAndADeviceGoneIsKnown)
{
    const struct {
        DWORD code;
        bool gone;
    } cases[] = {
        {ERROR_DEVICE_REMOVED, true},     {ERROR_BAD_COMMAND, true}, {ERROR_ACCESS_DENIED, true},
        {ERROR_OPERATION_ABORTED, true},  {ERROR_NOT_READY, true},   {ERROR_INVALID_FUNCTION, true},
        {ERROR_INVALID_PARAMETER, false}, {ERROR_IO_PENDING, false},
    };
    // Opened once for all the cases. Each pass expects its own code in the reason, so a failure
    // must leave the line open for the next ReadFile or WriteFile to be reached.
    openLine();
    std::uint8_t buffer[8] = {};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        fake.ioError = c.code;
        const std::string code = " (код " + std::to_string(c.code) + ")";
        // Only one of the two calls fails at a time, so a reason left over from the other cannot
        // be mistaken for a new one made in the wrong place.
        fake.readFails = true;
        const LineResult read = backend.read(buffer, sizeof buffer);
        EXPECT_TRUE(read.failed);
        EXPECT_EQ(read.count, 0u);
        EXPECT_EQ(read.deviceGone, c.gone);
        EXPECT_TRUE(read.reason.ends_with(code)) << read.reason;
        fake.readFails = false;
        fake.writeFails = true;
        const LineResult written = backend.write(buffer, sizeof buffer);
        EXPECT_TRUE(written.failed);
        EXPECT_EQ(written.deviceGone, c.gone);
        EXPECT_TRUE(written.reason.ends_with(code)) << written.reason;
        fake.writeFails = false;
    }
    // Now WriteFile succeeds but reports 5 of the 8 bytes. There is no system code to quote, so
    // the reason gives the two counts, and the device is not called gone because the system still
    // answers.
    fake.bytesTaken = 5;
    const LineResult part = backend.write(buffer, sizeof buffer);
    EXPECT_TRUE(part.failed);
    EXPECT_FALSE(part.deviceGone);
    EXPECT_EQ(part.count, 5u);
    EXPECT_EQ(part.reason, "записано 5 байт из 8");
}

TEST_F(Win32LineTest, CloseFreesTheHandleOnceAndPauseSleeps)
{
    openLine();
    backend.close();
    backend.close();
    backend.pause(25);
    // Two closes leave a single CloseHandle, so the first must forget the handle. A second
    // CloseHandle could hit an unrelated handle that Windows had given the same value since.
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"CloseHandle line", "Sleep 25"}));
}

// Windows numbers its ports itself: port n is COMn, unless the working file names another.
TEST_F(Win32LineTest, PortNIsComNUnlessNamed)
{
    SerialLine serial{backend, {}, std::nullopt};
    EXPECT_EQ(portDeviceName(serial, 1), "COM1");
    EXPECT_EQ(portDeviceName(serial, 4), "COM4");
    // Ports run from 1 to 4 here. A number beyond them gives an empty result and not "COM5".
    EXPECT_FALSE(portDeviceName(serial, 5));
    // Naming port 1 changes that port alone; port 2 has no entry and still falls back to its
    // number.
    serial.portNames = test::namedPorts({{1, "COM7"}});
    EXPECT_EQ(portDeviceName(serial, 1), "COM7");
    EXPECT_EQ(portDeviceName(serial, 2), "COM2");
    EXPECT_TRUE(fake.calls.empty()) << "numbering opens nothing";
}

TEST(Win32DeviceName, ComNamesInAnyCaseOpenThroughTheDeviceNamespace)
{
    // Only "COM" followed by nothing but digits gets the prefix, with the letters raised to
    // capitals. Windows needs the prefix from COM10 up, and it does no harm below that. A name
    // that already has it is left as it is, so it is never doubled, and other names pass through
    // untouched.
    const std::pair<std::string, std::string> cases[] = {
        {"COM1", "\\\\.\\COM1"},
        {"com10", "\\\\.\\COM10"},
        {"Com256", "\\\\.\\COM256"},
        {"COM", "COM"},
        {"COM1a", "COM1a"},
        {"COMX", "COMX"},
        {"\\\\.\\COM5", "\\\\.\\COM5"},
        {"LPT1", "LPT1"},
        {"", ""},
    };
    for (const auto& [port, device] : cases) EXPECT_EQ(win32DeviceName(port), device) << port;
}

}  // namespace
}  // namespace taxi
