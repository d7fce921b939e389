#include "cli/port_status.h"

#include "link/serial_port.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace taxi::cli {

PortStatus probePort(int n)
{
    PortStatus status;
    status.number = n;
    status.device = portDeviceName(n);
    status.opens = openPort(n);
    closePort();
    if (!status.opens) status.reason = whyNotOpened(status.device);
    return status;
}

std::string whyNotOpened(const std::optional<std::string>& device)
{
    if (!device) return "за этим номером нет устройства";
#ifdef _WIN32
    return "нет такого порта, или он занят другой программой";
#else
    const std::string path = device->starts_with('/') || device->starts_with('.') ? *device : "/dev/" + *device;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return "нет такого устройства";
    if (!S_ISCHR(info.st_mode)) return "это не последовательный порт";
    if (::access(path.c_str(), R_OK | W_OK) != 0)
        return "нет доступа (нужна группа dialout: sudo usermod -aG dialout $USER, затем войти снова)";
    return "занят другой программой";
#endif
}

}  // namespace taxi::cli
