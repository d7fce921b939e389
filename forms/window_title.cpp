/*
 * Builds the title piece by piece from the document state and port, and cuts it last, so a very
 * long file name costs the end of the title.
 */
#include "forms/window_title.h"

namespace taxi {

namespace {

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The text up to its (limit + 1)-th character; a byte that starts no character counts as one.
std::string cutToCharacters(std::string text, std::size_t limit)
{
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (isContinuationByte(text[i])) continue;
        // Tested before counting, at a character's first byte, so the character before it stays
        // whole.
        if (characters == limit) {
            text.resize(i);
            break;
        }
        ++characters;
    }
    return text;
}

}  // namespace

std::string windowTitle(const DocumentState& document, int portNumber)
{
    std::string title = "Таксометр \"Ловента-7Н\"";
    // A modified document without a name still gets its mark, as " (*)".
    if (!document.fileName.empty() || document.modified) {
        title += " (" + document.fileName;
        if (document.modified) title += "*";
        title += ")";
    }
    if (portNumber != 0)
        title += "-(COM" + std::to_string(portNumber) + ")";
    else
        title += " - порт не выбран";
    title += "      ver2.0";
    return cutToCharacters(std::move(title), TITLE_CAPACITY);
}

}  // namespace taxi
