/*
 * Turns the outcome of a save into the Russian text shown to the operator. One switch maps each
 * failure to a fixed phrase; only a system error and a foreign link draw on the strings carried in
 * the result. Nothing is stored, and a successful result gives an empty string.
 */
#include "files/save_failure.h"

namespace taxi {

namespace {

// Each part is added only when known: detail "root" and link "/a/b" give "ссылка другого
// пользователя (root): «/a/b»".
std::string foreignLinkReason(const SaveResult& result)
{
    std::string text = FOREIGN_LINK_TEXT;
    if (!result.detail.empty()) text += " (" + result.detail + ")";
    if (!result.link.empty()) text += ": «" + result.link + "»";
    return text;
}

}  // namespace

std::string saveFailureReason(const SaveResult& result)
{
    switch (result.failure) {
    case SaveFailure::NONE: return {};
    // The fallback keeps the text non-empty when no system message was recorded.
    case SaveFailure::SYSTEM_ERROR: return result.detail.empty() ? "ошибка системы" : result.detail;
    case SaveFailure::FOLDER_NOT_WRITABLE: return FOLDER_NOT_WRITABLE_TEXT;
    case SaveFailure::FOREIGN_LINK: return foreignLinkReason(result);
    case SaveFailure::NO_ACCESS: return "нет прав доступа к файлу";
    case SaveFailure::READ_ONLY_DISK: return "диск доступен только для чтения";
    case SaveFailure::NO_SPACE: return "нет места на диске";
    case SaveFailure::NO_FOLDER: return "нет такой папки";
    case SaveFailure::NO_FILE: return "нет такого файла";
    case SaveFailure::FOLDER_AT_NAME: return "на месте файла стоит папка";
    case SaveFailure::NOT_A_FILE: return "на месте файла стоит не обычный файл (канал, устройство)";
    // The size is fixed text, since the result carries no limit; it doesn't follow the caller's
    // largestOld.
    case SaveFailure::TOO_LARGE: return "файл больше 1 МиБ";
    case SaveFailure::UTF16: return "старый файл в UTF-16, и его строки пропали бы";
    case SaveFailure::NUL_BYTE: return "в старом файле есть байт NUL, и его строки пропали бы";
    case SaveFailure::CONTENT_REFUSED: return "старый файл не читается как файл настроек, и его строки пропали бы";
    case SaveFailure::KEPT:
        return "файл не загрузился при запуске, а его резервная копия не создана: он оставлен как был";
    case SaveFailure::STOPPED: return "запись прервана";
    }
    // Reached only by a value without a case above.
    return "ошибка системы";
}

}  // namespace taxi
