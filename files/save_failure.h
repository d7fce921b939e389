// Why a file could not be saved, as far as the system says: the reason every failure box and
// every failure line of taxiprog-cli gives, so that no save fails without a word on why.
#pragma once

#include <string>

namespace taxi {

enum class SaveFailure {
    NONE,
    SYSTEM_ERROR,         // the system's own message is in the detail
    FOLDER_NOT_WRITABLE,  // the folder takes no new file, and the file cannot be written in place
    FOREIGN_LINK,         // another user's link stands at the name; the detail names its owner
    NO_ACCESS,            // the file may not be written or read by this user
    READ_ONLY_DISK,       // the file system is mounted read-only
    NO_SPACE,             // the disk, or the user's quota, is full
    NO_FOLDER,            // the folder the file should be in does not exist
    NO_FILE,              // the file to be copied or written over does not exist
    FOLDER_AT_NAME,       // a folder stands where the file should be
    NOT_A_FILE,           // a pipe, a device or a socket stands where the file should be
    TOO_LARGE,            // the old file, or the new one, is past the largest settings file
    UTF16,                // the old file is in UTF-16, and its lines would be lost
    NUL_BYTE,             // the old file holds a NUL byte, and its lines would be lost
    CONTENT_REFUSED,      // the new content could not be made from the old (the maker knows why)
    KEPT,                 // the working file failed to load and has no backup: it is kept as it is
    STOPPED,              // a test stopped the save part of the way, as a killed process would be
};

// The second line of the save-failure message when the folder refused the new file.
inline constexpr const char* FOLDER_NOT_WRITABLE_TEXT = "Нет прав на запись в папку";
// Its second line when a link of another user stands at the file's name; the owner follows.
inline constexpr const char* FOREIGN_LINK_TEXT = "ссылка другого пользователя";

// True when the file was saved, so a caller that needs no reason treats it as a bool.
struct SaveResult {
    SaveFailure failure = SaveFailure::NONE;
    // The system's message (SYSTEM_ERROR), or the owner of a foreign link (FOREIGN_LINK).
    std::string detail;
    // The foreign link, when it is not the file's own name but a link further along its way.
    std::string link;
    operator bool() const { return failure == SaveFailure::NONE; }
};

// The reason in the operator's words, never empty for a failure.
std::string saveFailureReason(const SaveResult& result);

}  // namespace taxi
