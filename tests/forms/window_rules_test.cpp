/*
 * Checks the rules by which the main window gets its title, its layout and its buttons' places,
 * with no window opened. The title tests build strings from a document's name, its modified mark
 * and a port number and compare them whole, counting characters rather than bytes where length
 * matters. The layout tests give a client size and a row height and compare rectangles, and the
 * template test compares button places and row widths with fixed numbers. The tests share two text
 * constants and keep no state between them.
 */
#include "forms/main_window_controls.h"
#include "forms/window_layout.h"
#include "forms/window_title.h"

#include <gtest/gtest.h>

namespace taxi {
namespace {

const std::string MODEL = "Таксометр \"Ловента-7Н\"";
// Starts with its own six spaces, so the expected titles append it straight after the port part.
const std::string VERSION = "      ver2.0";

TEST(WindowTitle, PiecesForEveryDocumentAndPortState)
{
    struct Case {
        std::string fileName;
        bool modified;
        int port;
        std::string expected;
    };
    // Port 0 means none chosen; a modified document without a name still gets its mark, as "(*)".
    const Case cases[] = {
        {.fileName = "", .modified = false, .port = 0, .expected = MODEL + " - порт не выбран" + VERSION},
        {.fileName = "", .modified = true, .port = 0, .expected = MODEL + " (*) - порт не выбран" + VERSION},
        {.fileName = "", .modified = false, .port = 3, .expected = MODEL + "-(COM3)" + VERSION},
        {.fileName = "/home/op/a.dRk",
         .modified = false,
         .port = 1,
         .expected = MODEL + " (/home/op/a.dRk)-(COM1)" + VERSION},
        {.fileName = "/home/op/a.dRk",
         .modified = true,
         .port = 4,
         .expected = MODEL + " (/home/op/a.dRk*)-(COM4)" + VERSION},
        {.fileName = "Считано_из_таксометра",
         .modified = false,
         .port = 2,
         .expected = MODEL + " (Считано_из_таксометра)-(COM2)" + VERSION},
    };
    for (const Case& c : cases) {
        DocumentState document{c.fileName, c.modified};
        EXPECT_EQ(windowTitle(document, c.port), c.expected) << c.fileName << " " << c.modified << " " << c.port;
    }
}

std::size_t characterCount(const std::string& text)
{
    std::size_t n = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx, so counting the others counts code points:
    // "я" is D1 8F and adds one.
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}

TEST(WindowTitle, LongNameIsCutTo499CharactersNeverInsideOne)
{
    std::string longName;
    for (int i = 0; i < 499; ++i) longName += "я";  // two bytes each
    // The name alone is 499 letters in 998 bytes, so the model before it pushes the mark, port and
    // version past the capacity and the cut falls among the two-byte letters.
    const std::string title = windowTitle({longName, true}, 1);
    EXPECT_EQ(characterCount(title), TITLE_CAPACITY);
    EXPECT_EQ(title.rfind(MODEL + " (я", 0), 0u);
    EXPECT_EQ(title.substr(title.size() - 2), "я");  // ends on a whole letter

    const std::string shortTitle = windowTitle({"x", false}, 0);
    EXPECT_LT(characterCount(shortTitle), TITLE_CAPACITY);
    EXPECT_EQ(shortTitle, MODEL + " (x) - порт не выбран" + VERSION);
}

TEST(MainWindowLayout, BottomRowAbutsAtTheFootAndTheListFillsBetween)
{
    const MainWindowLayout layout = mainWindowLayout(600, 400, 30, {90, 87, 85, 88, 70});
    const int expectedX[] = {0, 90, 177, 262, 350};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(layout.bottomRow[i].x, expectedX[i]);
        EXPECT_EQ(layout.bottomRow[i].y, 370);
        EXPECT_EQ(layout.bottomRow[i].height, 30);
    }
    EXPECT_EQ(layout.bottomRow[4].width, 70);
    EXPECT_EQ(layout.list.x, 0);
    EXPECT_EQ(layout.list.y, 30);
    EXPECT_EQ(layout.list.width, 600);
    EXPECT_EQ(layout.list.height, 340);
}

TEST(MainWindowLayout, ClientLowerThanTwoRowsGivesTheListNoHeight)
{
    // Less the two rows of 30, these heights leave -60, -15 and 0, and the list gets 0 for each.
    // The bottom row is not clamped: at height 0 it stands at y -30.
    for (int clientHeight : {0, 45, 60}) {
        const MainWindowLayout layout = mainWindowLayout(200, clientHeight, 30, {10, 10, 10, 10, 10});
        EXPECT_EQ(layout.list.height, 0) << clientHeight;
        EXPECT_EQ(layout.bottomRow[0].y, clientHeight - 30);
    }
}

// A button's place follows from the row: the widths and gaps before it, the row's height.
TEST(MainWindowTemplate, AButtonStandsAfterTheButtonsAndGapsBeforeIt)
{
    struct Case {
        MainWindowControl control;
        int x, y, width;
    };
    using enum MainWindowControl;
    // WRITE at 59 is READ's width of 57 plus a gap of 2.
    for (const Case& c : {Case{READ, 0, 0, 57}, Case{WRITE, 59, 0, 53}, Case{PORT, 232, 0, 41},
                          Case{DATE_TIME, 0, 169, 59}, Case{LINK_TEST, 230, 169, 46}}) {
        const std::optional<DialogPlace> place = buttonPlace(c.control);
        ASSERT_TRUE(place) << controlId(c.control);
        EXPECT_EQ(place->x, c.x) << controlId(c.control);
        EXPECT_EQ(place->y, c.y) << controlId(c.control);
        EXPECT_EQ(place->width, c.width) << controlId(c.control);
        EXPECT_EQ(place->height, 19) << controlId(c.control);
    }
    EXPECT_FALSE(buttonPlace(DATA_LIST));
    EXPECT_FALSE(buttonPlace(OK));

    // 200 + 10 + 121 makes 331 and is refused, while 330 below fits, so the gap counts towards the
    // width.
    constexpr RowButton tooWide[] = {{READ, 0, 200}, {WRITE, 10, 121}};
    EXPECT_FALSE(rowFitsTheWidth(tooWide));
    constexpr RowButton justFits[] = {{READ, 0, 200}, {WRITE, 10, 120}};
    EXPECT_TRUE(rowFitsTheWidth(justFits));
}

}  // namespace
}  // namespace taxi
