#include "files/file_in_pieces.h"

#include <algorithm>
#include <cstdio>

#include "data/russian_plural.h"
#include "files/file_reading.h"
#include "files/paths.h"
#include "files/save_platform.h"

namespace taxi {

struct FileInPieces::Opened {
    saving::OpenFile file;
    std::uint64_t delivered = 0;
    bool failed = false;
};

namespace {

constexpr std::uint64_t MEBIBYTE = 1024 * 1024;

PieceFileState stateOfOtherKind(saving::OtherKind kind)
{
    switch (kind) {
    case saving::OtherKind::DEVICE: return PieceFileState::DEVICE;
    case saving::OtherKind::PIPE: return PieceFileState::PIPE;
    case saving::OtherKind::SOCKET: return PieceFileState::SOCKET;
    case saving::OtherKind::UNKNOWN: break;
    }
    return PieceFileState::NOT_A_FILE;
}

PieceFileState stateOfOpening(saving::OpenOutcome outcome)
{
    switch (outcome) {
    case saving::OpenOutcome::OPENED: return PieceFileState::OPENED;
    case saving::OpenOutcome::MISSING: return PieceFileState::MISSING;
    case saving::OpenOutcome::DENIED: return PieceFileState::NO_ACCESS;
    case saving::OpenOutcome::FOLDER: return PieceFileState::FOLDER;
    case saving::OpenOutcome::FAILED: break;
    }
    return PieceFileState::READ_ERROR;
}

}  // namespace

FileInPieces::FileInPieces(const std::string& path, std::uint64_t largest)
    : opened_(std::make_unique<Opened>()), largest_(largest)
{
    std::filesystem::path name = pathFromUtf8(path);
    std::string owner;  // of a link refused; the trace's reader names the file alone
    switch (followTrustedLinks(name, owner)) {
    case NameResolution::FOUND: break;
    case NameResolution::FOREIGN_LINK: state_ = PieceFileState::FOREIGN_LINK; return;
    case NameResolution::FAILED: state_ = PieceFileState::READ_ERROR; return;
    }
    // Opened without waiting on a pipe; what it is, is asked of the open file alone.
    state_ = stateOfOpening(saving::openExisting(name, saving::Access::READ, opened_->file));
    if (state_ != PieceFileState::OPENED) return;
    saving::FileFacts facts;
    if (!saving::describe(opened_->file, facts)) {
        state_ = PieceFileState::READ_ERROR;
    } else if (facts.kind == saving::FileKind::FOLDER) {
        state_ = PieceFileState::FOLDER;
    } else if (facts.kind == saving::FileKind::OTHER) {
        state_ = stateOfOtherKind(facts.other);
    } else {
        size_ = facts.size;
        if (size_ > largest_) state_ = PieceFileState::TOO_LARGE;
    }
    if (state_ != PieceFileState::OPENED) opened_->file.close();
}

FileInPieces::~FileInPieces() = default;

PieceSource FileInPieces::source()
{
    Opened* opened = state_ == PieceFileState::OPENED ? opened_.get() : nullptr;
    const std::uint64_t largest = largest_;
    return [opened, largest](char* buffer, std::size_t size) -> std::size_t {
        if (!opened || opened->failed) return 0;
        // A file that grows while it is read (a program still writing it) is read up to the limit.
        const std::uint64_t room = largest - std::min(largest, opened->delivered);
        const std::size_t most = static_cast<std::size_t>(std::min<std::uint64_t>(size, room));
        if (most == 0) return 0;
        const long long got = saving::readSome(opened->file, buffer, most);
        if (got < 0) {
            opened->failed = true;
            return 0;
        }
        opened->delivered += static_cast<std::uint64_t>(got);
        return static_cast<std::size_t>(got);
    };
}

bool FileInPieces::failedWhileRead() const { return opened_->failed; }

std::string pieceFileFailure(const FileInPieces& file, const std::string& path, const std::string& expected)
{
    const std::string quoted = "«" + path + "»";
    const std::string notExpected = ", а не " + expected;
    switch (file.state()) {
    case PieceFileState::OPENED: return file.failedWhileRead() ? "Файл " + quoted + " не дочитан: ошибка чтения" : "";
    case PieceFileState::MISSING: return "Файл " + quoted + " не найден";
    case PieceFileState::NO_ACCESS: return "Файл " + quoted + " не читается: нет доступа";
    case PieceFileState::FOLDER: return quoted + " — папка" + notExpected;
    case PieceFileState::DEVICE: return quoted + " — устройство" + notExpected;
    case PieceFileState::PIPE: return quoted + " — канал" + notExpected;
    case PieceFileState::SOCKET: return quoted + " — сокет" + notExpected;
    case PieceFileState::NOT_A_FILE: return quoted + " — не обычный файл" + notExpected;
    case PieceFileState::TOO_LARGE:
        return "Файл " + quoted + " слишком велик: " + fileSizeText(file.size()) + ", а предел — " +
               fileSizeText(file.largest());
    case PieceFileState::FOREIGN_LINK:
        return quoted + " — символическая ссылка другого пользователя, по ней файл не читается";
    case PieceFileState::READ_ERROR: break;
    }
    return "Файл " + quoted + " не читается";
}

std::string fileSizeText(std::uint64_t bytes)
{
    if (bytes < MEBIBYTE) return countText(static_cast<long long>(bytes), "байт", "байта", "байт");
    char text[64];
    if (bytes % MEBIBYTE == 0)
        std::snprintf(text, sizeof text, "%llu МБ", static_cast<unsigned long long>(bytes / MEBIBYTE));
    else
        std::snprintf(text, sizeof text, "%.1f МБ", static_cast<double>(bytes) / static_cast<double>(MEBIBYTE));
    std::string result = text;
    if (const std::size_t point = result.find('.'); point != std::string::npos) result[point] = ',';
    return result;
}

}  // namespace taxi
