// Screen readers and test tools find every control by its identifier (objectName) and
// announce it by its visible text or label (accessible name).
#include <gtest/gtest.h>

#include <functional>

#include "data/data_list.h"
#include "data/device_data.h"
#include "link/serial_port.h"
#include "tests/support/modal_script.h"
#include "tests/support/memory_line.h"
#include "tests/support/widget_testing.h"
#include "ui/port_dialog.h"
#include "ui/tariff_editor.h"
#include "ui/value_editors.h"

namespace taxi {
namespace {

using testing::ModalScript;
using testing::unnamedControls;

TEST(Accessibility, EveryDialogControlHasItsIdentifierAndAName)
{
    // The port dialog gets a line held in memory, so the test needs no real serial port.
    test::MemoryLine line;
    SerialLine serial = line.serialLine();
    const DeviceData block{};
    int portNumber = 0;
    struct Case {
        const char* what;
        std::function<void()> open;
    };
    // The last argument of the editor calls is a row of the data list, counted from 0: header
    // lines are rows 0 to 4, tariffs 5 to 13, switch-on times 14 and 15, pulses 16. One row of
    // each kind is opened.
    const Case cases[] = {
        {"port dialog", [&] { runPortDialog(nullptr, serial, portNumber); }},
        {"header-line editor", [&] { runHeaderLineEditor(nullptr, block, 0); }},
        {"tariff editor", [&] { runTariffEditor(nullptr, block, 5); }},
        {"switch-on time editor", [&] { runSwitchOnTimeEditor(nullptr, block, 14); }},
        {"pulses editor", [&] { runNumberEditor(nullptr, block, 16); }},
    };
    for (const Case& c : cases) {
        std::vector<std::string> problems;
        QString windowName;
        ModalScript script(5000);
        script.on([](QWidget* w) { return !ModalScript::isMessageBox(w); },
                  [&](QWidget* w) {
                      // Both results are copied out while the dialog still exists; the checks run
                      // after it has closed.
                      problems = unnamedControls(w);
                      windowName = w->accessibleName();
                      // Rejecting ends the modal loop, without which open() would not return.
                      static_cast<QDialog*>(w)->reject();
                  });
        // Blocks until the scripted step has closed the dialog, so the script must be set up
        // before this call.
        c.open();
        EXPECT_TRUE(script.finished()) << c.what;
        EXPECT_TRUE(problems.empty()) << c.what << ": " << (problems.empty() ? "" : problems.front());
        EXPECT_FALSE(windowName.isEmpty()) << c.what;
    }
}

}  // namespace
}  // namespace taxi
