// One run of taxiprog-cli against taxiprog-sim on a pty, each in a folder of its own whose
// working file names the simulator as COM1, and many of them at once: a table of cases
// takes as long as its slowest, at the real 55 ms ticks. "{pty}" in a case's arguments, in the
// working file its preparation writes, or in the pieces it looks for, stands for the simulator's pty.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "cli_process.h"
#include "tests/support/sim_meter.h"
#include "tests/support/working_folder.h"

namespace taxi::test {

inline const std::map<std::string, std::string> EMPTY_PASSWORD{{"TAXIPROG_PASSWORD", ""}};

struct MeterCase {
    const char* name = "";
    std::vector<std::string> sim = {};  // the simulator's options; {"none"} for no simulator
    std::vector<std::string> args = {};
    std::map<std::string, std::string> env = EMPTY_PASSWORD;
    int exitCode = 0;
    std::vector<std::string> errHas = {};  // pieces standard error must hold
    std::vector<std::string> outHas = {};  // pieces standard output must hold
    int frames = -1;                       // requests the meter must have got; -1: not checked
    std::function<void(const TemporaryFolder&)> prepare = {};
    std::function<void(const TemporaryFolder&, const CliResult&, const testing::SimMeter*)> check = {};
};

class MeterRun {
public:
    explicit MeterRun(const MeterCase& c) : case_(c)
    {
        if (c.sim != std::vector<std::string>{"none"}) {
            sim_ = std::make_unique<testing::SimMeter>(folder_.path().string(), c.sim);
            if (sim_->started()) folder_.write("dRk.cfG", "[PORTS]\r\nCOM1=" + sim_->device() + "\r\n");
        }
        if (c.prepare) c.prepare(folder_);
        // "{pty}" in the arguments or the working file stands for the simulator's pty.
        const std::string pty = sim_ ? sim_->device() : "";
        pty_ = pty;
        std::string working = folder_.read("dRk.cfG");
        if (replacePty(working, pty)) folder_.write("dRk.cfG", working);
        std::vector<std::string> args = c.args;
        for (std::string& arg : args) replacePty(arg, pty);
        cli_ = std::make_unique<CliProcess>(folder_.path(), args, c.env);
    }

    void finish()
    {
        SCOPED_TRACE(case_.name);
        if (sim_) {
            ASSERT_TRUE(sim_->started()) << sim_->failure();
        }
        const CliResult result = cli_->wait();
        EXPECT_EQ(result.exitCode, case_.exitCode) << result.err;
        for (std::string piece : case_.errHas) {
            replacePty(piece, pty_);
            EXPECT_NE(result.err.find(piece), std::string::npos) << piece << "\nnot in:\n" << result.err;
        }
        for (std::string piece : case_.outHas) {
            replacePty(piece, pty_);
            EXPECT_NE(result.out.find(piece), std::string::npos) << piece << "\nnot in:\n" << result.out;
        }
        if (case_.frames >= 0 && sim_) {
            const std::size_t expected = static_cast<std::size_t>(case_.frames);
            // The last frame of a run that ends right after sending it may still be on its way.
            const auto frames = expected > 0 ? sim_->framesOnceThere(expected, 1000) : settledFrames();
            EXPECT_EQ(frames.size(), expected);
        }
        if (case_.check) case_.check(folder_, result, sim_.get());
    }

    CliProcess& cli() { return *cli_; }
    testing::SimMeter& sim() { return *sim_; }
    const TemporaryFolder& folder() const { return folder_; }

private:
    static bool replacePty(std::string& text, const std::string& pty)
    {
        bool replaced = false;
        for (std::size_t at = text.find("{pty}"); at != std::string::npos; at = text.find("{pty}", at + pty.size())) {
            text.replace(at, 5, pty);
            replaced = true;
        }
        return replaced;
    }

    std::vector<testing::LoggedFrame> settledFrames() const
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return sim_->frames();
    }

    MeterCase case_;
    std::string pty_;
    TemporaryFolder folder_;
    std::unique_ptr<testing::SimMeter> sim_;
    std::unique_ptr<CliProcess> cli_;
};

// Starts every case at once, then checks each in turn.
inline void runAll(const std::vector<MeterCase>& cases)
{
    std::vector<std::unique_ptr<MeterRun>> runs;
    for (const MeterCase& c : cases) runs.push_back(std::make_unique<MeterRun>(c));
    for (auto& run : runs) run->finish();
}

}  // namespace taxi::test
