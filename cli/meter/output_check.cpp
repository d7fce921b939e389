#include "cli/meter/output_check.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "files/ini_profile.h"
#include "files/paths.h"
#include "files/settings_file.h"

namespace taxi::cli {

namespace {

namespace fs = std::filesystem;

// A name the saves of that folder know as one of their temporaries: should the probe be
// killed before it is removed, the next save there removes it.
fs::path probeName(const fs::path& file)
{
    std::random_device random;
    char digits[17];
    std::snprintf(digits, sizeof digits, "%08x%08x", random(), random());
    return file.parent_path() / (file.filename().native() + fs::path(".taxiprog-").native() +
                                 fs::path(digits).native() + fs::path(".tmp").native());
}

#ifdef _WIN32
bool folderTakesNewFile(const fs::path& file)
{
    const fs::path probe = probeName(file);
    const int fd = _wopen(probe.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0) return false;
    _close(fd);
    _wremove(probe.c_str());
    return true;
}

bool opensForWritingInPlace(const fs::path& file)
{
    const int fd = _wopen(file.c_str(), _O_WRONLY | _O_BINARY);
    if (fd < 0) return false;
    struct _stat64 status {};
    const bool regular = _fstat64(fd, &status) == 0 && (status.st_mode & _S_IFMT) == _S_IFREG;
    _close(fd);
    return regular;
}
#else
bool folderTakesNewFile(const fs::path& file)
{
    const fs::path probe = probeName(file);
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

bool opensForWritingInPlace(const fs::path& file)
{
    // Never blocking on a FIFO, never making a terminal the controlling one.
    const int fd = ::open(file.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat status {};
    const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    ::close(fd);
    return regular;
}
#endif

}  // namespace

std::optional<std::string> whyOutputNotWritable(const std::string& path)
{
    const fs::path file = pathFromUtf8(path);
    fs::path folder = file.parent_path();
    if (folder.empty()) folder = ".";
    std::error_code error;
    if (!fs::is_directory(folder, error)) return std::string("нет такой папки");
    IniProfile existing;
    IniUnreadable why = IniUnreadable::NONE;
    const IniReadStatus status = readIniProfile(path, existing, why);
    if (why == IniUnreadable::FOREIGN_LINK) return std::string(FOREIGN_LINK_TEXT);
    if (status == IniReadStatus::UNREADABLE) return std::string("файл есть, но не читается, и его строки пропали бы");
    if (folderTakesNewFile(folder / file.filename())) return std::nullopt;
    if (status == IniReadStatus::READ && opensForWritingInPlace(file)) return std::nullopt;
    return std::string(FOLDER_NOT_WRITABLE_TEXT);
}

}  // namespace taxi::cli
