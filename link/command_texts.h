// What the meter commands tell the operator when their exchange ends, the same in the window
// program and in taxiprog-cli: one text for each fact, so that the two never drift apart.
#pragma once

#include <cstdint>

#include "link/exchange_engine.h"
#include "link/request_frame.h"

namespace taxi {

// The exchange's own endings, shown by the engine in its message boxes.
inline constexpr const char* NO_ANSWER_TEXT = "Нет ответа от таксометра";
inline constexpr const char* SHIFT_OPEN_TEXT = "Смена не закрыта\nПрограммирование запрещено";
inline constexpr const char* BAD_DATA_TEXT = "Неверные данные";
inline constexpr const char* PORT_NOT_OPEN_TEXT = "Порт не открывается :-(";
// A read answered with another code than the block's: the meter's answer to a wrong password.
inline constexpr const char* WRONG_PASSWORD_TEXT = "Неверный пароль доступа";
inline constexpr const char* WRITE_DONE_TEXT = "Данные успешно записаны в таксометре";
// Nine misses at tariff 1 end a write as done, yet no tariff reached the meter.
inline constexpr const char* TARIFFS_NOT_TAKEN_TEXT = "Клише записаны в таксометре\nТарифы таксометр не принял";
inline constexpr const char* CLOCK_SET_TEXT = "Дата и время установлены";
inline constexpr const char* CLOCK_NOT_SET_TEXT = "Не получилось";

// One password command: its request, its name in a line trace (the main window's button), the
// prompt for the new password, and its text after the exchange.
struct PasswordCommandTexts {
    ExchangeOperation operation;
    std::uint8_t command;
    const char* name;
    const char* prompt;
    const char* success;
};

inline constexpr PasswordCommandTexts PASSWORD_COMMANDS[] = {
    {ExchangeOperation::PASSWORD_TAXIMETER, CommandCode::SET_TAXIMETER_PASSWORD, "пароль такс.",
     "Введите новый пароль таксометра", "Пароль таксометра установлен"},
    {ExchangeOperation::PASSWORD_SHIFT, CommandCode::SET_SHIFT_PASSWORD, "пароль СО",
     "Введите новый пароль сменного отчета", "Пароль сменного отчета установлен"},
    {ExchangeOperation::PASSWORD_ADMIN, CommandCode::SET_ADMIN_PASSWORD, "пароль админ.",
     "Введите новый пароль администратора", "Пароль администратора установлен"},
};

// The texts of a password operation; nullptr for any other operation.
constexpr const PasswordCommandTexts* passwordCommandTexts(ExchangeOperation operation)
{
    for (const PasswordCommandTexts& texts : PASSWORD_COMMANDS)
        if (texts.operation == operation) return &texts;
    return nullptr;
}

// The texts of the password command that sends command; nullptr for any other command.
constexpr const PasswordCommandTexts* passwordCommandTextsOf(std::uint8_t command)
{
    for (const PasswordCommandTexts& texts : PASSWORD_COMMANDS)
        if (texts.command == command) return &texts;
    return nullptr;
}

}  // namespace taxi
