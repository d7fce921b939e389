#include "journal/exchange_outcome.h"

#include "data/russian_plural.h"
#include "link/command_texts.h"
#include "link/ending_texts.h"

namespace taxi {

namespace {

void addLine(std::string& text, const std::string& line)
{
    if (line.empty()) return;
    text += (text.empty() ? "" : "\n") + line;
}

}  // namespace

RecordCommand recordCommandOf(MeterCommand command)
{
    switch (command) {
    case MeterCommand::READ: return RecordCommand::READ;
    case MeterCommand::WRITE: return RecordCommand::WRITE;
    case MeterCommand::DATE_TIME: return RecordCommand::CLOCK;
    case MeterCommand::TAXIMETER_PASSWORD:
    case MeterCommand::SHIFT_PASSWORD:
    case MeterCommand::ADMIN_PASSWORD: return RecordCommand::PASSWORD;
    case MeterCommand::LINK_TEST: return RecordCommand::LINK_TEST;
    }
    return RecordCommand::READ;
}

std::optional<PasswordKind> passwordKindOf(MeterCommand command)
{
    switch (command) {
    case MeterCommand::TAXIMETER_PASSWORD: return PasswordKind::TAXIMETER;
    case MeterCommand::SHIFT_PASSWORD: return PasswordKind::SHIFT;
    case MeterCommand::ADMIN_PASSWORD: return PasswordKind::ADMIN;
    case MeterCommand::READ:
    case MeterCommand::WRITE:
    case MeterCommand::DATE_TIME:
    case MeterCommand::LINK_TEST: break;
    }
    return std::nullopt;
}

RecordEnding recordEndingOf(const ExchangeResult& result)
{
    if (isPartialWrite(result)) return RecordEnding::PARTIAL;
    switch (result.ending) {
    case ExchangeEnding::SUCCESS: return RecordEnding::DONE;
    // The header lines taken, no tariff: what was asked was done in part.
    case ExchangeEnding::TARIFFS_NOT_TAKEN: return RecordEnding::PARTIAL;
    case ExchangeEnding::NO_ANSWER: return RecordEnding::NO_ANSWER;
    case ExchangeEnding::PORT_REFUSED: return RecordEnding::PORT_REFUSED;
    case ExchangeEnding::WRONG_PASSWORD:
    case ExchangeEnding::SHIFT_OPEN:
    case ExchangeEnding::REFUSED:
    case ExchangeEnding::BAD_DATA: return RecordEnding::REFUSED;
    case ExchangeEnding::PORT_LOST:
    case ExchangeEnding::UNEXPECTED_ANSWER: return RecordEnding::FAILED;
    case ExchangeEnding::CANCELLED: return RecordEnding::CANCELLED;
    }
    return RecordEnding::FAILED;
}

RecordEnd recordEndOf(const ExchangeResult& result, std::string message)
{
    RecordEnd end;
    end.ending = recordEndingOf(result);
    end.message = std::move(message);
    end.linesWritten = result.writtenLines;
    end.linesUnconfirmed = result.unconfirmedLines;
    return end;
}

std::string endingMessage(const ExchangeResult& result, const MeterCommandRow& command)
{
    if (isPartialWrite(result)) return partialWriteText(result);
    std::string text;
    if (const std::optional<EndingBox> box = engineMessage(result)) addLine(text, box->text);
    if (result.ending == ExchangeEnding::PORT_REFUSED)
        addLine(text, std::string(PORT_NOT_OPEN_TEXT) + (result.portFailure.empty() ? "" : ": " + result.portFailure));
    if (result.ending == ExchangeEnding::CANCELLED) addLine(text, CANCELLED_TEXT);
    if (const char* after = messageAfter(command, result.ending).text) addLine(text, after);
    return text;
}

std::string linkTestText(int answered, int verdicts)
{
    return "Таксометр ответил в " + std::to_string(answered) + " из " +
           countText(verdicts, "цикла", "циклов", "циклов");
}

RecordEnd linkTestEnd(const LinkTestVerdicts& test)
{
    RecordEnd end;
    if (test.portRefused) {
        end.ending = RecordEnding::PORT_REFUSED;
        end.message = std::string(PORT_NOT_OPEN_TEXT) + (test.portFailure.empty() ? "" : ": " + test.portFailure);
    } else if (test.verdicts == 0) {
        end.ending = RecordEnding::CANCELLED;
        end.message = "Проверка связи отменена до первого ответа";
    } else {
        end.ending = test.answered == test.verdicts ? RecordEnding::DONE : RecordEnding::NO_ANSWER;
        end.message = linkTestText(test.answered, test.verdicts);
    }
    return end;
}

}  // namespace taxi
