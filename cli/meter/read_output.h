// Where read -o puts a meter's block: the file it names, as always; or, in a fleet, where it
// names a folder, a new file there named by the meter's port, COM2.dRk, which replaces a file
// already there only with --force, so that a second run into the same folder never takes the
// blocks of the first.
#pragma once

#include <optional>
#include <string>

#include "cli/common/cli_options.h"
#include "cli/common/session.h"
#include "data/device_data.h"
#include "files/save_failure.h"

namespace taxi::cli {

struct ReadOutput {
    std::string path;          // UTF-8, as the messages name it
    bool newFileOnly = false;  // a file in a folder without --force
};

// Nothing for no -o. error is set when -o is a fleet's folder and the meter's device gives no
// name for a file there.
std::optional<ReadOutput> readOutputOf(const CliOptions& options, const PortChoice& port, std::string& error);

// Why the block cannot go there, asked before the meter is read: a file already there that may
// not be replaced, or what whyOutputNotWritable finds; nothing when it can.
std::optional<std::string> whyReadOutputRefused(const ReadOutput& output);

// The block saved there: a new file only, whole through a temporary and a rename, when it may
// replace nothing (nameTaken then says a file came there meanwhile); otherwise saveSettings.
SaveResult saveReadOutput(const DeviceData& block, const ReadOutput& output, bool& nameTaken);

}  // namespace taxi::cli
