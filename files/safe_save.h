// Replacing a file so that nothing can tear it or send its bytes elsewhere: a crash, a full
// disk or a power cut leaves the old content or the new, never part of one; two savers of
// the same file take turns; nothing another user planted at or beside its name is written
// through, and nothing there makes a save wait for ever.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "files/save_failure.h"

namespace taxi {

// How long a save waits for another saver of the folder before it goes ahead alone.
inline constexpr std::chrono::milliseconds SAVE_LOCK_PATIENCE = std::chrono::seconds(2);

// The new content of the file from its old content (nothing when there was no file), worked out
// while the file's saves are locked, so that the old content is the latest; nothing gives the
// save up and leaves the file as it was (its failure: CONTENT_REFUSED, for the maker to explain).
using ContentMaker = std::function<std::optional<std::string>(const std::optional<std::string>& old)>;

// Follows a link at path only when it is trusted (it belongs to the user this program runs as),
// and then replaces the link's target; any other link is refused as foreign. Then locks the
// saves of the folder (waiting at most lockPatience for another saver; then it goes ahead alone), removes temporaries
// that killed saves left there, reads the old file (a regular file of at most largestOld bytes, else the save fails)
// through the descriptor it opened, asks for the content, writes it to a new temporary beside the file and renames that
// over it, forcing both to disk. The new file takes the old one's mode, owner and group, or the
// mode a plain create gives. Where the folder takes no new file, an old file that is writable and
// has no other name is written in place instead (writeFileInPlace), and its old content is put
// back when that write fails. On failure the file is left as it was, and the result says why.
SaveResult replaceFileSafely(const std::string& path, std::size_t largestOld, const ContentMaker& makeContent,
                             std::chrono::milliseconds lockPatience = SAVE_LOCK_PATIENCE);

// The same with content known beforehand.
SaveResult replaceFileAtomically(const std::string& path, std::string_view bytes);

// Puts bytes at path as a new file, whole through a temporary and a rename, only when nothing at
// all stands at path (a link there counts); nameTaken then tells the caller to pick another name.
SaveResult saveAsNewFile(const std::string& path, std::string_view bytes, bool& nameTaken);

// The steps of a write in place, in their order. Between any two, the file loads as the old
// content or the new: the new content is written over the old padded to the old length with
// blanks that every reader trims (before the final line end), forced to disk, then cut to its
// own length and forced to disk again.
enum class InPlaceStep { WRITE, FIRST_SYNC, TRUNCATE, SECOND_SYNC };

// Writes bytes over the existing regular file at path (trusted links followed, at most
// largestOld bytes, no other name) in those steps, as a save does where the folder takes no new
// file. On a failure its old content is written back, and the result says why.
SaveResult writeFileInPlace(const std::string& path, std::size_t largestOld, std::string_view bytes);

// Called before each step of a write in place; false stops the writer there, leaving the file as
// a process killed at that moment would. Tests set it; the previous hook is returned.
using InPlaceStepHook = bool (*)(InPlaceStep next);
InPlaceStepHook setInPlaceStepHook(InPlaceStepHook hook);

// Puts a copy of the file at from (at most largest bytes) at the name to, always as a new file
// renamed into place: whatever stands at to is replaced, never written through. Links at both
// names are followed only when trusted. The copy takes the original's mode, owner and group.
SaveResult copyFileSafely(const std::string& from, const std::string& to, std::size_t largest);

// Whether a file name is one of the temporaries a save makes: "<name>.taxiprog-<16 hex>.tmp".
bool isSaveTemporaryName(std::string_view fileName);

// The name of the lock file that the saves of a folder take turns on.
std::string saveLockFileName();

// The random part of temporary names. Tests replace it to plant something at the next name;
// the previous source is returned.
using RandomSource = std::uint64_t (*)();
RandomSource setTemporaryNameSource(RandomSource source);

}  // namespace taxi
