// The serial line on Windows over the plain communications calls. The handle is opened without
// overlapped I/O and reads end on the driver's own 1 ms time-out, so a read never waits on an
// event: Wine completes these calls, where it never completes an overlapped WaitCommEvent.
// The results of the configuration calls and of purges are not examined; a failed write or read
// is told to the protocol, which ends the exchange at once when the device has gone.
#include "link/win32_serial_backend.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "link/default_serial_backend.h"
#include "link/line_backend.h"
#include "link/open_failures.h"

namespace taxi {

namespace {

constexpr DWORD QUEUE_BYTES = 1000;
// Windows refuses a port that another program holds with the same code as one the user may not use.
constexpr const char* ACCESS_DENIED_OR_IN_USE = "занят другой программой или нет доступа";
constexpr DWORD PURGE_EVERYTHING = PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR;

// 19200 8N1, no flow control of any kind, DTR raised and RTS lowered, every byte value passed
// unchanged. The members not set here keep what the system had.
void setLineSettings(DCB& dcb)
{
    dcb.BaudRate = CBR_19200;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.ErrorChar = 0;
    dcb.fBinary = TRUE;
    dcb.fParity = FALSE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fTXContinueOnXoff = TRUE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fNull = FALSE;
    dcb.fRtsControl = RTS_CONTROL_DISABLE;
    dcb.fAbortOnError = FALSE;
}

// A read returns at once with the bytes waiting, otherwise after at most 1 ms with what came
// meanwhile; writes have no time-out.
COMMTIMEOUTS lineTimeouts()
{
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.ReadTotalTimeoutMultiplier = 0;
    timeouts.ReadTotalTimeoutConstant = 1;
    timeouts.WriteTotalTimeoutMultiplier = 0;
    timeouts.WriteTotalTimeoutConstant = 0;
    return timeouts;
}

bool isComName(const std::string& port)
{
    if (port.size() <= 3) return false;
    std::string prefix = port.substr(0, 3);
    std::transform(prefix.begin(), prefix.end(), prefix.begin(), [](unsigned char c) { return std::toupper(c); });
    return prefix == "COM" &&
           std::all_of(port.begin() + 3, port.end(), [](unsigned char c) { return std::isdigit(c); });
}

// The system's text for an error code in the user's language, as UTF-8, without its line break.
std::string systemErrorText(DWORD code)
{
    wchar_t* text = nullptr;
    const DWORD length =
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring wide = text ? std::wstring(text, length) : std::wstring();
    if (text) ::LocalFree(text);
    while (!wide.empty() &&
           (wide.back() == L'\r' || wide.back() == L'\n' || wide.back() == L' ' || wide.back() == L'.'))
        wide.pop_back();
    if (wide.empty()) return {};
    const int size =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(std::max(size, 0)), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size, nullptr, nullptr);
    return utf8;
}

// The system's text for a code and the code itself: "Устройство не готово (код 21)".
std::string systemErrorWithCode(DWORD code)
{
    const std::string text = systemErrorText(code);
    const std::string number = "код " + std::to_string(code);
    return text.empty() ? "ошибка Windows, " + number : text + " (" + number + ")";
}

// "записано 5 байт из 8": a write the system took only part of.
std::string partWrittenText(DWORD written, std::size_t n)
{
    return "записано " + std::to_string(written) + " байт из " + std::to_string(n);
}

class Win32Line {
public:
    explicit Win32Line(const Win32SerialCalls& calls) : calls_(calls) {}
    ~Win32Line() { close(); }
    Win32Line(const Win32Line&) = delete;
    Win32Line& operator=(const Win32Line&) = delete;

    bool open(const std::string& device)
    {
        close();
        handle_ = calls_.createFileA(win32DeviceName(device).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                     OPEN_ALWAYS, 0, nullptr);
        if (handle_ == INVALID_HANDLE_VALUE) {
            failure_ = win32OpenFailure(calls_.getLastError());
            return false;
        }
        failure_.clear();
        configure();
        return true;
    }

    std::string openFailure() const { return failure_; }

    void close()
    {
        if (handle_ == INVALID_HANDLE_VALUE) return;
        calls_.closeHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }

