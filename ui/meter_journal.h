// The window program's workshop journal: the one its entry opens, and the record each meter command
// keeps of its exchange. A record is begun before the exchange window opens, so before its first
// frame, and finished with the ending the operator was shown. A command that changes the meter is
// refused with a box when the journal takes no record; the others go on after one warning box in
// the program's run. Of a write, the block the meter held before is the one the last read of the
// same port in this run brought, where there was one.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "data/device_data.h"
#include "journal/journal_record.h"
#include "link/exchange_ending.h"
#include "link/link_test.h"
#include "link/meter_command_table.h"
#include "link/transfer_layouts.h"
#include "link/serial_port.h"

class QWidget;

namespace taxi {

class ExchangeJournal;

// The journal the program's entry opened; nullptr (as in tests of the commands alone) records
// nothing and refuses nothing. Installing one also forgets the blocks read and the warning given.
void installWindowJournal(ExchangeJournal* journal);

// False, with the refusal's box shown over owner, when command changes the meter and the journal
// does not open: asked before the command's prompts, so that nobody types a password for a change
// the journal would refuse.
bool journalOpensForTheChange(QWidget* owner, const MeterCommandRow& command);

// What the command's record is made of, as the command is about to run it.
struct WindowRecordFacts {
    const MeterCommandRow& command;
    const int& portNumber;          // followed through the port dialog of a failed open
    const DeviceData& block;        // what a write sends
    const DocumentState& document;  // a write's settings file, when the block is that file's
    const ClockSetting& clock;      // what the clock command sends
    const SerialLine& line;         // the line, whose names give the port's device
};

class WindowRecord {
public:
    // Begins the record; a refusal or the warning is shown over owner.
    WindowRecord(QWidget* owner, const WindowRecordFacts& facts);
    WindowRecord(const WindowRecord&) = delete;
    WindowRecord& operator=(const WindowRecord&) = delete;

    // False when the command must not run: a change the journal could not record.
    bool mayRun() const { return mayRun_; }

    // Called after each run of the port dialog of a failed open (then updateTitle): when it chose
    // another port, this record ends there (the port did not open) and the next begins on that
    // port, so that each record names the port its frames went to.
    std::function<void()> portChanged(std::function<void()> updateTitle);

    // The exchange's ending, as shown; blockRead: what a successful read brought.
    void finish(const ExchangeResult& result, const std::optional<DeviceData>& blockRead);
    // The link test's ending, from its verdicts.
    void finishLinkTest(const LinkTest& test);

private:
    // running: the exchange is under way already, so a journal that fails now can only be warned of.
    void begin(bool running);
    void close(const RecordEnd& end);
    // One warning in the program's run for the exchanges that change nothing; always for a change.
    void warnUnrecorded(const std::string& text, bool always);

    QWidget* owner_;
    WindowRecordFacts facts_;
    std::optional<std::int64_t> number_;
    int recordPort_ = 0;
    std::string recordDevice_;
    bool mayRun_ = true;
};

}  // namespace taxi
