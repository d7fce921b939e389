/*
 * Checks reading and writing of INI text in memory, with no file on disk. Bytes become a profile
 * through parseIniProfile, profileString and profileInt look values up in it, setProfileString
 * edits it, and serializeIniProfile turns it back into bytes. The read tables parse a fresh
 * profile for each row, so rows do not affect one another; in the write table the writes of one
 * row share a profile and run in order. Written results are compared as whole texts, so a line
 * that should have stayed untouched is checked along with the changed one.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "files/ini_profile.h"

namespace taxi {
namespace {

TEST(IniProfileRead, TextValuesFollowTheProfileRules)
{
    const struct {
        const char* what;
        // A std::string rather than const char*, because the NUL row and the long row need bytes
        // and lengths that a plain literal cannot carry; conversion from const char* would stop at
        // the first NUL.
        std::string file;
        const char* section;
        const char* key;
        std::string value;  // "<default>" when the default comes back
    } cases[] = {
        {"plain", "[COMMON]\r\nmask1=!abc\r\n", "COMMON", "mask1", "!abc"},
        {"names without regard to case", "[common]\r\nMASK1=x\r\n", "CoMmOn", "Mask1", "x"},
        {"value after the first =", "[S]\r\nk=a=b\r\n", "S", "k", "a=b"},
        {"spaces and tabs trimmed", "[S]\r\n \t k \t= \t va lue\t \r\n", "S", "k", "va lue"},
        {"blanks inside brackets", "  [ S ]  ; note\r\nk=1\r\n", "S", "k", "1"},
        {"vertical tab, form feed and ^Z are blanks", "\v[S]\f\r\n\x1a k \v= \f v \x1a\r\n", "S", "k", "v"},
        {"the name runs to the last ]", "[S]x]\r\nk=1\r\n", "S]x", "k", "1"},
        {"[ without ] is no section", "[S\r\nk=1\r\n", "S", "k", "<default>"},
        {"[ without ] leaves the section before going on", "[A]\r\n[S\r\nk=1\r\n", "A", "k", "1"},
        {"a lone [ leaves the section before going on", "[S]\r\nk=1\r\n[\r\nj=2\r\n", "S", "j", "2"},
        {"[] ends the section before", "[S]\r\n[]\r\nk=1\r\n", "S", "k", "<default>"},
        {"UTF-8 byte-order mark skipped", "\xEF\xBB\xBF[S]\r\nk=1\r\n", "S", "k", "1"},
        {"a mark later in the file is text", "[A]\r\n\xEF\xBB\xBF[S]\r\nk=1\r\n", "S", "k", "<default>"},
        {"enclosing quotes removed", "[S]\r\nk=\"  q  \"\r\n", "S", "k", "  q  "},
        {"enclosing single quotes removed", "[S]\r\nk='q'\r\n", "S", "k", "q"},
        {"only the outer quotes removed", "[S]\r\nk=\"a\"b\"\r\n", "S", "k", "a\"b"},
        {"quotes of two kinds stay", "[S]\r\nk=\"q'\r\n", "S", "k", "\"q'"},
        {"a lone quote stays", "[S]\r\nk=\"\r\n", "S", "k", "\""},
        {"an open quote stays", "[S]\r\nk=\"a\r\n", "S", "k", "\"a"},
        {"present but empty", "[S]\r\nk=\r\n", "S", "k", ""},
        {"first duplicated section wins", "[S]\r\nk=1\r\n[T]\r\n[s]\r\nk=2\r\nj=3\r\n", "S", "k", "1"},
        {"later duplicate never seen", "[S]\r\nk=1\r\n[s]\r\nj=3\r\n", "S", "j", "<default>"},
        {"first duplicated key wins", "[S]\r\nk=1\r\nK=2\r\n", "S", "k", "1"},
        {"LF only, no final line end", "[A]\nx=1\n[S]\nk=2", "S", "k", "2"},
        {"CR only", "[A]\rx=1\r[S]\rk=2\r", "S", "k", "2"},
        {"a lone CR ends the line", "[S]\r\nk=a\rb=c\r\n", "S", "k", "a"},
        {"what follows a lone CR is a line of its own", "[S]\r\nk=a\rb=c\r\n", "S", "b", "c"},
        {"comment is no key", "[S]\r\n;k=1\r\n", "S", "k", "<default>"},
        {"a bare name reads as missing", "[S]\r\nk\r\n", "S", "k", "<default>"},
        {"a bare name hides a later value", "[S]\r\nk\r\nk=1\r\n", "S", "k", "<default>"},
        {"key before any section", "k=1\r\n[S]\r\n", "S", "k", "<default>"},
        {"key of the next section", "[S]\r\n[T]\r\nk=1\r\n", "S", "k", "<default>"},
        {"missing section", "[T]\r\nk=1\r\n", "S", "k", "<default>"},
        {"NUL is an ordinary byte", std::string("[S]\r\nk=a\0b\r\n", 11), "S", "k", std::string("a\0b", 3)},
        {"199 bytes seen", "[S]\r\nk=" + std::string(300, 'v') + "\r\n", "S", "k", std::string(199, 'v')},
    };
    for (const auto& c : cases) {
        const IniProfile profile = parseIniProfile(c.file);
        // No row stores the text <default>, so getting it back means the key counts as missing. A
        // present but empty value (k=) gives "" instead, and the longest row shows the cut: 300
        // bytes stored, 199 returned.
        EXPECT_EQ(profileString(profile, c.section, c.key, "<default>"), c.value) << c.what;
    }
}

TEST(IniProfileRead, NumbersReadAsTheWindowsProfileFunctionsReadThem)
{
    // Digits are read up to the first character that does not fit, so 12abc gives 12, and text
    // without a number at its start gives 0 rather than the default. Values too large wrap modulo
    // 2^32 into a signed number: 99999999999 - 23 * 4294967296 = 1215752191, and 2147483648
    // becomes -2147483648.
    const struct {
        std::string value;
        std::int32_t number;
    } cases[] = {
        {"123", 123},
        {"-5", -5},
        {"+7", 7},
        {"  42  ", 42},
        {"0x1F", 31},
        {"0X1f", 0},  // the prefixes are lower case only
        {"0b101", 5},
        {"-0b11", -3},
        {"0B101", 0},
        {"0o17", 15},
        {"0o8", 0},
        {"017", 17},  // a leading zero is no octal prefix
        {"-0x10", -16},
        {"0x", 0},
        {"0x1G", 1},
        {"12abc", 12},
        {"1 2", 1},
        {"abc", 0},
        {"-", 0},
        {"\"15\"", 15},
        {"'15'", 15},
        {"\x01 5", 5},  // control bytes before the number are skipped like spaces
        {"- 5", 0},
        {"+-5", 0},
        {std::string(28, '0') + "1", 1},  // 29 bytes are seen
        {std::string(29, '0') + "1", 0},  // the 30th is not
        {"2147483647", INT_MAX},
        {"2147483648", INT_MIN},
        {"-2147483648", INT_MIN},
        {"-2147483649", INT_MAX},
        {"4294967295", -1},
        {"4294967296", 0},
        {"99999999999", 1215752191},  // modulo 2^32
        {"0xFFFFFFFF", -1},
        {"", 77},  // empty value: the default
        {"\"\"", 77},
    };
    for (const auto& c : cases) {
        // The value passes through a whole line, so trimming and quote removal come before the
        // number is read; that is why a quoted 15 gives 15 and a pair of quotes with nothing
        // inside counts as empty.
        const IniProfile profile = parseIniProfile("[S]\r\nk=" + c.value + "\r\n");
        // 77 is written as a number in no row, so it can come only from the default.
        EXPECT_EQ(profileInt(profile, "S", "k", 77), c.number) << '"' << c.value << '"';
    }
    EXPECT_EQ(profileInt(parseIniProfile("[S]\r\n"), "S", "k", 77), 77);
}

// One setProfileString call. A row holds a list of them, so that a later write can meet the lines
// an earlier one added.
struct Write {
    const char* section;
    const char* key;
    const char* value;
};

TEST(IniProfileWrite, UpdatesInPlaceAndAddsWhatIsMissing)
{
    // A key that is found has its line rewritten as name=value, with the name spelled as the file
    // has it. A missing key goes in after the section's last line that is not blank, and a missing
    // section is added at the end of the text. Comments and blank lines stay where they are.
    const struct {
        const char* what;
        std::string before;
        std::vector<Write> writes;
        std::string after;
    } cases[] = {
        {"new file", "", {{"S", "k", "v"}, {"S", "j", "w"}}, "[S]\r\nk=v\r\nj=w\r\n"},
        {"replaced line keeps the name as written, loses the spaces",
         "[s]\r\n  Key \t=  old  \r\nz = 1\r\n",
         {{"S", "key", "new"}},
         "[s]\r\nKey=new\r\nz = 1\r\n"},
        {"missing key after the last line that is not blank",
         "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n",
         {{"A", "k", "v"}},
         "[A]\r\nx=1\r\nk=v\r\n\r\n[B]\r\ny=2\r\n"},
        {"a comment counts as a line",
         "[A]\r\nx=1\r\n; end of A\r\n\r\n",
         {{"A", "k", "v"}},
         "[A]\r\nx=1\r\n; end of A\r\nk=v\r\n\r\n"},
        {"section of blank lines only", "[A]\r\n \r\n\r\n[B]\r\n", {{"A", "k", "v"}}, "[A]\r\nk=v\r\n \r\n\r\n[B]\r\n"},
        {"missing section at the end, CR LF everywhere", "[A]\nx=1", {{"B", "k", "v"}}, "[A]\r\nx=1\r\n[B]\r\nk=v\r\n"},
        {"writes go to the first of duplicated sections",
         "[A]\r\nx=1\r\n[a]\r\nk=old\r\n",
         {{"A", "k", "v"}},
         "[A]\r\nx=1\r\nk=v\r\n[a]\r\nk=old\r\n"},
        {"first of duplicated keys replaced", "[A]\r\nk=1\r\nk=2\r\n", {{"A", "K", "3"}}, "[A]\r\nk=3\r\nk=2\r\n"},
        {"a commented key stays a comment", "[A]\r\n;k=1\r\n", {{"A", "k", "2"}}, "[A]\r\n;k=1\r\nk=2\r\n"},
        {"lines before the first section stay",
         "; top\r\n\r\n[A]\r\n",
         {{"A", "k", "1"}},
         "; top\r\n\r\n[A]\r\nk=1\r\n"},
        {"a bare name gets its value", "[A]\r\n k \r\n", {{"A", "K", "1"}}, "[A]\r\nk=1\r\n"},
        {"the byte-order mark stays",
         "\xEF\xBB\xBF[A]\nx=1",
         {{"A", "k", "v"}, {"B", "j", "w"}},
         "\xEF\xBB\xBF[A]\r\nx=1\r\nk=v\r\n[B]\r\nj=w\r\n"},
        {"a byte-order mark alone", "\xEF\xBB\xBF", {{"A", "k", "v"}}, "\xEF\xBB\xBF[A]\r\nk=v\r\n"},
        {"a line missing its ] opens no section", "[A]\r\n[B\r\n", {{"B", "k", "v"}}, "[A]\r\n[B\r\n[B]\r\nk=v\r\n"},
        {"a lone [ is inside its section",
         "[A]\r\nx=1\r\n[\r\ny=2\r\n[B]\r\n",
         {{"A", "k", "v"}},
         "[A]\r\nx=1\r\n[\r\ny=2\r\nk=v\r\n[B]\r\n"},
        {"CR-only line ends become CR LF",
         "[A]\rx=1\r[B]\ry=2",
         {{"A", "k", "v"}},
         "[A]\r\nx=1\r\nk=v\r\n[B]\r\ny=2\r\n"},
        {"a value ends at its line break", "", {{"A", "k", "a\rb"}, {"A", "j", "c\nd"}}, "[A]\r\nk=a\r\nj=c\r\n"},
        {"a name holding a line break writes nothing",
         "[A]\r\n",
         {{"A\n[B]", "k", "v"}, {"A", "k\r\nx", "v"}},
         "[A]\r\n"},
    };
    for (const auto& c : cases) {
        IniProfile profile = parseIniProfile(c.before);
        // In the new-file row the first write creates [S] and k; the second finds that [S] and
        // adds j below k instead of opening another section.
        for (const Write& w : c.writes) setProfileString(profile, w.section, w.key, w.value);
        // Serializing ends lines with CR LF whatever the input used, so even lines that no write
        // touched can come back with other line ends.
        EXPECT_EQ(serializeIniProfile(profile), c.after) << c.what;
    }
}

TEST(IniProfileWrite, WrittenValuesReadBackAndTheSectionsAfterThemStayFound)
{
    IniProfile profile = parseIniProfile("[A]\r\nk = \"quoted\"\r\n[B]\r\nb=1\r\n[C]\r\nc=2\r\n");
    // Rewriting the line drops the old quotes along with the spaces, leaving k=-17.
    setProfileString(profile, "a", "K", "-17");
    setProfileString(profile, "A", "new1", "3");  // lines inserted ahead of [B] and [C]
    setProfileString(profile, "B", "new2", "4");
    setProfileString(profile, "D", "x", "!  text");
    // By now c has moved from the sixth line to the eighth, since new1 and new2 went in above it.
    // A position remembered from parsing and not shifted on each insert would make this write hit
    // the wrong line.
    setProfileString(profile, "C", "c", "5");
    EXPECT_EQ(profileInt(profile, "A", "k", 0), -17);
    EXPECT_EQ(profileInt(profile, "A", "new1", 0), 3);
    EXPECT_EQ(profileInt(profile, "B", "b", 0), 1);
    EXPECT_EQ(profileInt(profile, "B", "new2", 0), 4);
    EXPECT_EQ(profileInt(profile, "C", "c", 0), 5);
    EXPECT_EQ(profileString(profile, "d", "X", ""), "!  text");
    EXPECT_EQ(serializeIniProfile(profile),
              "[A]\r\nk=-17\r\nnew1=3\r\n[B]\r\nb=1\r\nnew2=4\r\n[C]\r\nc=5\r\n[D]\r\nx=!  text\r\n");
}

TEST(IniProfileRead, LinesEndAtCrLfCrOrLfAndComeBackAfterWriting)
{
    // The length 26 is given because the text holds a NUL. After k=1 come two line ends, a lone CR
    // and then CR LF, with an empty line between them; the LF CR before the NUL is also two ends,
    // since only CR followed by LF forms a pair.
    const std::string bytes = std::string("\n[A]\r\nk=1\r\r\n ; c \n\r\0x\rlast", 26);
    const std::vector<std::string_view> lines = {"", "[A]", "k=1", "", " ; c ", "", std::string_view("\0x", 2), "last"};
    const IniProfile profile = parseIniProfile(bytes);
    EXPECT_EQ(profileLines(profile), lines);
    // The second parse sees CR LF throughout and must still split into the same lines, so the
    // change of line ends neither adds nor loses an empty one.
    EXPECT_EQ(profileLines(parseIniProfile(serializeIniProfile(profile))), lines);
}

}  // namespace
}  // namespace taxi
