// Outside text made safe for a terminal: every control character, direction mark and byte that is
// no UTF-8 becomes an escape; every other character, Cyrillic among them, stays as it is.
#include "trace/visible_text.h"

#include <gtest/gtest.h>

namespace taxi {
namespace {

TEST(VisibleText, EscapesWhatCouldActOnATerminal)
{
    const struct {
        const char* name;
        std::string text;
        std::string shown;
    } cases[] = {
        {"plain", "/dev/ttyUSB0", "/dev/ttyUSB0"},
        {"Cyrillic and a sign", "Порт № 1 — занят", "Порт № 1 — занят"},
        {"a window title and a cleared screen", "x\x1b]0;PWNED\a\x1b[2J", "x\\x1b]0;PWNED\\x07\\x1b[2J"},
        {"a write to the clipboard", "\x1b]52;c;ZWNobw==\x1b\\", "\\x1b]52;c;ZWNobw==\\x1b\\"},
        {"back space, return, tab, nul and delete", std::string("a\b\r\t\0\x7f", 6), "a\\x08\\x0d\\x09\\x00\\x7f"},
        {"a C1 control sequence introducer",
         "\xc2\x9b"
         "2J",
         "\\u009b2J"},
        {"the direction turned",
         "abc\xe2\x80\xae"
         "fed",
         "abc\\u202efed"},
        {"bytes that are no UTF-8", "\xff\xc3(\xe2\x82", "\\xff\\xc3(\\xe2\\x82"},
        {"an overlong slash and a surrogate", "\xc0\xaf\xed\xa0\x80", "\\xc0\\xaf\\xed\\xa0\\x80"},
        {"a character past the planes", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        {"four bytes of a real character", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
    };
    for (const auto& c : cases) EXPECT_EQ(visibleText(c.text), c.shown) << c.name;
}

}  // namespace
}  // namespace taxi
