/*
 * Checks the journal command's words and option values before the journal is touched, and holds
 * its help texts. The checks report through a string: empty means accepted, otherwise it is the
 * Russian message for the operator. Single values are checked on their own; checkJournalOperands
 * then sets the action and judges the combination, so the options must already be stored in
 * JournalOptions when it runs. The help texts and the messages describe the same rules and have to
 * change together.
 */
#include "cli/journal/journal_options.h"

#include <charconv>

#include "cli/common/cli_options.h"
#include "journal/journal_record.h"
#include "journal/journal_time.h"

namespace taxi::cli {

namespace {

std::string quoted(const std::string& text) { return "«" + text + "»"; }

std::optional<std::int64_t> positiveNumber(const std::string& text)
{
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number: 12x stops before the x and is refused, as are 0, -3 and a
    // number too large for 64 bits. A leading plus is refused too, since from_chars does not take
    // one.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 1) return std::nullopt;
    return value;
}

// Written out by hand for the error message, while commandOfWord decides what is accepted; a word
// added there must be added here.
const char* const COMMAND_WORDS_TEXT = "read, write, verify, clock, password, test или restore";

}  // namespace

const char* const JOURNAL_HELP_SUMMARY =
    "  journal [show N | export | report | check]\n"
    "                             журнал работ: записи обо всех обменах с таксометрами\n";

const char* const JOURNAL_HELP_USAGE =
    "taxiprog-cli journal [show N | export --csv ФАЙЛ | export --html ФАЙЛ | report [--open] |\n"
    "                      check] [ПАРАМЕТРЫ]";

// Ends without a newline, unlike the summary and the examples. The journal's default place is
// given in each platform's own terms, joined in as literals, so the macro's arms must stay
// literals.
const char* const JOURNAL_HELP_WHAT =
    "Журнал работ: запись о каждом обмене с таксометром — когда, кто, на каком\n"
    "компьютере и порту, что просили, чем кончилось, блок настроек до и после.\n"
    "Без подкоманды — последние записи, новые сверху, по строке на запись: номер,\n"
    "местное время, порт, команда, таксометр (строка клише 1), итог, измененные\n"
    "строки. show N — запись N целиком: блоки и изменения по строкам списка.\n"
    "export --csv ФАЙЛ — таблица для Excel (UTF-8 с BOM, поля через «;»);\n"
    "export --html ФАЙЛ — отчет для проверяющего, для печати на A4. report — тот\n"
    "же отчет за последние 90 дней (или с --since) в новый временный файл, видный\n"
    "только этому пользователю; печатается его путь, с --open отчет открывается в\n"
    "браузере. Отбор по дате, порту, команде и таксометру — для списка, выгрузки\n"
    "и отчета. check — проверка цепочки записей: 0, если журнал цел, 1 и номер\n"
    "первой записи, которая не сходится. Журнал читается, но не меняется; записи\n"
    "в него делают команды, что обращаются к таксометру. Его файл —\n" TAXI_PLATFORM(
        "$XDG_DATA_HOME/taxiprog/journal.sqlite (без XDG_DATA_HOME —\n"
        "~/.local/share/taxiprog/journal.sqlite), ",
        "%LOCALAPPDATA%\\taxiprog\\journal.sqlite, ") "или файл из TAXIPROG_JOURNAL,\n"
                                                      "или --journal ФАЙЛ.";

const char* const JOURNAL_HELP_EXAMPLES = "  taxiprog-cli journal\n"
                                          "  taxiprog-cli journal --since 2025-01-01 --command write --json\n"
                                          "  taxiprog-cli journal show 12\n"
                                          "  taxiprog-cli journal export --html отчет.html --since 2025-01-01\n"
                                          "  taxiprog-cli journal report --open\n"
                                          "  taxiprog-cli journal check\n";

std::string journalDateError(const std::string& value)
{
    // Only tests that the text can be read; the span is thrown away and worked out again when the
    // filter is built, where the local zone is known.
    if (spanOfDateText(value)) return {};
    return "дата — ГГГГ-ММ-ДД или ГГГГ-ММ-ДД ЧЧ:ММ, а не " + quoted(value);
}

std::string journalCommandError(const std::string& value)
{
    if (commandOfWord(value)) return {};
    return "команда журнала — " + std::string(COMMAND_WORDS_TEXT) + ", а не " + quoted(value);
}

std::string journalListingError(const std::string& value, int& last)
{
    int count = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), count);
    // The limit is written only after the whole value has passed, so a refused one leaves the
    // earlier count in place. 0 is accepted and means all records; -1, 1000001 and 5x are refused.
    if (value.empty() || error != std::errc() || end != value.data() + value.size() || count < 0 || count > 1000000)
        return "число записей — от 0 (все) до 1000000, а не " + quoted(value);
    last = count;
    return {};
}

// The action is stored as soon as the first word is known, before the later checks, so after an
// error the options may be half filled and must not be run. portFilter tells whether a port was
// given, since the port is not among the journal's own options.
std::string checkJournalOperands(const std::vector<std::string>& operands, JournalOptions& journal, bool portFilter)
{
    using Action = JournalOptions::Action;
    if (operands.empty()) {
        journal.action = Action::LIST;
    } else if (operands[0] == "show") {
        if (operands.size() != 2) return "команде journal show нужен номер записи";
        const std::optional<std::int64_t> number = positiveNumber(operands[1]);
        if (!number) return "номер записи — целое число от 1, а не " + quoted(operands[1]);
        journal.action = Action::SHOW;
        journal.recordNumber = *number;
    } else if (operands[0] == "export" || operands[0] == "check" || operands[0] == "report") {
        if (operands.size() > 1) return "лишний аргумент " + quoted(operands[1]);
        journal.action = operands[0] == "export"  ? Action::EXPORT
                         : operands[0] == "check" ? Action::CHECK
                                                  : Action::REPORT;
        // Either file is enough and both may be given; exportRecords then fills them from one
        // pass.
        if (journal.action == Action::EXPORT && !journal.csv && !journal.html)
            return "команде journal export нужен --csv ФАЙЛ или --html ФАЙЛ";
    } else {
        return "после journal — show N, export, report или check, а не " + quoted(operands[0]);
    }
    if (journal.action != Action::EXPORT && (journal.csv || journal.html))
        return "--csv и --html относятся только к journal export";
    if (journal.action != Action::REPORT && journal.open) return "--open относится только к journal report";
    const bool filtered = journal.since || journal.until || journal.command || journal.meter || portFilter;
    // One record or the whole chain leaves nothing to select, so a filter is refused rather than
    // silently ignored. The list, export and report actions pass this test, and filterOf applies
    // the filters for all three.
    if ((journal.action == Action::SHOW || journal.action == Action::CHECK) && filtered)
        return "отбор записей (--since, --until, --port, --command, --meter) — только для списка и для export";
    // A given --last is recognised by its differing from the default, as the options keep only the
    // number.
    if (journal.action != Action::LIST && journal.last != DEFAULT_JOURNAL_LISTING)
        return "--last относится только к списку записей";
    return {};
}

}  // namespace taxi::cli
