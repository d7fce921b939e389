/*
 * Turns a stream of bytes into a 32-byte digest by way of a running state of eight words. add()
 * gathers input into 64-byte blocks and passes them to compress(), which chooses on each call
 * between the plain rounds and the SHA instructions by the flag useInstructions. Both routes take
 * and leave the state in the same word order, so a switch between calls changes the speed and not
 * the digest. digest() feeds its padding through add() too, and so alters the object.
 */
#include "journal/sha256.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TAXI_SHA_INSTRUCTIONS 1
#include <immintrin.h>
#endif

namespace taxi {

namespace {

// compressWithInstructions() loads these four at a time from index 4 * group, so they must stay
// contiguous and in round order.
constexpr std::array<std::uint32_t, 64> ROUND_CONSTANTS = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

constexpr std::array<std::uint32_t, 8> INITIAL_STATE = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                                        0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// n must lie in 1 to 31: at 0 the left shift would be by 32, which is undefined for a 32-bit
// value.
constexpr std::uint32_t rotateRight(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// Built byte by byte, so neither the host's byte order nor the alignment matters: 01 02 03 04
// gives 0x01020304. Each byte is widened first, since a promoted int would overflow at << 24 from
// 0x80 on.
std::uint32_t bigEndianWord(const std::uint8_t* bytes)
{
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8 |
           std::uint32_t(bytes[3]);
}

// The 64 rounds of one block in plain code.
void compressPlain(std::array<std::uint32_t, 8>& state, const std::uint8_t* block)
{
    std::uint32_t w[64];
    for (int i = 0; i < 16; ++i) w[i] = bigEndianWord(block + 4 * i);
    // Later words depend on earlier ones, so they are filled in ascending order: w[16] comes from
    // w[0], w[1], w[9] and w[14].
    for (int i = 16; i < 64; ++i) {
        const std::uint32_t s0 = rotateRight(w[i - 15], 7) ^ rotateRight(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const std::uint32_t s1 = rotateRight(w[i - 2], 17) ^ rotateRight(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    std::uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    for (int i = 0; i < 64; ++i) {
        const std::uint32_t s1 = rotateRight(e, 6) ^ rotateRight(e, 11) ^ rotateRight(e, 25);
        const std::uint32_t choice = (e & f) ^ (~e & g);
        const std::uint32_t t1 = h + s1 + choice + ROUND_CONSTANTS[i] + w[i];
        const std::uint32_t s0 = rotateRight(a, 2) ^ rotateRight(a, 13) ^ rotateRight(a, 22);
        const std::uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
        const std::uint32_t t2 = s0 + majority;
        // Shifted from h backwards, so that each variable takes its neighbour's value before that
        // one is overwritten.
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
}

#ifdef TAXI_SHA_INSTRUCTIONS
// The same rounds with the SHA extensions: four rounds a group, the message schedule four words
// at a time. The state is held as the instructions take it, ABEF and CDGH.
__attribute__((target("sha,sse4.1"))) void compressWithInstructions(std::array<std::uint32_t, 8>& state,
                                                                    const std::uint8_t* blocks, std::size_t count)
{
    const __m128i byteOrder = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
    // The names list lanes from highest to lowest, while the load puts a (or e) in the lowest. The
    // low half of cdab and the high half of efgh then join as ABEF, the two other halves as CDGH.
    __m128i cdab = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[0])), 0xB1);
    __m128i efgh = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[4])), 0x1B);
    __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
    __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);
    for (; count > 0; --count, blocks += 64) {
        const __m128i abefBefore = abef;
        const __m128i cdghBefore = cdgh;
        __m128i words[4];  // the last sixteen words of the schedule, four to a group
        for (int group = 0; group < 16; ++group) {
            __m128i w;
            if (group < 4) {
                w = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks + 16 * group)), byteOrder);
            } else {
                // words is a ring whose oldest group sits in the slot about to be replaced. For
                // group 4, back4 is words[0] with w[0..3] and back1 is words[3] with w[12..15].
                const __m128i& back4 = words[group % 4];
                const __m128i& back3 = words[(group + 1) % 4];
                const __m128i& back2 = words[(group + 2) % 4];
                const __m128i& back1 = words[(group + 3) % 4];
                // The alignment supplies the w[i - 7] terms, w[9..12] for group 4, and msg1 the
                // w[i - 16] + s0 terms. msg2 must come last: its upper two words need the lower
                // two it has just finished.
                w = _mm_add_epi32(_mm_sha256msg1_epu32(back4, back3), _mm_alignr_epi8(back1, back2, 4));
                w = _mm_sha256msg2_epu32(w, back1);
            }
            words[group % 4] = w;
            __m128i plusK =
                _mm_add_epi32(w, _mm_loadu_si128(reinterpret_cast<const __m128i*>(&ROUND_CONSTANTS[4 * group])));
            // Each instruction does two rounds with the low two lanes of plusK and returns the new
            // ABEF; the old ABEF serves as the new CDGH. The variables thus swap roles here and
            // swap back at the second call, after the shuffle has brought the upper two sums down.
            cdgh = _mm_sha256rnds2_epu32(cdgh, abef, plusK);
            plusK = _mm_shuffle_epi32(plusK, 0x0E);
            abef = _mm_sha256rnds2_epu32(abef, cdgh, plusK);
        }
        abef = _mm_add_epi32(abef, abefBefore);
        cdgh = _mm_add_epi32(cdgh, cdghBefore);
    }
    const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
    const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[0]), _mm_blend_epi16(feba, dchg, 0xF0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[4]), _mm_alignr_epi8(dchg, feba, 8));
}

