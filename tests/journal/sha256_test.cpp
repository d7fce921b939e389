// SHA-256 against the standard's test vectors, whole and fed in pieces across block boundaries,
// by the processor's SHA instructions where there are any and by the plain code.
#include <gtest/gtest.h>

#include <string>

#include "journal/sha256.h"

namespace {

struct Vector {
    std::string input;
    const char* digest;
};

const Vector VECTORS[] = {
    {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    // The padding's edges: 55 bytes fit one block with the length, 56 need a second.
    {std::string(55, 'x'), "d5e285683cd4efc02d021a5c62014694958901005d6f71e89e0989fac77e4072"},
    {std::string(56, 'x'), "04c26261370ee7541549d16dee320c723e3fd14671e66a099afe0a377c16888e"},
    {std::string(64, 'x'), "7ce100971f64e7001e8fe5a51973ecdfe1ced42befe7ee8d5fd6219506b5393c"},
    {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
};

TEST(Sha256, StandardVectorsWholeAndInPieces)
{
    const bool instructions = taxi::sha256UsesProcessorInstructions();
    for (const bool use : {true, false}) {
        taxi::useSha256ProcessorInstructions(use);
        SCOPED_TRACE(taxi::sha256UsesProcessorInstructions() ? "the SHA instructions" : "the plain code");
        for (const Vector& v : VECTORS) {
            EXPECT_EQ(taxi::sha256Hex(v.input), v.digest) << v.input.size() << " bytes";
            for (const std::size_t piece : {1u, 3u, 63u, 64u, 65u, 1000u}) {
                taxi::Sha256 hash;
                for (std::size_t at = 0; at < v.input.size(); at += piece)
                    hash.add(std::string_view(v.input).substr(at, piece));
                EXPECT_EQ(taxi::hexText(hash.digest()), v.digest) << v.input.size() << " bytes in pieces of " << piece;
            }
        }
    }
    taxi::useSha256ProcessorInstructions(instructions);
}

}  // namespace
