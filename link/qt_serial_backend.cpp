// The serial line over Qt SerialPort, outside Windows (Windows has the Win32 line). The meter's
// line must not be shared: Qt's lock file, an flock and the terminal's exclusive mode keep every
// other opener out. No event loop runs during an exchange step, so bytes are pulled in by the
// wait calls themselves.
#include "link/qt_serial_backend.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSerialPort>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>

#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "link/default_serial_backend.h"
#include "link/line_backend.h"
#include "link/open_failures.h"

namespace taxi {

namespace {

// A frame of 32 bytes needs about 17 ms at 19200 baud; a line that takes far longer has gone.
constexpr int WRITE_WAIT_LIMIT_MS = 1000;

// The reasons only this line gives, beside the common ones of open_failures.h.
constexpr const char* NOT_A_SERIAL_PORT = "это не последовательный порт";
constexpr const char* ACCESS_DENIED = "нет доступа";
// The way out when access is refused: the group that owns the serial devices.
constexpr const char* DIALOUT_HINT = "нужна группа dialout: sudo usermod -aG dialout $USER, затем войти снова";

// The file a device name stands for: a bare name is a device under /dev, as Qt SerialPort takes it.
QFileInfo deviceFile(const QString& name)
{
    return QFileInfo(name.startsWith('/') || name.startsWith('.') ? name : "/dev/" + name);
}

// Why a name is no device to open, or nothing when it is one: a plain file or a folder must
// never count as a port.
std::optional<std::string> whyNoDevice(const QString& name, const QFileInfo& info)
{
    if (name.isEmpty() || !info.exists()) return NO_SUCH_DEVICE;
    if (info.isDir() || info.isFile()) return NOT_A_SERIAL_PORT;
    return std::nullopt;
}

// The cause in the operator's words, and for access the way out. Qt's own text is English,
// and the operator reads Russian: it is not shown.
std::string failureText(const char* cause, const char* hint = nullptr)
{
    return hint ? std::string(cause) + "; " + hint : std::string(cause);
}

// Qt gives one error for a device the user may not open and for one that another opener holds
// (the kernel's busy answer, another Qt program's lock file); whether the user could read and
// write the device tells them apart. A device that takes no terminal settings is no serial port.
std::string whyNotOpened(const QSerialPort& port, const QString& location)
{
    switch (port.error()) {
    case QSerialPort::DeviceNotFoundError: return NO_SUCH_DEVICE;
    case QSerialPort::PermissionError:
        if (::access(QFile::encodeName(location).constData(), R_OK | W_OK) != 0)
            return failureText(ACCESS_DENIED, DIALOUT_HINT);
        return DEVICE_IN_USE;
    case QSerialPort::OpenError: return DEVICE_IN_USE;
    case QSerialPort::UnsupportedOperationError: return NOT_A_SERIAL_PORT;
    case QSerialPort::ResourceError: return "устройство не отвечает (ошибка ввода-вывода)";
    case QSerialPort::NoError:
    case QSerialPort::WriteError:
    case QSerialPort::ReadError:
    case QSerialPort::UnknownError:
    case QSerialPort::TimeoutError:
    case QSerialPort::NotOpenError: break;
    }
    return UNKNOWN_REASON;
}

// The system's own words for an error number, as the C library gives them in the program's locale.
std::string systemText(int error) { return std::strerror(error); }

// What the kernel answers on a terminal whose device has gone: a pulled USB adapter is hung up, as
// is a pseudo-terminal whose other side has closed, and every call on it then fails with one of these.
bool isDeviceGone(int error) { return error == EIO || error == ENXIO || error == ENODEV; }

// Why a read or write on the open port failed. Qt's own error can be left over from an earlier
// call (a pty refuses the modem lines), so the terminal itself is asked: one whose settings can
// no longer be read has gone, and the kernel's error number says why. Otherwise Qt's words stand.
LineResult lineFailure(QSerialPort& port, std::size_t count)
{
    termios settings{};
    if (::tcgetattr(static_cast<int>(port.handle()), &settings) != 0) {
        const int error = errno;
        return LineResult::failure(systemText(error), isDeviceGone(error), count);
    }
    return LineResult::failure(port.errorString().toStdString(), false, count);
}

// Qt SerialPort's lock file keeps out other Qt programs; an exclusive flock on the open
// device keeps out every other program that asks, root included.
bool lockDevice(QSerialPort& port) { return ::flock(static_cast<int>(port.handle()), LOCK_EX | LOCK_NB) == 0; }

// The terminal's exclusive mode: while the program holds the line, every later open of the
// device fails, also by programs that take no lock (the kernel lets only root through). A
// failure here leaves the lock alone to guard the line.
void makeExclusive(QSerialPort& port) { ::ioctl(static_cast<int>(port.handle()), TIOCEXCL); }

// The mode belongs to the terminal, not to the descriptor: where something else keeps the
// device open (the far side of a pty, a driver holding a USB adapter), it would outlive the
// program's close and refuse the program's own next open.
void releaseExclusive(QSerialPort& port)
{
    if (port.isOpen()) ::ioctl(static_cast<int>(port.handle()), TIOCNXCL);
}

void configureLine(QSerialPort& port)
{
    port.setBaudRate(QSerialPort::Baud19200);
    port.setDataBits(QSerialPort::Data8);
    port.setParity(QSerialPort::NoParity);
    port.setStopBits(QSerialPort::OneStop);
    port.setFlowControl(QSerialPort::NoFlowControl);
    // A pseudo-terminal has no modem lines; these two fail there, which changes nothing.
    port.setDataTerminalReady(true);
    port.setRequestToSend(false);
}

void clearLine(QSerialPort& port)
{
    port.clearError();
    port.clear(QSerialPort::AllDirections);
    port.flush();
}

// Qt SerialPort's waits work only on a thread Qt knows, which takes an application object. The
// window program makes its own before any port opens; a program without windows (taxiprog-cli)
// has none, so the first line to open makes one, which the lines share and the last of them
// ends. No event loop runs and no window is made. The application must be made on the thread
// that runs the program: lines opened on threads of their own (a fleet's meters) take the one
// serialLinesForThreads made there, and never make one themselves.
int applicationArgc = 1;
char applicationName[] = "taxiprog";
char* applicationArgv[] = {applicationName, nullptr};

std::shared_ptr<QCoreApplication> linesApplication()
{
    static std::mutex making;
    static std::weak_ptr<QCoreApplication> made;
    const std::lock_guard lock(making);
    if (std::shared_ptr<QCoreApplication> shared = made.lock()) return shared;
    if (QCoreApplication::instance()) return nullptr;  // the program's own
    std::shared_ptr<QCoreApplication> application(new QCoreApplication(applicationArgc, applicationArgv));
    made = application;
    return application;
}

class ApplicationWhenNone {
public:
    void ensure()
    {
        if (!application_) application_ = linesApplication();
    }

private:
    std::shared_ptr<QCoreApplication> application_;
};

// A port's notifiers take the event dispatcher of the thread that opens it. A thread Qt did not
// start has none until an event loop is made on it; without one each port opened there complains
// on standard error. No event loop runs: the waits read the line themselves.
void giveThreadADispatcher()
{
    if (QThread::currentThread()->eventDispatcher()) return;
    const QEventLoop loop;  // made, never run: the thread has its dispatcher from now on
}

struct QtLine {
    ApplicationWhenNone application;  // first, so that it outlives the port
    std::unique_ptr<QSerialPort> port;
    std::string failure;  // why the last open failed

