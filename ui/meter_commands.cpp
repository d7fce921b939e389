#include "ui/meter_commands.h"

#include <string>

#include "link/request_frame.h"
#include "link/transfer_layouts.h"
#include "ui/date_time_dialog.h"
#include "ui/exchange_window.h"
#include "ui/link_test_window.h"
#include "ui/message_boxes.h"
#include "ui/password_prompt.h"

namespace taxi {

namespace {

constexpr const char* ERROR_CAPTION_TEXT = "Ошибка";
constexpr const char* DONE_CAPTION = "Ок";  // Cyrillic О and к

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

std::uint8_t replyCode() { return reply.buffer[1]; }

}  // namespace

void readCommand(const MainWindowLink& mainWindow)
{
    prepareExchange(ExchangeOperation::READ);
    if (!accessPrompt(mainWindow)) return;
    if (!runExchangeWindow(mainWindow.window)) return;
    // Any accepted reply ends the read well; only the settings code carries the block, and
    // the meter answers a wrong password with another one.
    if (replyCode() != SETTINGS_FOLLOW) {
        showErrorBox(mainWindow.window, "Неверный пароль доступа", ERROR_CAPTION_TEXT);
        return;
    }
    decodeReadReply();
    if (mainWindow.fillDataList) mainWindow.fillDataList();
    if (mainWindow.updateTitle) mainWindow.updateTitle();
}

void writeCommand(const MainWindowLink& mainWindow)
{
    prepareExchange(ExchangeOperation::WRITE);
    if (!accessPrompt(mainWindow)) return;
    if (!runExchangeWindow(mainWindow.window)) return;
    if (replyCode() != WRITE_DONE) return;
    // Nine misses at tariff 1 end the write as done, yet no tariff reached the meter:
    // the operator must not read that as a full success.
    if (writeTariffsNotTaken)
        showWarningBox(mainWindow.window, "Клише записаны в таксометре\nТарифы таксометр не принял", "Внимание");
    else
        showPlainBox(mainWindow.window, "Данные успешно записаны в таксометре", "Ok");  // Latin O and k
}

void dateTimeCommand(const MainWindowLink& mainWindow)
{
    prepareExchange(ExchangeOperation::DATE_TIME);
    if (!accessPrompt(mainWindow)) return;
    if (!runDateTimeDialog(mainWindow.window)) return;
    if (runExchangeWindow(mainWindow.window))
        showPlainBox(mainWindow.window, "Дата и время установлены", DONE_CAPTION);
    else
        showErrorBox(mainWindow.window, "Не получилось", "Ошибка!");
}

void passwordCommand(const MainWindowLink& mainWindow, ExchangeOperation operation)
{
    const PasswordCommandTexts* texts = passwordCommandTexts(operation);
    if (!texts) return;
    prepareExchange(operation);
    if (!runPasswordPrompt(mainWindow.window, &newPassword.value, &newPassword.digitCount, texts->prompt)) return;
    if (!accessPrompt(mainWindow)) return;
    if (runExchangeWindow(mainWindow.window)) showPlainBox(mainWindow.window, texts->success, DONE_CAPTION);
}

void linkTestCommand(const MainWindowLink& mainWindow)
{
    if (!accessPrompt(mainWindow)) return;
    runLinkTestWindow(mainWindow.window);
}

}  // namespace taxi
