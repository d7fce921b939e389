#include "ui/meter_journal.h"

#include <filesystem>
#include <string>

#include "data/block_compare.h"
#include "files/file_reading.h"
#include "files/ini_profile.h"
#include "files/paths.h"
#include "files/settings_file.h"
#include "journal/blocks_seen.h"
#include "journal/exchange_journal.h"
#include "journal/exchange_outcome.h"
#include "journal/sha256.h"
#include "link/command_texts.h"
#include "link/port_names.h"
#include "ui/message_boxes.h"

namespace taxi {

namespace {

constexpr const char* JOURNAL_CAPTION = "Журнал работ";

ExchangeJournal* windowJournal = nullptr;
BlocksSeen blocksSeen;
bool warnedUnrecorded = false;

std::optional<int> recordedPort(int portNumber)
{
    if (portNumber <= 0) return std::nullopt;
    return portNumber;
}

std::string deviceOf(const SerialLine& line, int portNumber)
{
    return portNumber > 0 ? portDeviceName(line, portNumber).value_or("") : "";
}

// The settings file a write sends, when the block is that file's as the operator opened or saved
// it: its absolute path and the SHA-256 of its bytes as they are on the disk now. A block edited
// since, or a file that now holds another block, names no file: the block sent says it all.
void addSettingsFile(RecordStart& start, const DeviceData& block, const DocumentState& document)
{
    if (document.modified || document.fileName.empty() || document.fileName == READ_FROM_METER_NAME) return;
    std::string bytes;
    if (readWholeFile(document.fileName, LARGEST_SETTINGS_FILE, bytes) != FileRead::READ) return;
    IniProfile profile;
    const std::string digest = sha256Hex(bytes);
    if (profileOfFileBytes(std::move(bytes), profile) != IniReadStatus::READ) return;
    DeviceData inFile{};
    if (!loadSettingsFromProfile(profile, inFile) || !differingLines(inFile, block).empty()) return;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(pathFromUtf8(document.fileName), error);
    start.settingsPath = utf8FromPath(error ? pathFromUtf8(document.fileName) : absolute);
    start.settingsSha256 = digest;
}

}  // namespace

void installWindowJournal(ExchangeJournal* journal)
{
    windowJournal = journal;
    blocksSeen = {};
    warnedUnrecorded = false;
}

bool journalOpensForTheChange(QWidget* owner, const MeterCommandRow& command)
{
    if (!windowJournal || !changesTheMeter(recordCommandOf(command.command))) return true;
    const std::string failure = windowJournal->whyItCannotOpen();
    if (failure.empty()) return true;
    showErrorBox(owner, changeRefusedText(failure), JOURNAL_CAPTION);
    return false;
}

WindowRecord::WindowRecord(QWidget* owner, const WindowRecordFacts& facts) : owner_(owner), facts_(facts)
{
    begin(false);
}

void WindowRecord::begin(bool running)
{
    recordPort_ = facts_.portNumber;
    recordDevice_ = deviceOf(facts_.line, recordPort_);
    if (!windowJournal) return;
    RecordStart start;
    start.portNumber = recordedPort(recordPort_);
    start.device = recordDevice_;
    start.command = recordCommandOf(facts_.command.command);
    start.passwordKind = passwordKindOf(facts_.command.command);
    if (start.command == RecordCommand::WRITE) {
        start.blockSent = journalBlock(facts_.block);
        start.blockBefore = blocksSeen.before(start.portNumber, start.device);
        addSettingsFile(start, facts_.block, facts_.document);
    }
    if (start.command == RecordCommand::CLOCK) start.clockSent = clockSentText(facts_.clock);
    const JournalResult<std::int64_t> number = windowJournal->begin(start);
    if (number) {
        number_ = *number.value;
        return;
    }
    // A change not yet started is refused; one under way (the port changed) goes on unrecorded.
    if (changesTheMeter(start.command) && !running) {
        mayRun_ = false;
        showErrorBox(owner_, changeRefusedText(number.failure), JOURNAL_CAPTION);
        return;
    }
    warnUnrecorded(goesOnUnrecordedText(number.failure), changesTheMeter(start.command));
}

void WindowRecord::warnUnrecorded(const std::string& text, bool always)
{
    if (!always && warnedUnrecorded) return;
    if (!always) warnedUnrecorded = true;
    showWarningBox(owner_, text, JOURNAL_CAPTION);
}

void WindowRecord::close(const RecordEnd& end)
{
    if (!number_ || !windowJournal) return;
    const JournalStatus status = windowJournal->finish(*number_, end);
    number_.reset();
    if (!status)
        warnUnrecorded(status.failure + "\nЗапись об обмене осталась незавершенной",
                       changesTheMeter(recordCommandOf(facts_.command.command)));
}

std::function<void()> WindowRecord::portChanged(std::function<void()> updateTitle)
{
    return [this, updateTitle = std::move(updateTitle)] {
        if (updateTitle) updateTitle();
        const int chosen = facts_.portNumber;
        if (chosen == recordPort_ || !mayRun_) return;
        RecordEnd end;
        end.ending = RecordEnding::PORT_REFUSED;
        end.message = std::string(PORT_NOT_OPEN_TEXT) + "\nВыбран порт COM" + std::to_string(chosen);
        close(end);
        if (facts_.command.command == MeterCommand::WRITE) blocksSeen.written(recordedPort(recordPort_), recordDevice_);
        begin(true);
    };
}

void WindowRecord::finish(const ExchangeResult& result, const std::optional<DeviceData>& blockRead)
{
    RecordEnd end = recordEndOf(result, endingMessage(result, facts_.command));
    const std::optional<int> port = recordedPort(recordPort_);
    if (blockRead) {
        end.blockRead = journalBlock(*blockRead);
        blocksSeen.read(port, recordDevice_, *blockRead);
    }
    if (facts_.command.command == MeterCommand::WRITE) blocksSeen.written(port, recordDevice_);
    close(end);
}

void WindowRecord::finishLinkTest(const LinkTest& test)
{
    close(linkTestEnd({test.verdicts, test.answered, !test.portOpened, test.portFailure}));
}

}  // namespace taxi
