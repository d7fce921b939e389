// Screen readers and test tools find every control by its identifier (objectName) and
// announce it by its visible text or label (accessible name).
#include <gtest/gtest.h>

#include "ui/process_records.h"
#include "data/data_list.h"
#include "data/device_data.h"
#include "link/serial_port.h"
#include "tests/support/fresh_process_records.h"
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
    test::FreshProcessRecords records;
    test::MemoryLine line;
    test::InstalledLine installed(line);
    struct Case {
        const char* what;
        int line;  // selectedLine, or -1 for the port dialog
        int (*open)(QWidget*);
    };
    const Case cases[] = {
        {.what = "port dialog", .line = -1, .open = runPortDialog},
        {.what = "header-line editor", .line = 0, .open = runHeaderLineEditor},
        {.what = "tariff editor", .line = 5, .open = runTariffEditor},
        {.what = "switch-on time editor", .line = 14, .open = runSwitchOnTimeEditor},
        {.what = "pulses editor", .line = 16, .open = runPulsesEditor},
    };
    for (const Case& c : cases) {
        selectedLine = c.line;
        std::vector<std::string> problems;
        QString windowName;
        ModalScript script(5000);
        script.on([](QWidget* w) { return !ModalScript::isMessageBox(w); },
                  [&](QWidget* w) {
                      problems = unnamedControls(w);
                      windowName = w->accessibleName();
                      static_cast<QDialog*>(w)->reject();
                  });
        c.open(nullptr);
        EXPECT_TRUE(script.finished()) << c.what;
        EXPECT_TRUE(problems.empty()) << c.what << ": " << (problems.empty() ? "" : problems.front());
        EXPECT_FALSE(windowName.isEmpty()) << c.what;
    }
    portNumber = 0;
}

}  // namespace
}  // namespace taxi
