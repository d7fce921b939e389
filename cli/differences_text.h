// The differing list lines as the operator reads them: the line's number, then the line as
// each side shows it, one under the other.
#pragma once

#include <string>
#include <vector>

#include "data/block_compare.h"

namespace taxi::cli {

std::string differencesText(const std::vector<LineDifference>& differences, const std::string& firstName,
                            const std::string& secondName);

}  // namespace taxi::cli
