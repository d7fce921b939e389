// The frames of taxiprog-cli's read and write, byte for byte and in order, against those
// the window program's own commands send for the same block and password: each against a
// simulator of its own, both logs compared.
#include <QMessageBox>

#include <gtest/gtest.h>

#include <cstring>

#include "ui/process_records.h"
#include "data/code_pages.h"
#include "data/device_data.h"
#include "files/ini_profile.h"
#include "files/settings_file.h"
#include "link/default_serial_backend.h"
#include "link/request_frame.h"
#include "link/serial_port.h"
#include "meter_runs.h"
#include "tests/support/modal_script.h"
#include "tests/support/named_ports.h"
#include "ui/exchange_window.h"
#include "tests/support/window_meter_commands.h"

namespace taxi::test {
namespace {

using testing::ModalScript;

constexpr const char* ACCESS = "Введите пароль доступа";
constexpr const char* PASSWORD = "007";  // value 7, three digits

// A block that travels every kind of byte the layouts carry that a file written by the program
// can hold: code page 866 letters with leading and inner blanks, the largest amount an editor
// takes, a zero, and the largest pulse count.
DeviceData unusualBlock()
{
    DeviceData block{};
    const char* lines[HEADER_LINE_COUNT] = {"  Такси «Ромашка»", "тел. 22-30-00", "", "ИНН 7700000000", "Спасибо!"};
    for (int i = 0; i < HEADER_LINE_COUNT; ++i) {
        std::memset(block.headerLines[i], ' ', HEADER_LINE_LENGTH);
        const std::string oem = utf8ToOem(lines[i]);
        std::memcpy(block.headerLines[i], oem.data(), std::min<std::size_t>(oem.size(), HEADER_LINE_LENGTH));
    }
    for (int t = 0; t < TARIFF_COUNT; ++t) block.tariffs[t] = {2500 + t, 60000 - t, 9'999'999, 5 * t};
    block.switchOnTimes[0] = 730;
    block.switchOnTimes[1] = 2230;
    block.pulsesPerKm = 65535;
    return block;
}

std::string settingsFileOf(const DeviceData& block)
{
    IniProfile profile;
    writeSettingsToProfile(block, profile);
    return serializeIniProfile(profile);
}

// All the bytes the meter received, in order, cut into frames by their length byte.
std::vector<std::vector<std::uint8_t>> framesOf(const std::vector<testing::LoggedFrame>& logged)
{
    std::vector<std::uint8_t> stream;
    for (const auto& piece : logged) stream.insert(stream.end(), piece.bytes.begin(), piece.bytes.end());
    std::vector<std::vector<std::uint8_t>> frames;
    for (std::size_t at = 0; at < stream.size() && stream[at] > 0;) {
        const std::size_t end = std::min(stream.size(), at + stream[at]);
        frames.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(at),
                            stream.begin() + static_cast<std::ptrdiff_t>(end));
        at = end;
    }
    return frames;
}

class SameFramesAsTheWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        window_.folder = std::make_unique<TemporaryFolder>();
        window_.sim = std::make_unique<testing::SimMeter>(window_.folder->path().string(),
                                                          std::vector<std::string>{"--taximeter-password", PASSWORD});
        ASSERT_TRUE(window_.sim->started()) << window_.sim->failure();
        window_.line = SerialLine{defaultSerialBackend(), test::namedPorts({{1, window_.sim->device()}}), std::nullopt};
        portNumber = 1;
        accessPassword = {};
        setExchangeTickPeriodForTest(10);  // the frames do not depend on the tick's length
        link_.window = &owner_;
        link_.line = &window_.line;
    }

    void TearDown() override
    {
        closePort(window_.line);
        setExchangeTickPeriodForTest(0);
    }

    // What the window program sends for the block in park.dRk: opened, then the command run.
    std::vector<std::vector<std::uint8_t>> windowFrames(void (*command)(const MainWindowLink&), bool thenRead)
    {
        openFileConfirmed(window_.folder->file("park.dRk"), deviceData, documentState, {});
        ModalScript script;
        script.type(ACCESS, QString::fromLatin1(PASSWORD));
        if (command == writeCommand) script.message();
        if (thenRead) script.type(ACCESS, QString::fromLatin1(PASSWORD));
        command(link_);
        if (thenRead) readCommand(link_);
        EXPECT_TRUE(script.finished());
        return framesOf(window_.sim->frames());
    }

    struct Side {
        std::unique_ptr<TemporaryFolder> folder;
        std::unique_ptr<testing::SimMeter> sim;
        SerialLine line;
    } window_;
    QWidget owner_;
    MainWindowLink link_;
};

TEST_F(SameFramesAsTheWindow, WriteWithItsReadBack)
{
    const std::string file = settingsFileOf(unusualBlock());
    window_.folder->write("park.dRk", file);
    MeterRun cli({.name = "cli write",
                  .sim = {"--taximeter-password", PASSWORD},
                  .args = {"write", "park.dRk", "--no-backup"},  // the window reads nothing first
                  .env = {{"TAXIPROG_PASSWORD", PASSWORD}},
                  .errHas = {"Проверено: таксометр держит записанное"},
                  .prepare = [file](const TemporaryFolder& f) { f.write("park.dRk", file); }});

    const auto expected = windowFrames(writeCommand, true);
    cli.finish();
    const auto sent = framesOf(cli.sim().frames());
    ASSERT_EQ(expected.size(), 15u);
    EXPECT_EQ(sent, expected);
}

TEST_F(SameFramesAsTheWindow, Read)
{
    window_.folder->write("park.dRk", settingsFileOf(unusualBlock()));
    MeterRun cli({.name = "cli read",
                  .sim = {"--taximeter-password", PASSWORD},
                  .args = {"read", "-o", "out.dRk"},
                  .env = {{"TAXIPROG_PASSWORD", PASSWORD}}});

    const auto expected = windowFrames(readCommand, false);
    cli.finish();
    ASSERT_EQ(expected.size(), 1u);
    EXPECT_EQ(framesOf(cli.sim().frames()), expected);
}

}  // namespace
}  // namespace taxi::test