    void clear()
    {
        if (handle_ == INVALID_HANDLE_VALUE) return;
        DWORD errors = 0;  // fetched only to be dropped
        calls_.clearCommError(handle_, &errors, nullptr);
        purgeAndFlush();
    }

    // Every byte written, or a failure with the count that went out.
    LineResult write(const std::uint8_t* bytes, std::size_t n)
    {
        if (handle_ == INVALID_HANDLE_VALUE) return LineResult::failure(NO_PORT_OPEN, false);
        DWORD written = 0;
        if (!calls_.writeFile(handle_, bytes, static_cast<DWORD>(n), &written, nullptr))
            return win32LineFailure(calls_.getLastError(), written);
        if (written < n) return LineResult::failure(partWrittenText(written, n), false, written);
        return LineResult::moved(n);
    }

    LineResult read(std::uint8_t* buffer, std::size_t max)
    {
        if (handle_ == INVALID_HANDLE_VALUE) return LineResult::failure(NO_PORT_OPEN, false);
        if (max == 0) return {};
        DWORD got = 0;
        const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(max, MAXDWORD));
        if (!calls_.readFile(handle_, buffer, wanted, &got, nullptr)) return win32LineFailure(calls_.getLastError(), 0);
        return LineResult::moved(got);
    }

    void pause(int ms) const { calls_.sleep(static_cast<DWORD>(std::max(ms, 0))); }

private:
    void configure()
    {
        calls_.setupComm(handle_, QUEUE_BYTES, QUEUE_BYTES);
        DCB dcb{};
        dcb.DCBlength = sizeof dcb;
        calls_.getCommState(handle_, &dcb);
        setLineSettings(dcb);
        calls_.setCommState(handle_, &dcb);
        purgeAndFlush();
        COMMTIMEOUTS timeouts = lineTimeouts();
        calls_.setCommTimeouts(handle_, &timeouts);
    }

    void purgeAndFlush()
    {
        calls_.purgeComm(handle_, PURGE_EVERYTHING);
        calls_.flushFileBuffers(handle_);
    }

    Win32SerialCalls calls_;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    std::string failure_;  // why the last open failed
};

// Windows numbers its ports itself: port n is COMn, whether or not the system has one.
std::vector<ListedPort> numberedPorts()
{
    std::vector<ListedPort> ports;
    for (int n = 1; n <= MAX_PORT_NUMBER; ++n) ports.push_back({"COM" + std::to_string(n), false});
    return ports;
}

}  // namespace

std::string win32OpenFailure(DWORD code)
{
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME: return NO_SUCH_DEVICE;
    case ERROR_ACCESS_DENIED: return ACCESS_DENIED_OR_IN_USE;
    case ERROR_SHARING_VIOLATION: return DEVICE_IN_USE;
    default: return systemErrorWithCode(code);
    }
}

// The codes a pulled USB adapter's driver fails the open handle's calls with. Wine gives
// ERROR_NOT_READY when the device behind its port has gone (the Unix side's EIO), and
// ERROR_INVALID_FUNCTION on the handle once the device has gone under it.
bool win32DeviceGone(DWORD code)
{
    switch (code) {
    case ERROR_DEVICE_REMOVED:
    case ERROR_BAD_COMMAND:
    case ERROR_ACCESS_DENIED:
    case ERROR_OPERATION_ABORTED:
    case ERROR_NOT_READY:
    case ERROR_INVALID_FUNCTION: return true;
    default: return false;
    }
}

LineResult win32LineFailure(DWORD code, DWORD count)
{
    return LineResult::failure(systemErrorWithCode(code), win32DeviceGone(code), count);
}

std::string win32DeviceName(const std::string& port)
{
    if (!isComName(port)) return port;
    return "\\\\.\\COM" + port.substr(3);
}

SerialBackend win32SerialBackend(Win32SerialCalls calls)
{
    auto line = std::make_shared<Win32Line>(calls);
    SerialBackend backend = backendOverLine(line);
    backend.pause = [line](int ms) { line->pause(ms); };
    backend.listPorts = numberedPorts;
    return backend;
}

SerialBackend defaultSerialBackend() { return win32SerialBackend(); }

// The Win32 calls serve any thread as they are.
std::shared_ptr<void> serialLinesForThreads() { return nullptr; }

}  // namespace taxi
