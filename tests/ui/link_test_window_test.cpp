// The link-test window as drawn: its status box shows a frame on all four sides.
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include "link/serial_port.h"
#include "tests/support/modal_script.h"
#include "tests/support/memory_line.h"
#include "tests/support/own_records.h"
#include "ui/dialog_controls.h"
#include "ui/link_test_window.h"

namespace taxi {
namespace {

// How far the grey of each edge's outermost line, at its middle, stands from the window's own
// background: a line drawn in the background's shade, or in white on that light grey, is not
// seen, and the box looks open on that side.
struct EdgeContrast {
    int left, top, right, bottom;
};

EdgeContrast edgeContrast(const QImage& box, const QColor& background)
{
    const int ground = qGray(background.rgb());
    const auto at = [&](int x, int y) { return std::abs(qGray(box.pixel(x, y)) - ground); };
    const int w = box.width(), h = box.height();
    return {at(0, h / 2), at(w / 2, 0), at(w - 1, h / 2), at(w / 2, h - 1)};
}

TEST(LinkTestWindow, TheStatusBoxShowsAllFourEdgesOfItsFrame)
{
    test::MemoryLine line;  // ports 1..4 open
    test::OwnRecords own;   // port 1
    own.serialLine = line.serialLine();
    LinkTest linkTest;

    QImage box;
    QColor background;
    testing::ModalScript script(5000);
    script.on(testing::ModalScript::titled("Проверка таксометров"), [&](QWidget* w) {
        box = w->findChild<QLabel*>(controlName(LinkTestControl::STATUS_TEXT))->grab().toImage();
        background = w->palette().color(QPalette::Window);
        static_cast<QDialog*>(w)->reject();
    });
    runLinkTestWindow(nullptr, linkTest, own.records);
    closePort(own.serialLine);

    ASSERT_FALSE(box.isNull());
    const EdgeContrast contrast = edgeContrast(box, background);
    constexpr int SEEN = 60;  // of 255
    EXPECT_GE(contrast.left, SEEN);
    EXPECT_GE(contrast.top, SEEN);
    EXPECT_GE(contrast.right, SEEN);
    EXPECT_GE(contrast.bottom, SEEN);
}

}  // namespace
}  // namespace taxi
