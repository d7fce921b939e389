// SHA-256 (FIPS 180-4), for the journal's chain of records and a settings file's digest. Small
// and of our own, so that the Linux and the Windows builds hash alike with no library beside
// them; SQLite holds none.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace taxi {

using Sha256Digest = std::array<std::uint8_t, 32>;

// Hashes bytes fed in pieces: add() as often as needed, then digest() once.
class Sha256 {
public:
    Sha256();
    void add(std::string_view bytes);
    void add(const void* bytes, std::size_t size);
    Sha256Digest digest();

private:
    void compress(const std::uint8_t* blocks, std::size_t count);

    std::array<std::uint32_t, 8> state_;
    std::array<std::uint8_t, 64> pending_{};
    std::size_t pendingSize_ = 0;
    std::uint64_t totalSize_ = 0;
};

Sha256Digest sha256(std::string_view bytes);

// Whether the processor's SHA instructions do the work (x86-64 with the SHA extensions), about
// ten times as fast as plain code: a check of a large journal reads gigabytes. Tests switch them
// off to hold the plain code to the same digests; the previous setting is returned.
bool sha256UsesProcessorInstructions();
bool useSha256ProcessorInstructions(bool use);

// The digest as 64 lower-case hex digits.
std::string hexText(const Sha256Digest& digest);
inline std::string sha256Hex(std::string_view bytes) { return hexText(sha256(bytes)); }

}  // namespace taxi
