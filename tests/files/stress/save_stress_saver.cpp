// One saver of the save stress test: saves a settings file over and over, each save a
// block in which every value comes from one number (saver × 10 000 000 + save count), so
// a file that mixed two saves shows. With --once it saves a single time and ends.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <thread>

#include "data/device_data.h"
#include "files/settings_file.h"

namespace {

// The block this saver writes.
taxi::DeviceData deviceData{};

constexpr std::int32_t SAVES_PER_SAVER = 10'000'000;

void fillBlockFrom(std::int32_t value)
{
    taxi::resetDeviceData(deviceData);
    for (int line = 0; line < taxi::HEADER_LINE_COUNT; ++line) {
        const std::string text = "v" + std::to_string(value) + " line" + std::to_string(line + 1);
        taxi::storeHeaderLine(deviceData, line, text.data(), text.size());
    }
    int k = 0;
    for (taxi::TariffRecord& tariff : deviceData.tariffs)
        for (std::int32_t* amount : {&tariff.MOV, &tariff.STOP, &tariff.SET, &tariff.ABON}) *amount = value + k++;
    deviceData.switchOnTimes[0] = value;
    deviceData.switchOnTimes[1] = value + 1;
    deviceData.pulsesPerKm = value;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FILE SAVER [--once]\n", argv[0]);
        return 2;
    }
    const std::string file = argv[1];
    const std::int32_t saver = std::atoi(argv[2]);
    const bool once = argc > 3 && std::strcmp(argv[3], "--once") == 0;
    std::minstd_rand random(static_cast<unsigned>(saver) * 7919u + static_cast<unsigned>(std::time(nullptr)));
    for (std::int32_t count = 1; count < SAVES_PER_SAVER; ++count) {
        fillBlockFrom(saver * SAVES_PER_SAVER + count);
        if (!taxi::saveSettings(deviceData, file)) {
            std::fprintf(stderr, "saver %d: save %d failed\n", saver, count);
            return 1;
        }
        if (once) return 0;
        // A short rest now and then lets the other saver take its turn at the lock.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 500));
    }
    return 0;
}
