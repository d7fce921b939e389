// The link-test window "Проверка таксометров": the help text, the status line and the
// green or red indicator of the link test's cycle, until Cancel.
#pragma once

#include <functional>

#include "link/link_test.h"

class QWidget;

namespace taxi {

// The window's own controls besides Cancel.
enum class LinkTestControl : int {
    HELP_TEXT = 1012,
    STATUS_TEXT = 1013,
    INDICATOR = 1017,
};

// Runs the window modally over owner. Always returns 0; when the port cannot be opened and
// the operator gives up, it returns at once without showing the window. portChanged, when given,
// is called after every run of the port dialog of a failed open.
int runLinkTestWindow(QWidget* owner, LinkTest& test, const MeterRecords& records,
                      std::function<void()> portChanged = {});

}  // namespace taxi
