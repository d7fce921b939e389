// Where `journal report` puts its page and how it shows it: a new file in the user's temporary
// folder that only this user may read, under a name nobody could have chosen beforehand, and the
// system's own way of opening a file in the browser. No shell runs and no outside text reaches a
// command line: the program started is named here and given the file's path alone.
#pragma once

#include <string>

namespace taxi::cli {

struct NewFile {
    std::string path;     // UTF-8; empty when none was made
    std::string failure;  // why not, in the operator's words
};

// A new file "taxiprog-report-XXXXXX.html" (on Windows eight hex digits) in the temporary folder
// (TMPDIR or /tmp; on Windows the user's %TEMP%), made with the user's access alone and holding
// text; never a file that was there already.
NewFile writeNewPrivateReport(const std::string& text);

// The file opened in the system's browser: xdg-open on Linux, the file's association on Windows.
// "" or why not.
std::string openInBrowser(const std::string& path);

}  // namespace taxi::cli
