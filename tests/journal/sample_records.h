// Records as the programs would write them, for the journal's tests: a read, a write with the
// meter's block before it, and the rest of the commands.
#pragma once

#include <cstdint>
#include <string>

#include "data/code_pages.h"
#include "data/device_data.h"
#include "journal/journal.h"

namespace taxi::test {

// 2025-01-03 14:05:12.345 UTC.
inline constexpr std::int64_t SAMPLE_START_MS = 1735913112345;

// headerLine in UTF-8.
inline DeviceData meterBlock(const std::string& headerLine = "TAXI LADA", std::int32_t firstMove = 1500)
{
    DeviceData block{};
    resetDeviceData(block);
    const std::string oem = utf8ToOem(headerLine);
    storeHeaderLine(block, 0, oem.data(), oem.size());
    for (int n = 0; n < TARIFF_COUNT; ++n) block.tariffs[n] = {firstMove + n, 30000, 4000, 0};
    block.switchOnTimes[0] = 2200;
    block.switchOnTimes[1] = 600;
    block.pulsesPerKm = 6000;
    return block;
}

inline RecordStart sampleStart(RecordCommand command, std::int64_t atMs = SAMPLE_START_MS, int port = 1)
{
    RecordStart start;
    start.startedAtMs = atMs;
    start.program = "taxiprog-cli";
    start.programVersion = "2.0";
    start.osUser = "оператор";
    start.host = "мастерская-1";
    start.portNumber = port;
    start.device = "/dev/ttyUSB0";
    start.command = command;
    return start;
}

inline RecordEnd sampleEnd(std::int64_t atMs = SAMPLE_START_MS + 7700, RecordEnding ending = RecordEnding::DONE)
{
    RecordEnd end;
    end.endedAtMs = atMs;
    end.ending = ending;
    end.message = ending == RecordEnding::DONE ? "Записано в таксометр" : "Нет ответа от таксометра";
    end.exitCode = ending == RecordEnding::DONE ? 0 : 4;
    return end;
}

// A write of a file that moves tariff 1's amount per km and the pulse count, over the meter's
// block read before it, with its read-back.
struct SampleWrite {
    RecordStart start;
    RecordEnd end;
};

inline SampleWrite sampleWrite(const std::string& meter = "TAXI LADA", std::int64_t atMs = SAMPLE_START_MS)
{
    DeviceData before = meterBlock(meter);
    DeviceData sent = before;
    sent.tariffs[0].MOV = 1700;
    sent.pulsesPerKm = 6100;
    SampleWrite write{sampleStart(RecordCommand::WRITE, atMs), sampleEnd(atMs + 7700)};
    write.start.settingsPath = "/home/оператор/парк.dRk";
    write.start.settingsSha256 = std::string(64, 'a');
    write.start.blockSent = journalBlock(sent);
    write.start.blockBefore = journalBlock(before);
    write.end.linesWritten = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
    write.end.blockRead = journalBlock(sent);
    return write;
}

inline SampleWrite sampleRead(const std::string& meter = "TAXI LADA", std::int64_t atMs = SAMPLE_START_MS)
{
    SampleWrite read{sampleStart(RecordCommand::READ, atMs), sampleEnd(atMs + 770)};
    read.end.message = "Считано из таксометра";
    read.end.blockRead = journalBlock(meterBlock(meter));
    return read;
}

}  // namespace taxi::test