    bool open(const std::string& device)
    {
        close();
        failure.clear();
        application.ensure();
        giveThreadADispatcher();
        const QString name = QString::fromStdString(device);
        const QFileInfo info = deviceFile(name);
        if (const std::optional<std::string> noDevice = whyNoDevice(name, info)) {
            failure = *noDevice;
            return false;
        }
        // Links are resolved, so that every name of one device locks the same device.
        const QString location = info.canonicalFilePath();
        auto opened = std::make_unique<QSerialPort>();
        opened->setPortName(location);
        if (!opened->open(QIODevice::ReadWrite)) {
            failure = whyNotOpened(*opened, location);
            return false;
        }
        if (!lockDevice(*opened)) {
            failure = DEVICE_IN_USE;
            return false;
        }
        makeExclusive(*opened);
        configureLine(*opened);
        clearLine(*opened);
        port = std::move(opened);
        return true;
    }

    std::string openFailure() const { return failure; }

    void close()
    {
        if (port) releaseExclusive(*port);
        if (port) port->close();
        port.reset();
    }

    void clear()
    {
        if (port) clearLine(*port);
    }

    // Every byte handed to the line, or a failure with the count that went out.
    LineResult write(const std::uint8_t* bytes, std::size_t n)
    {
        if (!port) return LineResult::failure(NO_PORT_OPEN, false);
        const qint64 queued = port->write(reinterpret_cast<const char*>(bytes), static_cast<qint64>(n));
        while (port->bytesToWrite() > 0 && port->waitForBytesWritten(WRITE_WAIT_LIMIT_MS)) {}
        const qint64 left = queued < 0 ? static_cast<qint64>(n) : port->bytesToWrite();
        if (queued == static_cast<qint64>(n) && left == 0) return LineResult::moved(n);
        const std::size_t sent = n - static_cast<std::size_t>(std::min<qint64>(left, static_cast<qint64>(n)));
        LineResult failed = lineFailure(*port, sent);
        port->clear(QSerialPort::Output);  // what did not go out must not precede the next frame
        port->clearError();
        return failed;
    }

    // Nothing waiting is no failure, and neither is an error that leaves the device there: Qt's
    // read errors include one left over from an earlier call. A device gone is told at once.
    LineResult read(std::uint8_t* buffer, std::size_t max)
    {
        if (!port) return LineResult::failure(NO_PORT_OPEN, false);
        if (max == 0) return {};
        if (port->bytesAvailable() == 0) port->waitForReadyRead(1);
        const qint64 got = port->read(reinterpret_cast<char*>(buffer), static_cast<qint64>(max));
        if (got > 0) return LineResult::moved(static_cast<std::size_t>(got));
        const QSerialPort::SerialPortError error = port->error();
        if (error == QSerialPort::NoError || error == QSerialPort::TimeoutError) return {};
        LineResult failed = lineFailure(*port, 0);
        port->clearError();
        return failed.deviceGone ? failed : LineResult{};
    }
};

}  // namespace

SerialBackend qtSerialBackend()
{
    SerialBackend backend = backendOverLine(std::make_shared<QtLine>());
    backend.pause = [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); };
    backend.listPorts = [] { return linuxSerialPorts(); };
    return backend;
}

SerialBackend defaultSerialBackend() { return qtSerialBackend(); }

std::shared_ptr<void> serialLinesForThreads() { return linesApplication(); }

}  // namespace taxi
