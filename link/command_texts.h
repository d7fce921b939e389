// What the meter commands tell the operator when their exchange ends, the same in the window
// program and in taxiprog-cli: one text for each fact, so that the two never drift apart.
#pragma once

namespace taxi {

// The exchange's own endings, shown by the engine in its message boxes.
inline constexpr const char* NO_ANSWER_TEXT = "Нет ответа от таксометра";
inline constexpr const char* SHIFT_OPEN_TEXT = "Смена не закрыта\nПрограммирование запрещено";
inline constexpr const char* BAD_DATA_TEXT = "Неверные данные";
inline constexpr const char* PORT_NOT_OPEN_TEXT = "Порт не открывается :-(";
// A write or a new password answered INVALID_DATA, which the meter gives for a wrong access password.
inline constexpr const char* REFUSED_TEXT = "Таксометр отказал\nВероятная причина — неверный пароль доступа";
inline constexpr const char* LINK_ERROR_CAPTION = "Ошибка связи";
// How the misses before "no answer" failed, its second line, when they were answers after all.
inline constexpr const char* GARBLED_PREFIX = "Ответы искажены: ";
inline constexpr const char* NOT_SENT_PREFIX = "Запрос не отправлен: ";
// A cancelled exchange, as the cause of a partial write and in taxiprog-cli.
inline constexpr const char* CANCELLED_TEXT = "Обмен отменен";
// A write that ended without success after the meter took a request.
inline constexpr const char* PARTIAL_WRITE_TEXT = "Таксометр записан частично";
// A read answered with another code than the block's: the meter's answer to a wrong password.
inline constexpr const char* WRONG_PASSWORD_TEXT = "Неверный пароль доступа";
// A read that brought the block: said by taxiprog-cli and a trace's timeline, not by a box.
inline constexpr const char* READ_DONE_TEXT = "Считано из таксометра";
inline constexpr const char* WRITE_DONE_TEXT = "Данные успешно записаны в таксометре";
// Nine misses at tariff 1 end a write as done, yet no tariff reached the meter.
inline constexpr const char* TARIFFS_NOT_TAKEN_TEXT = "Клише записаны в таксометре\nТарифы таксометр не принял";
inline constexpr const char* CLOCK_SET_TEXT = "Дата и время установлены";
inline constexpr const char* CLOCK_NOT_SET_TEXT = "Не получилось";

}  // namespace taxi
