// Texts of taxiprog-cli's tables joined at compile time from literal pieces and the figures of the
// block's tables, so that a help text names the count or the bound its table holds:
//   joinedText("печатает ", decimalText<DATA_LINE_COUNT>(), " строк списка")
#pragma once

#include <cstddef>

namespace taxi::cli {

// N - 1 characters and the terminating zero.
template <std::size_t N>
struct FixedText {
    char chars[N]{};
};

template <long long value>
constexpr auto decimalText()
{
    static_assert(value >= 0, "a figure of the help is never negative");
    constexpr std::size_t digits = [] {
        std::size_t n = 1;
        for (long long rest = value / 10; rest > 0; rest /= 10) ++n;
        return n;
    }();
    FixedText<digits + 1> text;
    long long rest = value;
    for (std::size_t i = digits; i-- > 0; rest /= 10) text.chars[i] = static_cast<char>('0' + rest % 10);
    return text;
}

template <std::size_t N>
constexpr FixedText<N> asFixedText(const char (&literal)[N])
{
    FixedText<N> text;
    for (std::size_t i = 0; i < N; ++i) text.chars[i] = literal[i];
    return text;
}

template <std::size_t N>
constexpr const FixedText<N>& asFixedText(const FixedText<N>& text)
{
    return text;
}

// Each piece without its terminating zero, then one zero at the end.
template <std::size_t... N>
constexpr auto joinFixedTexts(const FixedText<N>&... pieces)
{
    FixedText<(N + ... + 1) - sizeof...(N)> joined;
    std::size_t at = 0;
    const auto append = [&](const auto& piece) {
        for (std::size_t i = 0; i + 1 < sizeof piece.chars; ++i) joined.chars[at++] = piece.chars[i];
    };
    (append(pieces), ...);
    return joined;
}

template <typename... Pieces>
constexpr auto joinedText(const Pieces&... pieces)
{
    return joinFixedTexts(asFixedText(pieces)...);
}

// The Russian noun's form after a count, which a text that writes one form after a figure checks
// its figure by: the form of many ("17 строк", "17 строками"), which every count from 5 to 20
// takes; the genitive plural ("длиннее 24 байт"), which every count takes but those ending in 1.
constexpr bool takesFormOfMany(long long count)
{
    const long long units = count % 10;
    const long long tens = count % 100;
    return (tens >= 11 && tens <= 14) || units == 0 || units >= 5;
}

constexpr bool takesGenitivePlural(long long count) { return count % 10 != 1 || count % 100 == 11; }

}  // namespace taxi::cli
