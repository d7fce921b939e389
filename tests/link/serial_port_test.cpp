// The port operations on a line over its backend, and which device stands for a port number.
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

// Fixture giving a test its own in-memory line with a SerialLine over it. The tests call the port
// functions on serial, then read line.events, line.writes and serial.portHandle to see what
// reached the backend.
class PortTest : public ::testing::Test {
protected:
    MemoryLine line;
    // Built from line, so line has to stay declared above it: members are initialised in the order
    // of declaration.
    SerialLine serial = line.serialLine();
};

TEST_F(PortTest, OnlyPortsOneToFourReachADevice)
{
    // Numbers on both sides of the range. Port 1 is opened anew for each one, so the refused open
    // has something to close.
    for (int n : {0, 5, 6, 7, 8, -1}) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(openPort(serial, 1));
        // Drops the events of opening port 1, so that what remains comes from the refused open
        // alone.
        line.forgetHistory();
        EXPECT_FALSE(openPort(serial, n));
        EXPECT_EQ(line.events, std::vector<std::string>{"close"}) << "the open port is closed, no device tried";
        EXPECT_FALSE(serial.portHandle);
    }
    // Ports count from 1 and the device list from 0: port 1 is devices[0], port 4 is devices[3].
    // On this line the handle compares equal to the device's name.
    for (int n = 1; n <= 4; ++n) {
        EXPECT_TRUE(openPort(serial, n));
        EXPECT_EQ(serial.portHandle, line.devices[static_cast<std::size_t>(n) - 1]);
    }
}

TEST_F(PortTest, OpeningClosesTheOpenPortFirst)
{
    ASSERT_TRUE(openPort(serial, 2));
    ASSERT_TRUE(openPort(serial, 3));
    // The close stands between the two opens, so two devices are not held at once. The first
    // closePort below adds the fourth event, the second adds none.
    EXPECT_EQ(line.events, (std::vector<std::string>{"open " + line.devices[1], "close", "open " + line.devices[2]}));
    closePort(serial);
    closePort(serial);
    EXPECT_EQ(line.events.back(), "close");
    EXPECT_EQ(line.events.size(), 4u) << "a second close with nothing open does nothing";
}

TEST_F(PortTest, BusyOrMissingDeviceDoesNotOpen)
{
    // The busy name is taken before the list is cut to two, and it stays at index 1. Port 2 is
    // therefore listed but held, while port 3 has no device at all.
    line.busyDevices = {line.devices[1]};
    line.devices.resize(2);
    // With port 1 open first, the empty handle after the failed open shows that a failure does not
    // leave the earlier port in use.
    ASSERT_TRUE(openPort(serial, 1));
    EXPECT_FALSE(openPort(serial, 2)) << "held by another program";
    EXPECT_FALSE(serial.portHandle);
    EXPECT_FALSE(openPort(serial, 3)) << "only two devices listed";
    EXPECT_FALSE(serial.portHandle);
}

TEST_F(PortTest, ReadAndWriteNeedAnOpenPort)
{
    // Queued before the port is open. The read on the closed port must fail without taking these
    // bytes, as the later reads still find all three.
    line.queue({1, 2, 3});
    std::uint8_t buffer[8] = {};
    const std::uint8_t bytes[] = {9};
    // A closed port is reported as failed but not as deviceGone, so a caller can tell it from a
    // device that went away during use.
    const LineResult unwritten = writePort(serial, bytes, 1);
    EXPECT_TRUE(unwritten.failed) << "no port open: the frame did not go out";
    EXPECT_EQ(unwritten.count, 0u);
    EXPECT_FALSE(unwritten.deviceGone);
    EXPECT_TRUE(readPort(serial, buffer, sizeof buffer).failed);
    EXPECT_TRUE(line.writes.empty());

    ASSERT_TRUE(openPort(serial, 1));
    // Asking for no bytes takes none: the next reads return 2 and then 1, which makes up the three
    // queued.
    EXPECT_EQ(readPort(serial, buffer, 0).count, 0u);
    EXPECT_EQ(readPort(serial, buffer, 2).count, 2u);
    const LineResult rest = readPort(serial, buffer, sizeof buffer);
    EXPECT_EQ(rest.count, 1u);
    EXPECT_FALSE(rest.failed);
    // A read fills the buffer from its start, so the third byte has replaced the first one here.
    EXPECT_EQ(buffer[0], 3);
    EXPECT_FALSE(readPort(serial, buffer, sizeof buffer).failed) << "nothing waiting is no failure";
    EXPECT_EQ(writePort(serial, bytes, 1).count, 1u);
}

TEST(PortWithoutBackend, EveryOperationFailsSafely)
{
    // A line with no backend. Each call has to cope with that itself and report failure or nothing
    // received.
    SerialLine serial;
    EXPECT_FALSE(openPort(serial, 1));
    EXPECT_FALSE(portDeviceName(serial, 1)) << "no backend lists a device";
    clearPort(serial);
    std::uint8_t buffer[4];
    EXPECT_TRUE(writePort(serial, buffer, 4).failed);
    EXPECT_EQ(readPort(serial, buffer, 4).count, 0u);
    EXPECT_TRUE(sendRequest(serial, CommandCode::READ_SETTINGS, 8, nullptr, AccessPassword{}).failed);
    Reply reply;
    EXPECT_EQ(collectReply(serial, reply), 0);
    closePort(serial);
}