bool processorHasShaInstructions()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("sha") && __builtin_cpu_supports("sse4.1");
}

// Until this initializer has run the flag is zero, so hashing from another file's static
// initializer takes the plain rounds.
bool useInstructions = processorHasShaInstructions();
#else
bool useInstructions = false;
#endif

}  // namespace

bool sha256UsesProcessorInstructions() { return useInstructions; }

bool useSha256ProcessorInstructions(bool use)
{
    const bool previous = useInstructions;
#ifdef TAXI_SHA_INSTRUCTIONS
    // Asking for the instructions on a processor without them leaves the flag false, so compress()
    // cannot reach an unsupported opcode.
    useInstructions = use && processorHasShaInstructions();
#else
    (void)use;
#endif
    return previous;
}

Sha256::Sha256() : state_(INITIAL_STATE) {}

void Sha256::compress(const std::uint8_t* blocks, std::size_t count)
{
#ifdef TAXI_SHA_INSTRUCTIONS
    if (useInstructions) {
        compressWithInstructions(state_, blocks, count);
        return;
    }
#endif
    for (; count > 0; --count, blocks += 64) compressPlain(state_, blocks);
}

void Sha256::add(const void* bytes, std::size_t size)
{
    const auto* in = static_cast<const std::uint8_t*>(bytes);
    totalSize_ += size;
    if (pendingSize_ > 0) {
        // Tops up a started block first. With 10 bytes pending and 100 coming, 54 complete the
        // block and 46 stay for the steps below.
        const std::size_t taken = std::min(size, pending_.size() - pendingSize_);
        std::memcpy(pending_.data() + pendingSize_, in, taken);
        pendingSize_ += taken;
        in += taken;
        size -= taken;
        if (pendingSize_ < pending_.size()) return;
        compress(pending_.data(), 1);
        pendingSize_ = 0;
    }
    // Whole blocks are hashed straight from the caller's memory; only the tail is copied, so
    // pendingSize_ is below 64 whenever add() returns.
    compress(in, size / 64);
    in += size / 64 * 64;
    size %= 64;
    std::memcpy(pending_.data(), in, size);
    pendingSize_ = size;
}

void Sha256::add(std::string_view bytes) { add(bytes.data(), bytes.size()); }

Sha256Digest Sha256::digest()
{
    // Taken before the padding, because add() counts padding bytes in totalSize_ as well.
    const std::uint64_t bits = totalSize_ * 8;
    // A one bit, zeros up to 56 bytes into a block, then the length in bits, big-endian.
    const std::uint8_t one = 0x80;
    add(&one, 1);
    const std::uint8_t zeros[64] = {};
    // With 3 message bytes, 4 are pending after the marker and 52 zeros follow. With 60, 61 are
    // pending, too many to leave room for the length, so 59 zeros run on to byte 56 of the next
    // block.
    add(zeros, (pendingSize_ <= 56 ? 56 : 120) - pendingSize_);
    std::uint8_t length[8];
    for (int i = 0; i < 8; ++i) length[i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
    // These 8 bytes complete the block, so add() compresses it and state_ is final.
    add(length, sizeof length);
    Sha256Digest out;
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 4; ++j) out[4 * i + j] = static_cast<std::uint8_t>(state_[i] >> (24 - 8 * j));
    return out;
}

Sha256Digest sha256(std::string_view bytes)
{
    Sha256 hash;
    hash.add(bytes);
    return hash.digest();
}

std::string hexText(const Sha256Digest& digest)
{
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string text;
    text.reserve(64);
    for (const std::uint8_t byte : digest) {
        text += DIGITS[byte >> 4];
        text += DIGITS[byte & 0x0f];
    }
    return text;
}

}  // namespace taxi
