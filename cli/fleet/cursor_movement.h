// Whether standard error is a terminal that takes the cursor movement of a fleet's live lines
// (up a line, clear to the end of the screen). A dumb terminal does not; a Windows console is
// asked to take it, for as long as the object lives, and put back as it was afterwards.
#pragma once

namespace taxi::cli {

class CursorMovement {
public:
    CursorMovement();
    ~CursorMovement();
    CursorMovement(const CursorMovement&) = delete;
    CursorMovement& operator=(const CursorMovement&) = delete;

    bool available() const { return available_; }

private:
    bool available_ = false;
    unsigned long restoredMode_ = 0;  // Windows: the console's mode to put back
    bool restore_ = false;
};

}  // namespace taxi::cli
