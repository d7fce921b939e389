#include "ui/meter_commands.h"

#include <string>

#include "data/captions.h"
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

struct PasswordCommandTexts {
    ExchangeOperation operation;
    const char* prompt;
    const char* success;
};

constexpr PasswordCommandTexts PASSWORD_COMMANDS[] = {
    {ExchangeOperation::PASSWORD_TAXIMETER, "Введите новый пароль таксометра", "Пароль таксометра установлен"},
    {ExchangeOperation::PASSWORD_SHIFT, "Введите новый пароль сменного отчета", "Пароль сменного отчета установлен"},
    {ExchangeOperation::PASSWORD_ADMIN, "Введите новый пароль администратора", "Пароль администратора установлен"},
};

const PasswordCommandTexts* passwordCommandTexts(ExchangeOperation operation)
{
    for (const auto& texts : PASSWORD_COMMANDS)
        if (texts.operation == operation) return &texts;
    return nullptr;
}

int accessPrompt(const MainWindowLink& mainWindow) { return runPasswordPrompt(mainWindow.window); }

int runExchange(const MainWindowLink& mainWindow)
{
    return runExchangeWindow(mainWindow.window, exchange, processMeterRecords());
}

}  // namespace

void readCommand(const MainWindowLink& mainWindow)
{
    prepareExchange(exchange, ExchangeOperation::READ);
    if (!accessPrompt(mainWindow)) return;
    if (!runExchange(mainWindow)) return;
    // Any accepted reply ends the read well; only the settings code carries the block, and
    // the meter answers a wrong password with another one.
    if (replyCode(reply) != ReplyCode::SETTINGS_FOLLOW) {
        showErrorBox(mainWindow.window, "Неверный пароль доступа", ERROR_CAPTION);
        return;
    }
    decodeReadReply(reply, deviceData, documentState);
    if (mainWindow.fillDataList) mainWindow.fillDataList();
    if (mainWindow.updateTitle) mainWindow.updateTitle();
}

void writeCommand(const MainWindowLink& mainWindow)
{
    prepareExchange(exchange, ExchangeOperation::WRITE);
    if (!accessPrompt(mainWindow)) return;
    if (!runExchange(mainWindow)) return;
    if (replyCode(reply) != WRITE_DONE) return;
    // Nine misses at tariff 1 end the write as done, yet no tariff reached the meter:
    // the operator must not read that as a full success.
    if (exchange.writeTariffsNotTaken)
        showWarningBox(mainWindow.window, "Клише записаны в таксометре\nТарифы таксометр не принял", "Внимание");
    else
        showPlainBox(mainWindow.window, "Данные успешно записаны в таксометре", "Ok");  // Latin O and k
}

void dateTimeCommand(const MainWindowLink& mainWindow)
{
    prepareExchange(exchange, ExchangeOperation::DATE_TIME);
    if (!accessPrompt(mainWindow)) return;
    if (!runDateTimeDialog(mainWindow.window)) return;
    if (runExchange(mainWindow))
        showPlainBox(mainWindow.window, "Дата и время установлены", DONE_CAPTION);
    else
        showErrorBox(mainWindow.window, "Не получилось", "Ошибка!");
}

void passwordCommand(const MainWindowLink& mainWindow, ExchangeOperation operation)
{
    const PasswordCommandTexts* texts = passwordCommandTexts(operation);
    if (!texts) return;
    prepareExchange(exchange, operation);
    if (!runPasswordPrompt(mainWindow.window, &newPassword.value, &newPassword.digitCount, texts->prompt)) return;
    if (!accessPrompt(mainWindow)) return;
    if (runExchange(mainWindow)) showPlainBox(mainWindow.window, texts->success, DONE_CAPTION);
}

void linkTestCommand(const MainWindowLink& mainWindow)
{
    if (!accessPrompt(mainWindow)) return;
    runLinkTestWindow(mainWindow.window, linkTest, processMeterRecords());
}

}  // namespace taxi
