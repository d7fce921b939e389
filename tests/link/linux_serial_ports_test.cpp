// The serial ports a Linux system lists, from its tty class folder: only the entries that stand for
// a device, and of the UART ports only those with a chip behind them, named as the kernel names
// their device; however many virtual terminals stand beside them.
#include "link/linux_serial_ports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "tests/support/working_folder.h"

namespace taxi {
namespace {

namespace fs = std::filesystem;

void writeFile(const fs::path& file, const std::string& text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

TEST(LinuxSerialPorts, TheEntriesThatStandForADevice)
{
    test::TemporaryFolder folder;
    const fs::path ttyClass = folder.path() / "class" / "tty";
    for (int n = 0; n < 150; ++n) writeFile(ttyClass / ("tty" + std::to_string(n)) / "uevent", "MAJOR=4\n");
    fs::create_directories(ttyClass / "console");
    fs::create_directories(ttyClass / "ttyS0" / "device");
    writeFile(ttyClass / "ttyS0" / "type", "4\n");
    writeFile(ttyClass / "ttyS0" / "uevent", "MAJOR=4\nMINOR=64\nDEVNAME=ttyS0\n");
    fs::create_directories(ttyClass / "ttyS1" / "device");  // no UART behind it
    writeFile(ttyClass / "ttyS1" / "type", "0\n");
    fs::create_directories(folder.path() / "usb" / "1-1:1.0");
    fs::create_directories(ttyClass / "ttyUSB0");
    fs::create_directory_symlink(folder.path() / "usb" / "1-1:1.0", ttyClass / "ttyUSB0" / "device");
    writeFile(ttyClass / "ttyUSB0" / "uevent", "MAJOR=188\nMINOR=0\nDEVNAME=ttyUSB0\n");
    fs::create_directories(ttyClass / "ttyACM3" / "device");  // no uevent: named by its entry
    fs::create_directories(ttyClass / "ttyAMA0" / "device");
    writeFile(ttyClass / "ttyAMA0" / "uevent", "DEVNAME=serial/ttyAMA0\n");
    fs::create_directories(ttyClass / "ttyX9");  // a device that has gone: its link leads nowhere
    fs::create_directory_symlink(folder.path() / "gone", ttyClass / "ttyX9" / "device");
    fs::create_directories(ttyClass / "ttyEvil" / "device");
    writeFile(ttyClass / "ttyEvil" / "uevent", "DEVNAME=../etc/passwd\n");

    std::vector<ListedPort> ports = linuxSerialPorts(ttyClass, "/dev");
    std::sort(ports.begin(), ports.end(), [](const ListedPort& a, const ListedPort& b) { return a.device < b.device; });
    EXPECT_EQ(ports, (std::vector<ListedPort>{{"/dev/serial/ttyAMA0", false},
                                              {"/dev/ttyACM3", true},
                                              {"/dev/ttyEvil", false},
                                              {"/dev/ttyS0", false},
                                              {"/dev/ttyUSB0", true}}));
    EXPECT_TRUE(linuxSerialPorts(folder.path() / "none").empty());
}

}  // namespace
}  // namespace taxi
