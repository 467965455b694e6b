#include "OddFiles.h"
#include "TestSupport.h"
#include "platform/RegularFiles.h"

namespace Linkora::Test
{
using Platform::RegularFileRead;

class RegularFilesTest : public DataHomeTest
{
protected:
    juce::File path() const { return dataHome.getRoot().getChildFile ("linkora.dat"); }
};

TEST_F (RegularFilesTest, AnythingButARegularFileIsRefusedAtOnceAndLeftInPlace)
{
    for (const auto& odd : oddFiles())
    {
        SCOPED_TRACE (odd.name);
        placeOddFile (path(), odd);
        RegularFileRead read;
        ASSERT_TRUE (finishesInTime ([&] { read = Platform::readRegularFile (path()); }, path())) << "the read blocked";
        EXPECT_EQ (read.outcome, RegularFileRead::Outcome::notRegular);
        EXPECT_TRUE (read.isRefusal());
        EXPECT_EQ (read.reason, odd.logged);
        EXPECT_EQ (read.bytes.getSize(), 0u);
        EXPECT_EQ (Platform::describeNonRegularFile (path()), odd.logged);
        EXPECT_TRUE (oddFileIsInPlace (path(), odd));
        ASSERT_TRUE (path().deleteRecursively (false));
    }
}

TEST_F (RegularFilesTest, ARegularFileIsReadWholeUpToItsBound)
{
    ASSERT_TRUE (path().replaceWithText ("0123456789"));
    EXPECT_TRUE (Platform::describeNonRegularFile (path()).isEmpty());

    struct Case
    {
        size_t bound;
        RegularFileRead::Outcome expected;
    };
    for (const auto& c : { Case { 10, RegularFileRead::Outcome::read }, Case { 9, RegularFileRead::Outcome::tooLarge } })
    {
        SCOPED_TRACE (c.bound);
        const auto read = Platform::readRegularFile (path(), c.bound);
        EXPECT_EQ (read.outcome, c.expected);
        EXPECT_EQ (read.bytes.toString(), c.expected == RegularFileRead::Outcome::read ? "0123456789" : "");
    }

    // A missing file is no refusal: the reader's default is what the user expects.
    const auto missing = Platform::readRegularFile (path().getSiblingFile ("absent"));
    EXPECT_EQ (missing.outcome, RegularFileRead::Outcome::missing);
    EXPECT_FALSE (missing.isRefusal());
    EXPECT_TRUE (Platform::describeNonRegularFile (path().getSiblingFile ("absent")).isEmpty());
}
} // namespace Linkora::Test
