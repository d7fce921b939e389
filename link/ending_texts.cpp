/*
 * Puts the outcome of an exchange into words for the operator. engineMessage() picks the box for
 * an ending and adds the reason of the last miss or of the lost port as a second line. The report
 * of a partial write reuses that text as its cause and adds the line numbers, shortened into runs
 * by lineNumbersText(). The functions only read the result they are given and keep no state.
 */
#include "link/ending_texts.h"

#include "data/captions.h"
#include "link/command_texts.h"
#include "link/meter_command_table.h"
#include "link/transfer_layouts.h"

namespace taxi {

namespace {

std::string withSecondLine(const std::string& first, const std::string& second)
{
    return second.empty() ? first : first + "\n" + second;
}

}  // namespace

std::string toldText(const MeterCommandRow& row, ExchangeEnding ending, const Reply& reply)
{
    const char* text = messageAfter(row, ending).text;
    // A null text means the command has nothing to tell after this ending; it must be caught
    // before a std::string is built from it.
    if (!text) return {};
    if (ending != ExchangeEnding::SUCCESS || row.answer.holds != AnswerHolds::NUMBER) return text;
    return std::string(text) + " " + std::to_string(answerNumber(reply));
}

std::string missText(ReplyFault fault, const std::string& failure)
{
    const std::string garbled = GARBLED_PREFIX;
    // failure is used for NOT_SENT alone; the other faults have fixed words. An empty result makes
    // withSecondLine() leave out the line break.
    switch (fault) {
    case ReplyFault::TOO_SHORT: return garbled + "короче трех байт";
    case ReplyFault::NOT_A_REPLY: return garbled + "метка 0x54 вместо кода";
    case ReplyFault::BAD_CHECKSUM: return garbled + "контрольная сумма не сходится";
    case ReplyFault::ENDLESS: return garbled + "поток байтов без конца";
    case ReplyFault::CUT_READ_REPLY: return garbled + "ответ на чтение обрезан";
    case ReplyFault::NOT_SENT: return NOT_SENT_PREFIX + failure;
    case ReplyFault::NONE:
    case ReplyFault::SILENCE: break;
    }
    return {};
}

std::optional<EndingBox> engineMessage(const ExchangeResult& result)
{
    switch (result.ending) {
    case ExchangeEnding::NO_ANSWER:
        return EndingBox{withSecondLine(NO_ANSWER_TEXT, missText(result.lastMiss, result.portFailure)),
                         LINK_ERROR_CAPTION};
    case ExchangeEnding::SHIFT_OPEN: return EndingBox{SHIFT_OPEN_TEXT, ERROR_CAPTION};
    case ExchangeEnding::REFUSED: return EndingBox{REFUSED_TEXT, ERROR_CAPTION};
    case ExchangeEnding::BAD_DATA: return EndingBox{BAD_DATA_TEXT, ERROR_CAPTION};
    case ExchangeEnding::PORT_LOST:
        return EndingBox{withSecondLine("Порт " + result.lostPort + " пропал", result.portFailure), LINK_ERROR_CAPTION};
    case ExchangeEnding::SUCCESS:
    case ExchangeEnding::PORT_REFUSED:
    case ExchangeEnding::WRONG_PASSWORD:
    case ExchangeEnding::UNEXPECTED_ANSWER:
    case ExchangeEnding::TARIFFS_NOT_TAKEN:
    case ExchangeEnding::CANCELLED: break;
    }
    return std::nullopt;
}

bool isPartialWrite(const ExchangeResult& result)
{
    // Nine misses at tariff 1 end the write as done, with their own message naming what was taken.
    const bool ranToItsEnd =
        result.ending == ExchangeEnding::SUCCESS || result.ending == ExchangeEnding::TARIFFS_NOT_TAKEN;
    return !ranToItsEnd && !result.writtenLines.empty();
}

std::string partialWriteCause(const ExchangeResult& result)
{
    // The fallback takes in each ending without an engine message, SUCCESS included, so
    // isPartialWrite() has to be asked first.
    if (const std::optional<EndingBox> message = engineMessage(result)) return message->text;
    return CANCELLED_TEXT;  // Cancel, Esc, the close box, a signal
}

std::string takenLinesText(const ExchangeResult& result)
{
    std::string text = "Таксометр принял строки: " + lineNumbersText(result.writtenLines);
    if (!result.unconfirmedLines.empty()) text += "; не подтверждена: " + lineNumbersText(result.unconfirmedLines);
    return text;
}

std::string partialWriteText(const ExchangeResult& result)
{
    // The cause may itself span two lines, as after garbled answers, so the whole can be longer
    // than three.
    return std::string(PARTIAL_WRITE_TEXT) + "\n" + partialWriteCause(result) + "\n" + takenLinesText(result);
}

std::string lineNumbersText(const std::vector<int>& lines)
{
    std::string text;
    // Expects ascending numbers. For 1, 2, 3, 7, 8, 10 the first pass has i = 0 and last = 2 and
    // writes "1–3"; the next finds a run of two and writes "7, 8"; the last adds "10". A repeated
    // number ends a run and is written again, and an empty list gives an empty text.
    for (std::size_t i = 0; i < lines.size();) {
        std::size_t last = i;
        while (last + 1 < lines.size() && lines[last + 1] == lines[last] + 1) ++last;
        if (!text.empty()) text += ", ";
        text += std::to_string(lines[i]);
        if (last >= i + 2)
            text += "–" + std::to_string(lines[last]);
        else if (last == i + 1)
            text += ", " + std::to_string(lines[last]);
        // last is never below i, so each pass moves on by at least one number.
        i = last + 1;
    }
    return text;
}

}  // namespace taxi
