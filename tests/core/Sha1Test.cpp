// The SHA-1 digest: the standard's test vectors, agreement with the system's sha1sum on
// files around the padding boundaries, and the misuse rules of reset / input / result.
#include "TestSupport.h"
#include "core/Sha1.h"

#include <fstream>
#include <random>
#include <string>

namespace Linkora::Test
{
namespace
{
// Writes the high half of each byte first, so 0xa9 becomes digits[10] and digits[9], "a9".
std::string hex (const std::vector<std::uint8_t>& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string text;
    for (auto b : bytes)
    {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

/** Feeds `data` in uneven pieces, so that block boundaries fall inside and between calls. */
std::string digestInPieces (const std::vector<std::uint8_t>& data)
{
    static const std::size_t pieceSizes[] = { 1, 7, 63, 64, 65, 3, 1000, 4096, 55, 9 };
    Sha1 sha;
    std::size_t offset = 0;
    // The sizes repeat cyclically until the data is used up. Empty data skips the loop, so
    // result() is then asked without a single input() call.
    for (std::size_t i = 0; offset < data.size(); ++i)
    {
        // The last piece is cut to what is left: 65 bytes go in as 1, 7 and 57, where the third
        // size would have been 63.
        const std::size_t piece = std::min (pieceSizes[i % std::size (pieceSizes)], data.size() - offset);
        sha.input (data.data() + offset, piece);
        offset += piece;
    }
    std::vector<std::uint8_t> out;
    EXPECT_TRUE (sha.result (out));
    EXPECT_EQ (out.size(), Sha1::digestSize);
    return hex (out);
}

std::string digestOf (const std::string& text)
{
    Sha1 sha;
    sha.input (text.data(), text.size());
    std::vector<std::uint8_t> out;
    EXPECT_TRUE (sha.result (out));
    return hex (out);
}

/** The first 40 characters sha1sum prints for a file. */
std::string sha1sumOf (const juce::File& file)
{
    juce::ChildProcess process;
    // Passing the arguments as an array keeps a path with blanks in one piece. A failure comes
    // back as text, so the comparison in the test fails and prints the reason.
    if (! process.start (juce::StringArray { "sha1sum", file.getFullPathName() }, juce::ChildProcess::wantStdOut))
        return "sha1sum did not start";
    // The output is read to its end before the exit code is asked for, because the code means
    // something only once the process has ended.
    const juce::String output = process.readAllProcessOutput();
    if (process.getExitCode() != 0)
        return "sha1sum failed: " + output.toStdString();
    return output.substring (0, 40).toStdString();
}
} // namespace

TEST (Sha1, StandardTestVectors)
{
    EXPECT_EQ (digestOf (""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ (digestOf ("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ (digestOf ("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
               "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
}

class Sha1FileTest : public DataHomeTest
{
};

TEST_F (Sha1FileTest, MatchesSha1sumAroundThePaddingBoundariesAndOnSeveralMegabytes)
{
    // The fixed seed gives the same bytes on every run, so a failing size can be reproduced.
    std::mt19937 random (1234);
    // Padding adds one marker byte and an 8-byte length. 55 bytes fill one 64-byte block exactly
    // (55 + 9 = 64) and 56 need a second; in the same way 119 fill two blocks and 120 need a
    // third.
    for (const std::size_t size : { 0, 1, 55, 56, 63, 64, 65, 119, 120, 3 * 1024 * 1024 + 17 })
    {
        std::vector<std::uint8_t> data (size);
        for (auto& b : data)
            b = (std::uint8_t) random();
        const juce::File file = dataHome.getRoot().getChildFile ("data-" + juce::String ((juce::int64) size));
        {
            // The stream lives in a scope of its own, so it is closed and its buffer written out
            // before sha1sum reads the file.
            std::ofstream out (file.getFullPathName().toStdString(), std::ios::binary);  // also when empty
            out.write ((const char*) data.data(), (std::streamsize) data.size());
            ASSERT_TRUE (out.good());
        }
        EXPECT_EQ (digestInPieces (data), sha1sumOf (file)) << size << " bytes";
    }
}

TEST (Sha1, ResultIsRepeatableAndInputAfterItCorrupts)
{
    Sha1 sha;
    sha.input ("abc", 3);
    std::vector<std::uint8_t> first, second;
    // Asking for the result must not disturb the finished digest, so a second call gives the same
    // bytes.
    ASSERT_TRUE (sha.result (first));
    ASSERT_TRUE (sha.result (second));
    EXPECT_EQ (first, second);

    sha.input ("x", 0);  // nothing to add: not a misuse
    ASSERT_TRUE (sha.result (second));
    EXPECT_EQ (hex (second), "a9993e364706816aba3e25717850c26c9cd0d89d");

    // One byte after result() is a misuse. From here result() returns false and leaves the
    // caller's vector as it was, until reset() is called.
    sha.input ("d", 1);
    std::vector<std::uint8_t> untouched { 1, 2, 3 };
    EXPECT_FALSE (sha.result (untouched));
    EXPECT_EQ (untouched, (std::vector<std::uint8_t> { 1, 2, 3 }));
    sha.input ("e", 1);  // stays corrupted
    EXPECT_FALSE (sha.result (untouched));

    sha.reset();  // a fresh message, as if nothing had happened
    sha.input ("a", 1);
    sha.input ("bc", 2);
    ASSERT_TRUE (sha.result (first));
    EXPECT_EQ (hex (first), "a9993e364706816aba3e25717850c26c9cd0d89d");
}
} // namespace Linkora::Test
