// The files tests' name for the shared working folder and its byte helpers.
#pragma once

#include "tests/support/working_folder.h"

namespace taxi::test {

using TempFolder = WorkingFolder;

}  // namespace taxi::test
