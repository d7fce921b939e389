/*
 * Passes the startup folder and block files on to the settings-file layer.
 */
#include "cli/core_records.h"

#include "files/settings_file.h"

namespace taxi::cli {

void useStartupDirectory(const std::string& utf8Path) { startupDirectory = utf8Path; }

bool loadBlockFile(const std::string& path, DeviceData& block)
{
    // The reset comes first, so the block's former contents are lost even when the load fails.
    resetDeviceData(block);
    return loadSettings(block, path);
}

bool saveBlockFile(const std::string& path, const DeviceData& block)
{
    return static_cast<bool>(saveSettings(block, path));
}

}  // namespace taxi::cli
