// Reading a file at a name that another user may have planted something at: a link there is
// followed only when it is trusted, the file is opened without waiting on a pipe, and all that
// is checked about it (a regular file, its size) is checked through the one open file it is
// then read from. Nothing is looked at by name and opened by name after.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "files/save_platform.h"

namespace taxi {

// Where a name leads when only trusted links are followed: those of the user this program runs
// as. Found: name is now the entry that is no link (it may not exist). A foreign link is left
// untouched and unread: name is then that link, and owner the name of its owner.
enum class NameResolution { FOUND, FOREIGN_LINK, FAILED };
NameResolution followTrustedLinks(std::filesystem::path& name, std::string& owner);

// What came of reading a file; all but read and missing say why a file that is there is unreadable.
enum class FileRead { READ, MISSING, NO_ACCESS, FOLDER, NOT_A_FILE, TOO_LARGE, READ_ERROR, FOREIGN_LINK };

// The whole file at the UTF-8 path. why, when given, tells more of a failure: the owner of a
// foreign link, or the system's message for a read error.
FileRead readWholeFile(const std::string& path, std::size_t largest, std::string& bytes, std::string* why = nullptr);

// The same for a name whose trusted links were followed already, opened with access; the open
// file stays in opened for the caller, and facts tell what it is.
FileRead openAndRead(const std::filesystem::path& file, saving::Access access, std::size_t largest,
                     saving::OpenFile& opened, saving::FileFacts& facts, std::string& bytes);

}  // namespace taxi
