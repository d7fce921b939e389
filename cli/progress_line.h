// The exchange window's bar and caption as one line of a terminal, redrawn in place on
// standard error. Shown only when standard error is a terminal, and not with --quiet.
#pragma once

#include <cstddef>
#include <string>

namespace taxi::cli {

// "[##########..........]  50%  Идет обмен... (10)" for position 50 (0..100).
std::string progressLine(const std::string& caption, int position);

class ProgressDisplay {
public:
    void show(const std::string& caption, int position);
    void clear();  // the line is blanked, so a message starts at its beginning

private:
    std::size_t shownWidth_ = 0;
};

}  // namespace taxi::cli
