#include "files/safe_save.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include "files/ini_profile.h"

namespace taxi {

namespace fs = std::filesystem;

namespace {

// Forces the bytes of a file (or the entries of a folder) to the disk. Before the rename makes
// the temporary file the settings file, so that a power cut cannot leave the name on an empty
// or partly written file; and the folder after it, so that the rename itself survives.
void flushToDisk([[maybe_unused]] const fs::path& path)
{
#ifdef _WIN32
    const int descriptor = ::_wopen(path.c_str(), _O_RDWR | _O_BINARY);
    if (descriptor < 0) return;  // a folder: its entries are the file system's own business there
    ::_commit(descriptor);
    ::_close(descriptor);
#else
    const int descriptor = ::open(path.c_str(), O_RDONLY);
    if (descriptor < 0) return;
    ::fsync(descriptor);
    ::close(descriptor);
#endif
}

bool canOpenForWriting(const fs::path& file)
{
    std::ofstream probe(file, std::ios::binary | std::ios::app);  // app: the content is not touched
    return probe.is_open();
}

// Writes the whole file or, failing, leaves none of it behind. Something that was in the
// way (a folder of that name) is not ours to remove.
bool writeWholeFile(const fs::path& file, std::string_view bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (out.fail()) {
        std::error_code ignored;
        fs::remove(file, ignored);
        return false;
    }
    flushToDisk(file);
    return true;
}

}  // namespace

bool replaceFileAtomically(const std::string& path, std::string_view bytes)
{
    fs::path target = pathFromUtf8(path);
    std::error_code error;
    // A link stays a link: its target is what gets replaced.
    if (fs::is_symlink(target, error)) {
        target = fs::canonical(target, error);
        if (error) return false;
    }
    const fs::file_status status = fs::status(target, error);
    const bool exists = status.type() != fs::file_type::not_found;
    if (exists && (error || status.type() != fs::file_type::regular)) return false;
    // The rename would get past a read-only file; the operator made it read-only to keep it.
    if (exists && !canOpenForWriting(target)) return false;

    fs::path temporary = target;
    temporary += ".tmp";
    if (!writeWholeFile(temporary, bytes)) return false;
    if (exists) fs::permissions(temporary, status.permissions(), fs::perm_options::replace, error);
    fs::rename(temporary, target, error);
    if (error) {
        fs::remove(temporary, error);
        return false;
    }
    flushToDisk(target.parent_path().empty() ? fs::path(".") : target.parent_path());
    return true;
}

}  // namespace taxi
