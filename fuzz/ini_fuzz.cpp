// Any bytes as a settings file: the reader must neither crash nor hang, and what it reads
// must survive the writer. Checked on every input:
// - the lines of a file come back unchanged after writing and reading them again;
// - a load that succeeds leaves at least 200 pulses per km;
// - after the 44 writes of a save every number reads back as written, the file loads, and
//   once the block has settled, saving it again changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "data/device_data.h"
#include "files/ini_profile.h"
#include "files/settings_file.h"

namespace {

// The block the load and the save work on.
taxi::DeviceData deviceData{};

void require(bool condition)
{
    if (!condition) std::abort();
}

// Every number the save wrote reads back as itself.
void requireNumbersReadBack(const taxi::IniProfile& profile)
{
    using namespace taxi;
    const char* keys[] = {"MOV", "STOP", "SET", "ABON"};
    for (int n = 0; n < TARIFF_COUNT; ++n) {
        const TariffRecord& record = deviceData.tariffs[n];
        const std::int32_t amounts[] = {record.MOV, record.STOP, record.SET, record.ABON};
        for (int k = 0; k < 4; ++k)
            require(profileInt(profile, "RATES" + std::to_string(n + 1), keys[k], ~amounts[k]) == amounts[k]);
    }
    require(profileInt(profile, "COMMON", "TIMERATE1", 1) == deviceData.switchOnTimes[0]);
    require(profileInt(profile, "COMMON", "TIMERATE2", 1) == deviceData.switchOnTimes[1]);
    require(profileInt(profile, "COMMON", "PULS", 1) == deviceData.pulsesPerKm);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace taxi;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    IniProfile profile = parseIniProfile(bytes);
    const IniProfile reparsed = parseIniProfile(serializeIniProfile(profile));
    require(profileLines(reparsed) == profileLines(profile));

    resetDeviceData(deviceData);
    if (loadSettingsFromProfile(profile, deviceData)) require(deviceData.pulsesPerKm >= 200);
    // Text and numbers of sections the settings block does not use are read too, as the port names are.
    (void)profileString(profile, "PORTS", "COM1", "");
    (void)profileInt(profile, "PORTS", "COM1", 0);

    writeSettingsToProfile(deviceData, profile);
    requireNumbersReadBack(profile);

    // A zero pulse count written comes back as 200 and header-line breaks as spaces, so the
    // block settles after one load; from then on a save and a load change nothing.
    IniProfile settled = parseIniProfile(serializeIniProfile(profile));
    require(loadSettingsFromProfile(settled, deviceData));
    writeSettingsToProfile(deviceData, settled);
    const std::string saved = serializeIniProfile(settled);
    IniProfile reread = parseIniProfile(saved);
    require(loadSettingsFromProfile(reread, deviceData));
    writeSettingsToProfile(deviceData, reread);
    require(serializeIniProfile(reread) == saved);
    return 0;
}
