// The Russian form of a noun after a number.
#include "data/russian_plural.h"

namespace taxi {

std::string countText(long long n, const char* one, const char* few, const char* many)
{
    const long long tens = n % 100;
    const long long units = n % 10;
    const char* word = many;
    if (units == 1 && tens != 11)
        word = one;
    else if (units >= 2 && units <= 4 && (tens < 12 || tens > 14))
        word = few;
    return std::to_string(n) + " " + word;
}

}  // namespace taxi
