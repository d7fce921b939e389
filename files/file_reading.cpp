#include "files/file_reading.h"

#include "files/paths.h"

namespace taxi {

namespace fs = std::filesystem;

namespace {

// As many links as the system itself follows in one name before it calls it a loop.
constexpr int MOST_LINKS = 40;

// Why the last call failed, in the words of a read.
std::string readFailureReason()
{
    std::string detail;
    const SaveFailure failure = saving::lastFailure(detail);
    return saveFailureReason({.failure = failure, .detail = detail, .link = {}});
}

}  // namespace

NameResolution followTrustedLinks(fs::path& name, std::string& owner)
{
    for (int step = 0; step < MOST_LINKS; ++step) {
        fs::path target;
        switch (saving::lookAtLink(name, target, owner)) {
        case saving::LinkLook::NO_LINK: return NameResolution::FOUND;
        case saving::LinkLook::FOREIGN_LINK: return NameResolution::FOREIGN_LINK;
        case saving::LinkLook::FAILED: return NameResolution::FAILED;
        case saving::LinkLook::TRUSTED_LINK: break;
        }
        name = target.is_absolute() ? target : saving::folderOf(name) / target;
    }
    return NameResolution::FAILED;
}

FileRead openAndRead(const fs::path& file, saving::Access access, std::size_t largest, saving::OpenFile& opened,
                     saving::FileFacts& facts, std::string& bytes)
{
    switch (saving::openExisting(file, access, opened)) {
    case saving::OpenOutcome::OPENED: break;
    case saving::OpenOutcome::MISSING: return FileRead::MISSING;
    case saving::OpenOutcome::DENIED: return FileRead::NO_ACCESS;
    case saving::OpenOutcome::FOLDER: return FileRead::FOLDER;
    case saving::OpenOutcome::FAILED: return FileRead::READ_ERROR;
    }
    if (!saving::describe(opened, facts)) return FileRead::READ_ERROR;
    switch (facts.kind) {
    case saving::FileKind::REGULAR: break;
    case saving::FileKind::FOLDER: return FileRead::FOLDER;
    case saving::FileKind::OTHER: return FileRead::NOT_A_FILE;
    }
    // Refused before the reserve below, so an oversized file costs no memory. The limit goes to
    // readToEnd as well, since a file can grow after its size was taken.
    if (facts.size > largest) return FileRead::TOO_LARGE;
    // Room for the line end that a profile may add to the last line.
    bytes.reserve(static_cast<std::size_t>(facts.size) + 1);
    return saving::readToEnd(opened, largest, bytes) ? FileRead::READ : FileRead::READ_ERROR;
}

FileRead readWholeFile(const std::string& path, std::size_t largest, std::string& bytes, std::string* why)
{
    fs::path file = pathFromUtf8(path);
    std::string owner;
    std::string detail;
    FileRead read = FileRead::READ_ERROR;
    switch (followTrustedLinks(file, owner)) {
    case NameResolution::FOUND: {
        saving::OpenFile opened;
        saving::FileFacts facts;
        read = openAndRead(file, saving::Access::READ, largest, opened, facts, bytes);
        if (read == FileRead::READ_ERROR) detail = readFailureReason();
        break;
    }
    case NameResolution::FOREIGN_LINK:
        read = FileRead::FOREIGN_LINK;
        detail = owner;
        break;
    case NameResolution::FAILED: detail = readFailureReason(); break;
    }
    if (why) *why = detail;
    return read;
}

}  // namespace taxi
