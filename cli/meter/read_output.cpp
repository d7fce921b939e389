// Where read puts a meter's block: the file named, or a new file in a fleet's folder.
#include "cli/meter/read_output.h"

#include <filesystem>
#include <system_error>

#include "cli/fleet/fleet_choice.h"
#include "cli/meter/output_check.h"
#include "files/paths.h"
#include "files/safe_save.h"
#include "files/settings_file.h"

namespace taxi::cli {

std::optional<ReadOutput> readOutputOf(const CliOptions& options, const PortChoice& port, std::string& error)
{
    if (!options.output) return std::nullopt;
    const std::string& named = *options.output;
    if (!options.outputIsFolder) return ReadOutput{named, false};
    const std::optional<std::string> name = blockFileNameOf(port.number, port.device);
    if (!name) {
        error = "по имени устройства «" + port.device.value_or("") + "» не назвать файл в папке «" + named + "»";
        return std::nullopt;
    }
    return ReadOutput{utf8FromPath(pathFromUtf8(named) / pathFromUtf8(*name)), !options.force};
}

std::optional<std::string> whyReadOutputRefused(const ReadOutput& output)
{
    std::error_code error;
    // A link counts as a file there, whatever it points at: nothing is written through it.
    const std::filesystem::file_type there = std::filesystem::symlink_status(pathFromUtf8(output.path), error).type();
    if (output.newFileOnly && there != std::filesystem::file_type::not_found &&
        there != std::filesystem::file_type::none)
        return std::string("файл уже есть; --force заменит его");
    if (output.path == STANDARD_OUTPUT_NAME) return std::nullopt;
    return whyOutputNotWritable(output.path);
}

SaveResult saveReadOutput(const DeviceData& block, const ReadOutput& output, bool& nameTaken)
{
    nameTaken = false;
    if (output.newFileOnly) return saveAsNewFile(output.path, settingsFileText(block), nameTaken);
    return saveSettings(block, output.path);
}

}  // namespace taxi::cli
