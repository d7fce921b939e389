// The serial line over Qt SerialPort, outside Windows (Windows has the Win32 line). The meter's
// line must not be shared: Qt's lock file, an flock and the terminal's exclusive mode keep every
// other opener out. No event loop runs during an exchange step, so bytes are pulled in by the
// wait calls themselves.
#include "link/qt_serial_backend.h"

#include <QFileInfo>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QThread>

#include <memory>
#include <optional>

#include <sys/file.h>
#include <sys/ioctl.h>

#include "link/line_backend.h"

namespace taxi {

namespace {

// A frame of 32 bytes needs about 17 ms at 19200 baud; a line that takes far longer has gone.
constexpr int WRITE_WAIT_LIMIT_MS = 1000;

// The device behind a name, or nothing when the name is no device: a plain file or a folder
// must never count as a port. A bare name is a device under /dev, as Qt SerialPort takes it.
// Links are resolved, so that every name of one device locks the same device.
std::optional<QString> deviceBehind(const QString& name) {
    if (name.isEmpty()) return std::nullopt;
    const QFileInfo info(name.startsWith('/') || name.startsWith('.') ? name : "/dev/" + name);
    if (!info.exists() || info.isDir() || info.isFile()) return std::nullopt;
    return info.canonicalFilePath();
}

// Qt SerialPort's lock file keeps out other Qt programs; an exclusive flock on the open
// device keeps out every other program that asks, root included.
bool lockDevice(QSerialPort& port) {
    return ::flock(static_cast<int>(port.handle()), LOCK_EX | LOCK_NB) == 0;
}

// The terminal's exclusive mode: while the program holds the line, every later open of the
// device fails, also by programs that take no lock (the kernel lets only root through). A
// failure here leaves the lock alone to guard the line.
void makeExclusive(QSerialPort& port) {
    ::ioctl(static_cast<int>(port.handle()), TIOCEXCL);
}

// The mode belongs to the terminal, not to the descriptor: where something else keeps the
// device open (the far side of a pty, a driver holding a USB adapter), it would outlive the
// program's close and refuse the program's own next open.
void releaseExclusive(QSerialPort& port) {
    if (port.isOpen()) ::ioctl(static_cast<int>(port.handle()), TIOCNXCL);
}

void configureLine(QSerialPort& port) {
    port.setBaudRate(QSerialPort::Baud19200);
    port.setDataBits(QSerialPort::Data8);
    port.setParity(QSerialPort::NoParity);
    port.setStopBits(QSerialPort::OneStop);
    port.setFlowControl(QSerialPort::NoFlowControl);
    // A pseudo-terminal has no modem lines; these two fail there, which changes nothing.
    port.setDataTerminalReady(true);
    port.setRequestToSend(false);
}

void clearLine(QSerialPort& port) {
    port.clearError();
    port.clear(QSerialPort::AllDirections);
    port.flush();
}

struct QtLine {
    std::unique_ptr<QSerialPort> port;

    bool open(const std::string& device) {
        close();
        const std::optional<QString> location = deviceBehind(QString::fromStdString(device));
        if (!location) return false;
        auto opened = std::make_unique<QSerialPort>();
        opened->setPortName(*location);
        if (!opened->open(QIODevice::ReadWrite)) return false;
        if (!lockDevice(*opened)) return false;
        makeExclusive(*opened);
        configureLine(*opened);
        clearLine(*opened);
        port = std::move(opened);
        return true;
    }

    void close() {
        if (port) releaseExclusive(*port);
        if (port) port->close();
        port.reset();
    }

    void clear() {
        if (port) clearLine(*port);
    }

    void write(const std::uint8_t* bytes, std::size_t n) {
        if (!port) return;
        port->write(reinterpret_cast<const char*>(bytes), static_cast<qint64>(n));
        while (port->bytesToWrite() > 0 && port->waitForBytesWritten(WRITE_WAIT_LIMIT_MS)) {
        }
    }

    std::size_t read(std::uint8_t* buffer, std::size_t max) {
        if (!port || max == 0) return 0;
        if (port->bytesAvailable() == 0) port->waitForReadyRead(1);
        const qint64 got = port->read(reinterpret_cast<char*>(buffer), static_cast<qint64>(max));
        return got > 0 ? static_cast<std::size_t>(got) : 0;  // a failed read counts as none
    }
};

std::vector<std::string> systemSerialDevices() {
    std::vector<std::string> devices;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        devices.push_back(info.systemLocation().toStdString());
    return devices;
}

}  // namespace

SerialBackend qtSerialBackend() {
    SerialBackend backend = backendOverLine(std::make_shared<QtLine>());
    backend.pause = [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); };
    backend.listDevices = systemSerialDevices;
    return backend;
}

}  // namespace taxi
