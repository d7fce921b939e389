// A number with the Russian noun that follows it, in the form the number asks for: "1 цифра",
// "3 цифры", "6 цифр"; "11 байт", "22 байта". The one rule for every count a program writes.
#pragma once

#include <string>

namespace taxi {

// n and the form of its noun: one after 1, 21, 101 (not 11, 111); few after 2..4, 22..24 (not
// 12..14); many after the rest, 0 included. A case with two forms gives the same word twice:
// "в 1 цикле", "в 3 циклах", "в 5 циклах".
std::string countText(long long n, const char* one, const char* few, const char* many);

}  // namespace taxi
