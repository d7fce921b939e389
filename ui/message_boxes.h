// Modal message boxes with the exact texts and captions of the program, each centred on its
// owner (on its owner's screen while the owner is not shown yet).
#pragma once

#include <string>

class QWidget;

namespace taxi {

void showErrorBox(QWidget* owner, const std::string& text, const std::string& caption);    // critical icon
void showWarningBox(QWidget* owner, const std::string& text, const std::string& caption);  // warning icon
void showPlainBox(QWidget* owner, const std::string& text, const std::string& caption);    // no icon, OK

}  // namespace taxi
