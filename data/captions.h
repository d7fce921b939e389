// Message-box captions that several commands share.
#pragma once

namespace taxi {

inline constexpr const char* ERROR_CAPTION = "Ошибка";
inline constexpr const char* DONE_CAPTION = "Ок";  // Cyrillic О and к
inline constexpr const char* WARNING_CAPTION = "Внимание";

}  // namespace taxi
