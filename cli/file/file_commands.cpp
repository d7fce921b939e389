// The commands on settings files alone: nothing here opens a port.
#include "cli/file/file_commands.h"
#include "cli/common/json_text.h"
#include "data/data_list.h"

namespace taxi::cli {

Outcome runShow(Session& session)
{
    Outcome outcome;
    const std::string& path = session.options.operands[0];
    std::vector<KeyProblem> problems;
    const std::optional<DeviceData> block = loadSettingsFile(session, path, outcome, &problems);
    if (!block) return outcome;
    // What write and verify would refuse, said as warnings beside the lines the load gives.
    for (const KeyProblem& problem : problems) session.explain("предупреждение: " + keyProblemText(problem));
    if (!problems.empty()) outcome.fields["warnings"] = keyProblemsJson(problems);
    if (session.options.json) {
        outcome.fields["block"] = blockJson(*block);
        return outcome;
    }
    for (int i = 0; i < DATA_LINE_COUNT; ++i) session.print(dataListLineText(*block, i).value_or(""));
    return outcome;
}

Outcome runDiff(Session& session)
{
    Outcome outcome;
    const std::string& pathA = session.options.operands[0];
    const std::string& pathB = session.options.operands[1];
    const std::optional<DeviceData> a = loadSettingsFile(session, pathA, outcome);
    if (!a) return outcome;
    const std::optional<DeviceData> b = loadSettingsFile(session, pathB, outcome);
    if (!b) return outcome;
    return compareBlocks(session, *a, *b, {pathA, pathB, "a", "b"}, "Файлы совпадают", "Файлы различаются");
}

}  // namespace taxi::cli
