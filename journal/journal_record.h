// What one record of the workshop journal holds: one exchange with a meter, from before its first
// frame to its ending. The record is opened with what is known before the exchange (RecordStart)
// and closed with how it ended (RecordEnd); a record never closed reads as unfinished.
//
// No field can hold a password, a frame or a checksum over one: a password command keeps only
// which password it set, and the blocks are the settings block, which holds none.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/block_fields.h"
#include "data/device_data.h"
#include "link/transfer_layouts.h"

namespace taxi {

// The exchanges a record is kept for, by the word the journal stores.
enum class RecordCommand { READ, WRITE, VERIFY, CLOCK, PASSWORD, LINK_TEST, RESTORE };
// Which of the meter's three passwords a password command set.
enum class PasswordKind { TAXIMETER, SHIFT, ADMIN };
// How the exchange ended, as the journal tells it apart; the message says it in the program's words.
enum class RecordEnding {
    DONE,          // what was asked was done
    PARTIAL,       // a write the meter took only part of
    DIFFERENT,     // a verify, or a write's read-back, found other values in the meter
    NO_ANSWER,     // the meter did not answer
    PORT_REFUSED,  // the port did not open
    REFUSED,       // the meter refused: a wrong password, the shift open, bad data
    CANCELLED,     // the operator cancelled
    FAILED,        // any other failure
};

// The words stored in the file, which --command and the JSON take too; nothing for a word that is
// none of them.
const char* commandWord(RecordCommand command);
std::optional<RecordCommand> commandOfWord(std::string_view word);
const char* passwordKindWord(PasswordKind kind);
std::optional<PasswordKind> passwordKindOfWord(std::string_view word);
const char* endingWord(RecordEnding ending);
std::optional<RecordEnding> endingOfWord(std::string_view word);

// The same in Russian, for the operator and the inspector.
const char* commandText(RecordCommand command);
const char* passwordKindText(PasswordKind kind);  // "пароль таксометра"
const char* endingText(RecordEnding ending);
inline constexpr const char* UNFINISHED_TEXT = "не завершено";

// The settings block's bytes as the journal keeps them: the header lines' 120 bytes (code page
// 866), then every number as four bytes, most significant first: the tariffs' amounts in the
// order of TARIFF_AMOUNTS, the switch-on times, the pulse count.
inline constexpr std::size_t JOURNAL_BLOCK_BYTES = 276;

// A settings block in the journal: the 17 list lines as the list shows them without their
// numbers ("Тариф 1: ..."), readable by anyone who opens the file, and its bytes, from which the
// very block comes back.
struct JournalBlock {
    std::array<std::string, DATA_LINE_COUNT> lines;
    std::string bytes;
    bool operator==(const JournalBlock&) const = default;
};

JournalBlock journalBlock(const DeviceData& block);
// The block the bytes hold; nothing when they are not JOURNAL_BLOCK_BYTES long.
std::optional<DeviceData> deviceDataOf(const JournalBlock& block);
// The lines joined by line feeds, as the file stores them, and back (nothing unless 17 lines).
std::string joinedLines(const JournalBlock& block);
std::optional<std::array<std::string, DATA_LINE_COUNT>> splitLines(std::string_view text);

// The date and time a clock command sends, as "2025-01-03 17:05:00" (a two-digit year is of 2000).
std::string clockSentText(const ClockSetting& clock);

struct RecordStart {
    std::int64_t startedAtMs = 0;  // UTC, from 1970
    std::string program;           // "taxiprog", "taxiprog-cli"
    std::string programVersion;
    std::string osUser;
    std::string host;
    std::optional<int> portNumber;  // COMn; nothing for a device named directly
    std::string device;             // the device behind it, as the system names it
    RecordCommand command = RecordCommand::READ;
    std::optional<PasswordKind> passwordKind;   // a password command: which one, never its value
    std::optional<std::string> settingsPath;    // the settings file a write sends (UTF-8)
    std::optional<std::string> settingsSha256;  // its SHA-256 as 64 hex digits
    std::optional<std::string> clockSent;       // clockSentText of what a clock command sends
    std::optional<JournalBlock> blockSent;      // what a write sends
    std::optional<JournalBlock> blockBefore;    // what the meter held before a write, where known
    bool operator==(const RecordStart&) const = default;
};

struct RecordEnd {
    std::int64_t endedAtMs = 0;  // UTC, from 1970
    RecordEnding ending = RecordEnding::FAILED;
    std::string message;                    // as the program showed it
    std::vector<int> linesWritten;          // a write: the list lines (1..17) the meter acknowledged
    std::vector<int> linesUnconfirmed;      // a write: the lines sent whose acknowledgement never came
    std::optional<int> exitCode;            // taxiprog-cli's exit status
    std::optional<JournalBlock> blockRead;  // what a read, or a verify's or a write's read-back, got
    bool operator==(const RecordEnd&) const = default;
};

// A list line whose value the exchange changed, with the value before and after.
struct LineChange {
    int line = 0;  // 1..17
    std::string before;
    std::string after;
    bool confirmed = true;  // false: sent, but neither acknowledged nor read back
    bool operator==(const LineChange&) const = default;
};

struct JournalRecord {
    std::int64_t number = 0;  // from 1, never reused
    RecordStart start;
    std::optional<RecordEnd> end;  // nothing: unfinished (still running, or its program was killed)
    std::vector<LineChange> changes;
};

// The lines an exchange changed, where the block before is known: against the block read back
// when there is one, otherwise against the block sent on the lines the meter acknowledged or was
// sent unconfirmed. Lines compare as taxiprog-cli's verify compares them.
std::vector<LineChange> lineChanges(const RecordStart& start, const RecordEnd& end);

// The meter, as the workshop tells meters apart: header line 1 as the list shows it, without
// trailing blanks, of the block read, else the block before, else the block sent; "" when none.
std::string meterOf(const RecordStart& start, const std::optional<RecordEnd>& end);
std::string meterOf(const JournalBlock& block);
// The same from a block's first list line ("Клише 1:ТАКСИ ..."), or from its lines as the file
// keeps them, joined: what comes before the first line feed.
std::string meterOfLines(std::string_view lines);

// Whether the meter's text holds part, Latin and Cyrillic letters in either case alike.
bool meterHolds(std::string_view meter, std::string_view part);

}  // namespace taxi
