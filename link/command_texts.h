// What the meter commands tell the operator when their exchange ends, the same in the window
// program and in taxiprog-cli: one text for each fact, so that the two never drift apart.
#pragma once

#include "link/exchange_engine.h"

namespace taxi {

// A read answered with another code than the block's: the meter's answer to a wrong password.
inline constexpr const char* WRONG_PASSWORD_TEXT = "Неверный пароль доступа";
inline constexpr const char* WRITE_DONE_TEXT = "Данные успешно записаны в таксометре";
// Nine misses at tariff 1 end a write as done, yet no tariff reached the meter.
inline constexpr const char* TARIFFS_NOT_TAKEN_TEXT = "Клише записаны в таксометре\nТарифы таксометр не принял";
inline constexpr const char* CLOCK_SET_TEXT = "Дата и время установлены";
inline constexpr const char* CLOCK_NOT_SET_TEXT = "Не получилось";

// The prompt for the new password of one password command, and its text after the exchange.
struct PasswordCommandTexts {
    ExchangeOperation operation;
    const char* prompt;
    const char* success;
};

inline constexpr PasswordCommandTexts PASSWORD_COMMANDS[] = {
    {ExchangeOperation::PASSWORD_TAXIMETER, "Введите новый пароль таксометра", "Пароль таксометра установлен"},
    {ExchangeOperation::PASSWORD_SHIFT, "Введите новый пароль сменного отчета", "Пароль сменного отчета установлен"},
    {ExchangeOperation::PASSWORD_ADMIN, "Введите новый пароль администратора", "Пароль администратора установлен"},
};

// The texts of a password operation; nullptr for any other operation.
constexpr const PasswordCommandTexts* passwordCommandTexts(ExchangeOperation operation)
{
    for (const PasswordCommandTexts& texts : PASSWORD_COMMANDS)
        if (texts.operation == operation) return &texts;
    return nullptr;
}

}  // namespace taxi
