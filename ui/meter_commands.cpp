#include "ui/meter_commands.h"

#include <optional>
#include <string>

#include "data/captions.h"
#include "forms/prompt_rules.h"
#include "data/write_limits.h"
#include "link/ending_texts.h"
#include "link/local_clock.h"
#include "link/transfer_layouts.h"
#include "ui/date_time_dialog.h"
#include "ui/exchange_window.h"
#include "ui/link_test_window.h"
#include "ui/meter_journal.h"
#include "ui/message_boxes.h"
#include "ui/password_prompt.h"
#include "ui/process_records.h"
#include "ui/window_command_table.h"

namespace taxi {

namespace {

// The access password typed becomes accessPassword; 0 after a Cancel.
int accessPrompt(const MainWindowLink& mainWindow)
{
    const std::optional<AccessPassword> typed = runPasswordPrompt(mainWindow.window, accessPassword);
    if (!typed) return 0;
    accessPassword = *typed;
    return 1;
}

// The new password, masked, typed twice; only the same entry both times becomes newPassword, so
// that one typo cannot lock the operator out of the meter. The first prompt opens with the last
// confirmed one, the second empty. Returns 0 after a Cancel or two different entries.
int newPasswordPrompts(const MainWindowLink& mainWindow, const std::string& caption)
{
    const std::optional<AccessPassword> typed = runPasswordPrompt(mainWindow.window, newPassword, caption);
    if (!typed) return 0;
    const std::optional<AccessPassword> again = runPasswordPrompt(mainWindow.window, {}, REPEAT_NEW_PASSWORD_CAPTION);
    if (!again) return 0;
    if (*again != *typed) {
        showErrorBox(mainWindow.window, PASSWORDS_DIFFER_TEXT, ERROR_CAPTION);
        return 0;
    }
    newPassword = *typed;
    return 1;
}

// What the command asks before its exchange, as what its exchange carries says; false after a
// refusal or a Cancel, when nothing is sent.
bool promptsAnswered(const MainWindowLink& mainWindow, const MeterCommandRow& command)
{
    // A value the line would change is refused before anything is asked or sent.
    if (command.carries == Carried::BLOCK)
        if (const std::optional<std::string> refusal = writeRefusalText(deviceData)) {
            showErrorBox(mainWindow.window, *refusal, ERROR_CAPTION);
            return false;
        }
    if (!journalOpensForTheChange(mainWindow.window, command)) return false;
    if (command.carries == Carried::NEW_PASSWORD &&
        !newPasswordPrompts(mainWindow, windowCommand(command.command).newPasswordPrompt))
        return false;
    if (!accessPrompt(mainWindow)) return false;
    if (command.carries == Carried::CLOCK) {
        const std::optional<ClockSetting> clock = runDateTimeDialog(mainWindow.window, localClockNow());
        if (!clock) return false;
        clockSetting = *clock;
    }
    return true;
}

// The box of message, with the text the ending tells.
void tell(const MainWindowLink& mainWindow, const CommandMessage& message, const std::string& text)
{
    switch (message.box) {
    case BoxKind::PLAIN: showPlainBox(mainWindow.window, text, message.caption); break;
    case BoxKind::WARNING: showWarningBox(mainWindow.window, text, message.caption); break;
    case BoxKind::ERROR: showErrorBox(mainWindow.window, text, message.caption); break;
    case BoxKind::NONE: break;
    }
}

DeviceData decodedReadBlock(const Reply& readReply)
{
    DeviceData block{};
    decodeReadReplyBlock(readReply, block);
    return block;
}

}  // namespace

void runMeterCommand(const MainWindowLink& mainWindow, const MeterCommandRow& command)
{
    const WindowRecordFacts facts{command, portNumber, deviceData, documentState, clockSetting, *mainWindow.line};
    if (command.operation == ExchangeOperation::NONE) {
        if (!accessPrompt(mainWindow)) return;
        WindowRecord record(mainWindow.window, facts);
        runLinkTestWindow(mainWindow.window, linkTest, processMeterRecords(*mainWindow.line),
                          record.portChanged(mainWindow.updateTitle));
        record.finishLinkTest(linkTest);
        return;
    }
    prepareExchange(exchange, command.operation);
    if (!promptsAnswered(mainWindow, command)) return;
    // The journal's record before the first frame; a change it cannot record does not start.
    WindowRecord record(mainWindow.window, facts);
    if (!record.mayRun()) return;
    // The title and the buttons follow the port as soon as the port dialog of a failed open sets it.
    const ExchangeResult result = runExchangeWindow(mainWindow.window, exchange, processMeterRecords(*mainWindow.line),
                                                    record.portChanged(mainWindow.updateTitle));
    const bool blockRead = result.ending == ExchangeEnding::SUCCESS && command.answer.holds == AnswerHolds::BLOCK;
    record.finish(result, blockRead ? std::optional<DeviceData>(decodedReadBlock(reply)) : std::nullopt);
    // The meter holds part of the new block and part of the old: one box says so, and why.
    if (isPartialWrite(result)) {
        showErrorBox(mainWindow.window, partialWriteText(result), ERROR_CAPTION);
        return;
    }
    const ExchangeEnding ending = result.ending;
    if (blockRead) {
        decodeReadReply(reply, deviceData, documentState);
        if (mainWindow.fillDataList) mainWindow.fillDataList();
        if (mainWindow.updateTitle) mainWindow.updateTitle();
    }
    tell(mainWindow, messageAfter(command, ending), toldText(command, ending, reply));
}

}  // namespace taxi
