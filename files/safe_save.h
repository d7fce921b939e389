// Replacing a file so that nothing can tear it or send its bytes elsewhere: a crash, a full
// disk or a power cut leaves the old content or the new, never part of one; two savers of
// the same file take turns; a link planted beside it is never followed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace taxi {

// Why a save failed, where it is known and worth telling the operator.
enum class SaveFailure { NONE, UNKNOWN, FOLDER_NOT_WRITABLE };

// True when the file was saved, so a caller that needs no reason treats it as a bool.
struct SaveResult {
    SaveFailure failure = SaveFailure::NONE;
    operator bool() const { return failure == SaveFailure::NONE; }
};

// The new content of the file, worked out while the file's saves are locked (the old content
// read then is the latest); nothing gives the save up and leaves the file as it was.
using ContentMaker = std::function<std::optional<std::string>()>;

// Locks the saves of path's folder, removes temporaries that killed saves left there, asks for
// the content, writes it to a new temporary beside path and renames that over path, forcing
// both to disk. A link at path stays a link: its target is replaced. The new file takes the
// mode, owner and group of modelFile (path itself when empty) when that exists, otherwise the
// mode a plain create gives. On failure path is left as it was.
SaveResult replaceFileSafely(const std::string& path, const ContentMaker& makeContent,
                             const std::string& modelFile = {});

// The same with content known beforehand.
SaveResult replaceFileAtomically(const std::string& path, std::string_view bytes, const std::string& modelFile = {});

// Whether a file name is one of the temporaries a save makes: "<name>.taxiprog-<16 hex>.tmp".
bool isSaveTemporaryName(std::string_view fileName);

// The random part of temporary names. Tests replace it to plant something at the next name;
// the previous source is returned.
using RandomSource = std::uint64_t (*)();
RandomSource setTemporaryNameSource(RandomSource source);

}  // namespace taxi
