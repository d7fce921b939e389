#include "link/port_probe.h"

#include <gtest/gtest.h>

#include <set>

#include "tests/support/memory_line.h"

namespace taxi {
namespace {

// Ports 1..4 are the line's four devices; a port listed in `missing` does not open.
class PortProbeTest : public ::testing::Test {
protected:
    PortProbe probeWith(const std::set<int>& missing, int earlierChoice)
    {
        for (int n : missing) line.busyDevices.insert(line.devices[static_cast<std::size_t>(n) - 1]);
        portNumber = earlierChoice;
        return probePorts(serial, portNumber);
    }

    test::MemoryLine line;
    SerialLine serial = line.serialLine();
    int portNumber = 0;
};

TEST_F(PortProbeTest, ProposesTheEarlierChoiceWhileItOpensElseTheLowestThatOpens)
{
    struct Case {
        std::set<int> missing;
        int earlierChoice;
        int proposed;
    };
    const Case cases[] = {
        {.missing = {2, 4}, .earlierChoice = 3, .proposed = 3},  // COM3 still opens, COM1 too: COM3 stays
        {.missing = {1, 3}, .earlierChoice = 3, .proposed = 2},  // COM3 gone, COM2 and COM4 open: COM2
        {.missing = {1}, .earlierChoice = 0, .proposed = 2},     // nothing chosen before, COM2..COM4 open
        {.missing = {}, .earlierChoice = 4, .proposed = 4},
        {.missing = {1, 2, 3, 4}, .earlierChoice = 2, .proposed = 0},  // nothing opens
    };
    for (const Case& c : cases) {
        line.busyDevices.clear();
        const PortProbe probe = probeWith(c.missing, c.earlierChoice);
        EXPECT_EQ(probe.proposed, c.proposed) << "earlier " << c.earlierChoice;
        // The proposal also replaces the earlier choice: with COM1 and COM3 missing, a portNumber
        // of 3 becomes 2, and when nothing opens it becomes 0.
        EXPECT_EQ(portNumber, c.proposed);
        for (int n = 1; n <= 4; ++n) EXPECT_EQ(probe.enabled[n - 1], c.missing.count(n) == 0) << "COM" << n;
    }
}

TEST_F(PortProbeTest, Com5ToCom8NeverReachADeviceAndNoPortStaysOpen)
{
    const PortProbe probe = probeWith({}, 0);
    for (int n = 5; n <= 8; ++n) EXPECT_FALSE(probe.enabled[n - 1]) << "COM" << n;
    EXPECT_FALSE(line.openDevice);
    // From COM4 down to COM1, each closed at once; COM8..COM5 touch nothing.
    std::vector<std::string> opens;
    for (const std::string& event : line.events)
        if (event.rfind("open", 0) == 0) opens.push_back(event);
    EXPECT_EQ(opens, (std::vector<std::string>{"open " + line.devices[3], "open " + line.devices[2],
                                               "open " + line.devices[1], "open " + line.devices[0]}));
    EXPECT_EQ(line.events.back(), "close");
}

TEST_F(PortProbeTest, AHeldPortIsDisabled)
{
    // The held port is also the earlier choice, so the proposal falls back to the lowest port that
    // opens.
    const PortProbe probe = probeWith({2}, 2);
    EXPECT_FALSE(probe.enabled[1]);
    EXPECT_EQ(probe.proposed, 1);
}

TEST_F(PortProbeTest, OkLeavesTheCheckedPortOrNone)
{
    portNumber = 3;
    EXPECT_EQ(confirmPortChoice(portNumber, 2), 2);
    EXPECT_EQ(portNumber, 2);
    // Zero stands for no port and is stored like any other choice, replacing the 2.
    EXPECT_EQ(confirmPortChoice(portNumber, 0), 0);
    EXPECT_EQ(portNumber, 0);
}

}  // namespace
}  // namespace taxi