TEST_F(PortTest, SystemListGivesUsbAdaptersFirstEachGroupByName)
{
    // Listed out of order on purpose. The three USB names come first, sorted as ACM0, USB0, USB1,
    // then ttyS1 takes port 4. ttyS2 and ttyS10 follow in the order but get no port number.
    line.devices = {"/dev/ttyS10", "/dev/ttyUSB1", "/dev/ttyS2", "/dev/ttyACM0", "/dev/ttyUSB0", "/dev/ttyS1"};
    line.usbDevices = {"/dev/ttyUSB1", "/dev/ttyACM0", "/dev/ttyUSB0"};
    EXPECT_EQ(portDeviceName(serial, 1), "/dev/ttyACM0");
    EXPECT_EQ(portDeviceName(serial, 2), "/dev/ttyUSB0");
    EXPECT_EQ(portDeviceName(serial, 3), "/dev/ttyUSB1");
    EXPECT_EQ(portDeviceName(serial, 4), "/dev/ttyS1");
    EXPECT_FALSE(portDeviceName(serial, 5)) << "the limit of four stays";

    // usbDevices still names three adapters that are gone from this list, and they take no port.
    // Compared as plain text, ttyS10 would come before ttyS2, because '1' sorts before '2'.
    line.devices = {"/dev/ttyS10", "/dev/ttyS2"};
    EXPECT_EQ(portDeviceName(serial, 1), "/dev/ttyS2") << "numbers inside names compare as numbers";
    EXPECT_FALSE(portDeviceName(serial, 3));
}

TEST_F(PortTest, NamedDeviceStandsForThePort)
{
    // Port 2 is left out, port 3 has an empty name and port 5 lies past the limit. A name replaces
    // the device of its own port and shifts no other: port 2 still gets the second listed device,
    // not the first.
    serial.portNames = test::namedPorts({{1, "/tmp/meter-link"}, {3, ""}, {4, "/dev/ttyUSB0"}, {5, "/tmp/fifth"}});
    // This name is not in the system's list, yet the open below succeeds: a named device need not
    // be listed.
    line.unlistedDevices = {"/tmp/meter-link"};
    EXPECT_EQ(portDeviceName(serial, 1), "/tmp/meter-link");
    EXPECT_EQ(portDeviceName(serial, 2), line.devices[1]) << "no name: the system's device";
    EXPECT_EQ(portDeviceName(serial, 3), line.devices[2]) << "an empty name counts as none";
    EXPECT_EQ(portDeviceName(serial, 4), "/dev/ttyUSB0");
    EXPECT_FALSE(portDeviceName(serial, 5)) << "the limit of four stays";
    EXPECT_TRUE(openPort(serial, 1));
    EXPECT_EQ(serial.portHandle, "/tmp/meter-link");
}

// The names are asked for at every open, so an edit of the working file counts from the next open.
TEST_F(PortTest, NamesAreAskedForAgainAtEveryOpen)
{
    line.unlistedDevices = {"/tmp/a", "/tmp/b"};
    PortNames names{{1, "/tmp/a"}};
    // Captures the map by reference, so a change to names is seen at the next call. The map is
    // local while serial belongs to the fixture; the function is emptied again at the end of the
    // test.
    serial.portNames = [&names] { return names; };
    ASSERT_TRUE(openPort(serial, 1));
    EXPECT_EQ(serial.portHandle, "/tmp/a");
    // Changing the map does not touch the port that is open. The new name takes effect when
    // openPort asks again.
    names[1] = "/tmp/b";
    ASSERT_TRUE(openPort(serial, 1));
    EXPECT_EQ(serial.portHandle, "/tmp/b");
    serial.portNames = {};
    EXPECT_EQ(portDeviceName(serial, 1), line.devices[0]) << "no names handed in: the system's device";
}

// Lines share nothing: two of them, as two meters on one machine, each with its own devices, names
// and open port. Opening, writing or closing on one leaves the other as it was.
TEST(TwoLines, EachKeepsItsOwnPortNamesAndFrames)
{
    // Both lines open port 1, but b has a name for it and a has none, so the same number leads to
    // different devices.
    MemoryLine first;
    MemoryLine second;
    second.unlistedDevices = {"/tmp/second-meter"};
    SerialLine a = first.serialLine();
    SerialLine b = second.serialLine();
    b.portNames = test::namedPorts({{1, "/tmp/second-meter"}});

    ASSERT_TRUE(openPort(a, 1));
    ASSERT_TRUE(openPort(b, 1));
    EXPECT_EQ(a.portHandle, first.devices[0]);
    EXPECT_EQ(b.portHandle, "/tmp/second-meter");
    const std::uint8_t frame[] = {8};
    EXPECT_FALSE(writePort(a, frame, 1).failed);
    closePort(b);
    // The refused write leaves no trace on second: its writes stay empty and its events end with
    // the close.
    EXPECT_TRUE(writePort(b, frame, 1).failed) << "its own port is closed";
    EXPECT_FALSE(writePort(a, frame, 1).failed) << "the other's stays open";
    EXPECT_EQ(first.writes.size(), 2u);
    EXPECT_TRUE(second.writes.empty());
    EXPECT_EQ(first.events, (std::vector<std::string>{"open " + first.devices[0], "write 1", "write 1"}));
    EXPECT_EQ(second.events, (std::vector<std::string>{"open /tmp/second-meter", "close"}));
}

}  // namespace
}  // namespace taxi
