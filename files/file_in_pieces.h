// A file from outside (a line trace a customer sent) opened to be read a piece at a time. It is
// opened first and then checked through the open file (a plain file, not past a size limit),
// never by name, and a pipe opens without waiting for a writer. What it holds is then read in
// pieces, so that no file, however large, is ever held whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace taxi {

enum class PieceFileState {
    OPENED,
    MISSING,
    NO_ACCESS,
    FOLDER,
    DEVICE,
    PIPE,
    SOCKET,
    NOT_A_FILE,
    TOO_LARGE,
    FOREIGN_LINK,
    READ_ERROR,
};

// Fills buffer with at most size bytes of the file and says how many came, 0 at its end.
using PieceSource = std::function<std::size_t(char* buffer, std::size_t size)>;

class FileInPieces {
public:
    // The file at the UTF-8 path, opened and checked; state() says whether it may be read.
    FileInPieces(const std::string& path, std::uint64_t largest);
    ~FileInPieces();
    FileInPieces(const FileInPieces&) = delete;
    FileInPieces& operator=(const FileInPieces&) = delete;

    PieceFileState state() const { return state_; }
    std::uint64_t size() const { return size_; }
    std::uint64_t largest() const { return largest_; }
    // The file's bytes from its start, never more than the limit; none unless it is OPENED. A
    // read that fails ends them, and failedWhileRead() then says so.
    PieceSource source();
    bool failedWhileRead() const;

private:
    struct Opened;
    std::unique_ptr<Opened> opened_;
    PieceFileState state_ = PieceFileState::READ_ERROR;
    std::uint64_t size_ = 0;
    std::uint64_t largest_ = 0;
};

// Why the file is not read, or was not read to its end, in the operator's words, naming the path:
// "Файл «x» не найден", "«/dev/zero» — устройство, а не файл журнала" (expected: "файл журнала"),
// "Файл «x» слишком велик: 600 МБ, а предел — 512 МБ". Empty when it was read.
std::string pieceFileFailure(const FileInPieces& file, const std::string& path, const std::string& expected);

// "512 МБ", "300,5 МБ", "1234 байта": a file's size as a refusal names it.
std::string fileSizeText(std::uint64_t bytes);

}  // namespace taxi
