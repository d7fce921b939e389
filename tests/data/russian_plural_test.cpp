// A number and the form of the noun after it, for every kind of number the rule tells apart:
// the ones, the twos to fours, the teens that take neither, and the rest.
#include "data/russian_plural.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace taxi {
namespace {

TEST(RussianPlural, EachNumberTakesItsForm)
{
    struct Case {
        long long n;
        const char* digits;  // "цифра", "цифры", "цифр"
        const char* bytes;   // "байт", "байта", "байт": one and many alike
        const char* cycles;  // "цикле", "циклах", "циклах": the prepositional case has two forms
    };
    const std::vector<Case> cases = {
        {0, "0 цифр", "0 байт", "0 циклах"},
        {1, "1 цифра", "1 байт", "1 цикле"},
        {2, "2 цифры", "2 байта", "2 циклах"},
        {4, "4 цифры", "4 байта", "4 циклах"},
        {5, "5 цифр", "5 байт", "5 циклах"},
        {11, "11 цифр", "11 байт", "11 циклах"},
        {12, "12 цифр", "12 байт", "12 циклах"},
        {14, "14 цифр", "14 байт", "14 циклах"},
        {21, "21 цифра", "21 байт", "21 цикле"},
        {22, "22 цифры", "22 байта", "22 циклах"},
        {101, "101 цифра", "101 байт", "101 цикле"},
        {111, "111 цифр", "111 байт", "111 циклах"},
        {112, "112 цифр", "112 байт", "112 циклах"},
        {279, "279 цифр", "279 байт", "279 циклах"},
        {1234, "1234 цифры", "1234 байта", "1234 циклах"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(countText(c.n, "цифра", "цифры", "цифр"), c.digits);
        EXPECT_EQ(countText(c.n, "байт", "байта", "байт"), c.bytes);
        EXPECT_EQ(countText(c.n, "цикле", "циклах", "циклах"), c.cycles);
    }
}

}  // namespace
}  // namespace taxi
