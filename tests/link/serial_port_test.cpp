// The port operations over the backend seam, and which device stands for a port number.
#include "data/device_data.h"
#include "link/serial_port.h"

#include <gtest/gtest.h>

#include "link/port_names.h"
#include "link/request_frame.h"
#include "tests/support/memory_line.h"
#include "tests/support/named_ports.h"

namespace taxi {
namespace {

using test::MemoryLine;

class PortTest : public ::testing::Test {
protected:
    MemoryLine line;
    test::InstalledLine installed{line};
};

TEST_F(PortTest, OnlyPortsOneToFourReachADevice)
{
    for (int n : {0, 5, 6, 7, 8, -1}) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(openPort(1));
        line.forgetHistory();
        EXPECT_FALSE(openPort(n));
        EXPECT_EQ(line.events, std::vector<std::string>{"close"}) << "the open port is closed, no device tried";
        EXPECT_FALSE(portHandle);
    }
    for (int n = 1; n <= 4; ++n) {
        EXPECT_TRUE(openPort(n));
        EXPECT_EQ(portHandle, line.devices[static_cast<std::size_t>(n) - 1]);
    }
}

TEST_F(PortTest, OpeningClosesTheOpenPortFirst)
{
    ASSERT_TRUE(openPort(2));
    ASSERT_TRUE(openPort(3));
    EXPECT_EQ(line.events, (std::vector<std::string>{"open " + line.devices[1], "close", "open " + line.devices[2]}));
    closePort();
    closePort();
    EXPECT_EQ(line.events.back(), "close");
    EXPECT_EQ(line.events.size(), 4u) << "a second close with nothing open does nothing";
}

TEST_F(PortTest, BusyOrMissingDeviceDoesNotOpen)
{
    line.busyDevices = {line.devices[1]};
    line.devices.resize(2);
    ASSERT_TRUE(openPort(1));
    EXPECT_FALSE(openPort(2)) << "held by another program";
    EXPECT_FALSE(portHandle);
    EXPECT_FALSE(openPort(3)) << "only two devices listed";
    EXPECT_FALSE(portHandle);
}

TEST_F(PortTest, ReadAndWriteNeedAnOpenPort)
{
    line.queue({1, 2, 3});
    std::uint8_t buffer[8] = {};
    const std::uint8_t bytes[] = {9};
    const LineResult unwritten = writePort(bytes, 1);
    EXPECT_TRUE(unwritten.failed) << "no port open: the frame did not go out";
    EXPECT_EQ(unwritten.count, 0u);
    EXPECT_FALSE(unwritten.deviceGone);
    EXPECT_TRUE(readPort(buffer, sizeof buffer).failed);
    EXPECT_TRUE(line.writes.empty());

    ASSERT_TRUE(openPort(1));
    EXPECT_EQ(readPort(buffer, 0).count, 0u);
    EXPECT_EQ(readPort(buffer, 2).count, 2u);
    const LineResult rest = readPort(buffer, sizeof buffer);
    EXPECT_EQ(rest.count, 1u);
    EXPECT_FALSE(rest.failed);
    EXPECT_EQ(buffer[0], 3);
    EXPECT_FALSE(readPort(buffer, sizeof buffer).failed) << "nothing waiting is no failure";
    EXPECT_EQ(writePort(bytes, 1).count, 1u);
}

TEST(PortWithoutBackend, EveryOperationFailsSafely)
{
    setSerialBackend({});
    EXPECT_FALSE(openPort(1));
    EXPECT_FALSE(portDeviceName(1)) << "no backend lists a device";
    clearPort();
    std::uint8_t buffer[4];
    EXPECT_TRUE(writePort(buffer, 4).failed);
    EXPECT_EQ(readPort(buffer, 4).count, 0u);
    EXPECT_TRUE(sendRequest(CommandCode::READ_SETTINGS, 8, nullptr, AccessPassword{}).failed);
    Reply reply;
    EXPECT_EQ(collectReply(reply), 0);
    closePort();
}

TEST_F(PortTest, SystemListGivesUsbAdaptersFirstEachGroupByName)
{
    line.devices = {"/dev/ttyS10", "/dev/ttyUSB1", "/dev/ttyS2", "/dev/ttyACM0", "/dev/ttyUSB0", "/dev/ttyS1"};
    line.usbDevices = {"/dev/ttyUSB1", "/dev/ttyACM0", "/dev/ttyUSB0"};
    EXPECT_EQ(portDeviceName(1), "/dev/ttyACM0");
    EXPECT_EQ(portDeviceName(2), "/dev/ttyUSB0");
    EXPECT_EQ(portDeviceName(3), "/dev/ttyUSB1");
    EXPECT_EQ(portDeviceName(4), "/dev/ttyS1");
    EXPECT_FALSE(portDeviceName(5)) << "the limit of four stays";

    line.devices = {"/dev/ttyS10", "/dev/ttyS2"};
    EXPECT_EQ(portDeviceName(1), "/dev/ttyS2") << "numbers inside names compare as numbers";
    EXPECT_FALSE(portDeviceName(3));
}

TEST_F(PortTest, NamedDeviceStandsForThePort)
{
    const test::NamedPorts named({{1, "/tmp/meter-link"}, {3, ""}, {4, "/dev/ttyUSB0"}, {5, "/tmp/fifth"}});
    line.unlistedDevices = {"/tmp/meter-link"};
    EXPECT_EQ(portDeviceName(1), "/tmp/meter-link");
    EXPECT_EQ(portDeviceName(2), line.devices[1]) << "no name: the system's device";
    EXPECT_EQ(portDeviceName(3), line.devices[2]) << "an empty name counts as none";
    EXPECT_EQ(portDeviceName(4), "/dev/ttyUSB0");
    EXPECT_FALSE(portDeviceName(5)) << "the limit of four stays";
    EXPECT_TRUE(openPort(1));
    EXPECT_EQ(portHandle, "/tmp/meter-link");
}

// The names are asked for at every open, so an edit of the working file counts from the next open.
TEST_F(PortTest, NamesAreAskedForAgainAtEveryOpen)
{
    line.unlistedDevices = {"/tmp/a", "/tmp/b"};
    PortNames names{{1, "/tmp/a"}};
    setPortNames([&names] { return names; });
    ASSERT_TRUE(openPort(1));
    EXPECT_EQ(portHandle, "/tmp/a");
    names[1] = "/tmp/b";
    ASSERT_TRUE(openPort(1));
    EXPECT_EQ(portHandle, "/tmp/b");
    setPortNames({});
    EXPECT_EQ(portDeviceName(1), line.devices[0]) << "no names handed in: the system's device";
}

}  // namespace
}  // namespace taxi
