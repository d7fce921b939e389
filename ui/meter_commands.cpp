#include "ui/meter_commands.h"

#include <optional>
#include <string>

#include "data/captions.h"
#include "data/prompt_rules.h"
#include "data/write_limits.h"
#include "link/command_texts.h"
#include "link/request_frame.h"
#include "link/transfer_layouts.h"
#include "ui/date_time_dialog.h"
#include "ui/exchange_window.h"
#include "ui/link_test_window.h"
#include "ui/message_boxes.h"
#include "ui/password_prompt.h"
#include "ui/process_records.h"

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

ExchangeEnding runExchange(const MainWindowLink& mainWindow)
{
    return runExchangeWindow(mainWindow.window, exchange, processMeterRecords()).ending;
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
    if (again->value != typed->value || again->digitCount != typed->digitCount) {
        showErrorBox(mainWindow.window, PASSWORDS_DIFFER_TEXT, ERROR_CAPTION);
        return 0;
    }
    newPassword = *typed;
    return 1;
}

}  // namespace

void readCommand(const MainWindowLink& mainWindow)
{
    prepareExchange(exchange, ExchangeOperation::READ);
    if (!accessPrompt(mainWindow)) return;
    const ExchangeEnding ending = runExchange(mainWindow);
    if (ending == ExchangeEnding::WRONG_PASSWORD) showErrorBox(mainWindow.window, WRONG_PASSWORD_TEXT, ERROR_CAPTION);
    if (ending != ExchangeEnding::SUCCESS) return;
    decodeReadReply(reply, deviceData, documentState);
    if (mainWindow.fillDataList) mainWindow.fillDataList();
    if (mainWindow.updateTitle) mainWindow.updateTitle();
}

void writeCommand(const MainWindowLink& mainWindow)
{
    prepareExchange(exchange, ExchangeOperation::WRITE);
    // A value the line would change is refused before anything is asked or sent.
    if (const std::optional<std::string> refusal = writeRefusalText(deviceData)) {
        showErrorBox(mainWindow.window, *refusal, ERROR_CAPTION);
        return;
    }
    if (!accessPrompt(mainWindow)) return;
    const ExchangeEnding ending = runExchange(mainWindow);
    // Nine misses at tariff 1 end the write as done, yet no tariff reached the meter:
    // the operator must not read that as a full success.
    if (ending == ExchangeEnding::TARIFFS_NOT_TAKEN)
        showWarningBox(mainWindow.window, TARIFFS_NOT_TAKEN_TEXT, "Внимание");
    else if (ending == ExchangeEnding::SUCCESS)
        showPlainBox(mainWindow.window, WRITE_DONE_TEXT, "Ok");  // Latin O and k
}

void dateTimeCommand(const MainWindowLink& mainWindow)
{
    prepareExchange(exchange, ExchangeOperation::DATE_TIME);
    if (!accessPrompt(mainWindow)) return;
    const std::optional<ClockSetting> clock = runDateTimeDialog(mainWindow.window, localClock());
    if (!clock) return;
    clockSetting = *clock;
    if (runExchange(mainWindow) == ExchangeEnding::SUCCESS)
        showPlainBox(mainWindow.window, CLOCK_SET_TEXT, DONE_CAPTION);
    else
        showErrorBox(mainWindow.window, CLOCK_NOT_SET_TEXT, "Ошибка!");
}

void passwordCommand(const MainWindowLink& mainWindow, ExchangeOperation operation)
{
    const PasswordCommandTexts* texts = passwordCommandTexts(operation);
    if (!texts) return;
    prepareExchange(exchange, operation);
    if (!newPasswordPrompts(mainWindow, texts->prompt)) return;
    if (!accessPrompt(mainWindow)) return;
    if (runExchange(mainWindow) == ExchangeEnding::SUCCESS)
        showPlainBox(mainWindow.window, texts->success, DONE_CAPTION);
}

void linkTestCommand(const MainWindowLink& mainWindow)
{
    if (!accessPrompt(mainWindow)) return;
    runLinkTestWindow(mainWindow.window, linkTest, processMeterRecords());
}

}  // namespace taxi
