// The working file's [PORTS] section, as the programs' entries hand it to the link.
#include "files/ports_section.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/working_folder.h"

namespace taxi {
namespace {

using Names = std::map<int, std::string>;

TEST(PortsSection, NamesByNumberAsEveryKeyIsRead)
{
    test::TemporaryFolder folder;
    folder.write("dRk.cfG", "[COMMON]\r\nmask1=!Taxi\r\n[ports]\r\ncom1 = /tmp/meter-link \r\nCOM2=COM7\r\nCOM3=\r\n"
                            "COM5=/dev/ttyS5\r\n");
    EXPECT_EQ(readPortsSection(folder.file("dRk.cfG"), 4), (Names{{1, "/tmp/meter-link"}, {2, "COM7"}}))
        << "names without regard to case, values trimmed, an empty one names none, none past the last port";
    // The same file gives COM5 once the last port is 5; at() throws when the entry is missing,
    // which fails the test.
    EXPECT_EQ(readPortsSection(folder.file("dRk.cfG"), 5).at(5), "/dev/ttyS5");
}

TEST(PortsSection, AFileThatDoesNotReadNamesNone)
{
    test::TemporaryFolder folder;
    // Must run before the folder is made, while nothing bears the name yet.
    EXPECT_TRUE(readPortsSection(folder.file("dRk.cfG"), 4).empty()) << "missing";
    std::filesystem::create_directory(folder.path() / "dRk.cfG");
    EXPECT_TRUE(readPortsSection(folder.file("dRk.cfG"), 4).empty()) << "a folder";
    // The length 6 keeps the NUL bytes: a UTF-16 byte-order mark, then [P in two-byte characters,
    // with no closing bracket for a header.
    folder.write("utf16.cfG", std::string("\xFF\xFE[\0P\0", 6));
    EXPECT_TRUE(readPortsSection(folder.file("utf16.cfG"), 4).empty()) << "no settings file";
}

}  // namespace
}  // namespace taxi
