/*
 * Checks the types that carry errors through the program: three exception classes and the SitRep
 * report. The exception tests look at how the message is stored and which codes travel with it.
 * The SitRep tests look at ownership: a copy must survive its source, and a report made from a web
 * exception keeps that object.
 */
#include "core/Exception.h"
#include "core/LinkoraException.h"
#include "core/PMException.h"
#include "core/SitRep.h"

#include <gtest/gtest.h>
#include <cerrno>
#include <memory>
#include <string>

namespace Linkora::Test
{
TEST (Failures, ExceptionMessageIsCutAt255Characters)
{
    const std::string longText (400, 'x');
    // The formatted text would be 401 characters, 400 times x and the exclamation mark, so the cut
    // at 255 drops the mark as well.
    const Exception e ("%s!", longText.c_str());
    EXPECT_EQ (std::string (e.what()), std::string (255, 'x'));

    const Exception copy (e);
    EXPECT_STREQ (copy.what(), e.what());
    EXPECT_STREQ (Exception ("value %d of %s", 7, "x").what(), "value 7 of x");
}

TEST (Failures, LinkoraExceptionKeepsPercentSignsAndItsPair)
{
    // The message is plain text, not a format: its "%s" has no matching argument and must come out
    // unchanged.
    auto* e = new LinkoraException (12, 9, "get PIN status returned 'invalid' 100%s");
    try
    {
        throw e;
    }
    catch (LinkoraException* caught)
    {
        // The exception is thrown as a pointer, so whoever catches it has to delete it.
        const std::unique_ptr<LinkoraException> failure (caught);
        EXPECT_STREQ (failure->what(), "get PIN status returned 'invalid' 100%s");
        EXPECT_EQ (failure->getCode(), 12);
        EXPECT_EQ (failure->getSubCode(), 9);
    }
}

TEST (Failures, PMExceptionCarriesTheSystemError)
{
    // The constructor is given no error code and takes it from errno, so no call that could change
    // errno may come between these two lines.
    errno = ENOENT;
    const PMException e ("no system bus");
    EXPECT_STREQ (e.what(), "no system bus");
    EXPECT_EQ (e.getErrorCode(), ENOENT);
    const PMException copy (e);
    EXPECT_EQ (copy.getErrorCode(), ENOENT);
}

TEST (SitReps, CopiesAreDeepAndIndependent)
{
    auto original = std::make_unique<SitRep> (SitRep::realmDeviceFlow, "Torvane", 80, 3, "hardware fault", true, false, "a",
                                              "b", "c");
    original->webException = std::make_unique<WebException> (WebException { 401, 5, 2 });

    SitRep copy;
    copy = *original;
    // Destroying the source before the checks means that a copy sharing its block or web exception
    // would be left with dangling pointers.
    original.reset();

    EXPECT_EQ (copy.realm, SitRep::realmDeviceFlow);
    EXPECT_EQ (copy.mode, 1);
    EXPECT_EQ (copy.errorNumber, 80);
    EXPECT_EQ (copy.errorSubCode, 3);
    EXPECT_EQ (copy.deviceName, "Torvane");
    // ASSERT rather than EXPECT, because the next lines dereference the pointer and the test must
    // stop if it is null.
    ASSERT_NE (copy.block, nullptr);
    EXPECT_TRUE (copy.block->flag1);
    EXPECT_EQ (copy.block->text3, "c");
    ASSERT_NE (copy.webException, nullptr);
    EXPECT_EQ (copy.webException->httpStatus, 401);
}

TEST (SitReps, ReportFromAWebExceptionOwnsIt)
{
    // The report takes over the raw pointer, so the test does not delete it.
    SitRep report (new WebException { 500, 3, 7 });
    EXPECT_EQ (report.realm, SitRep::realmWeb);
    EXPECT_EQ (report.webFailure, 1);
    EXPECT_EQ (report.mode, 0);
    EXPECT_EQ (report.errorNumber, -1);
    EXPECT_EQ (report.block, nullptr);
    ASSERT_NE (report.webException, nullptr);
    EXPECT_EQ (report.webException->serviceErrorCode, 7);

    // A default report uses -1, not 0, for both numbers when there is no error code.
    const SitRep empty;
    EXPECT_EQ (empty.realm, SitRep::realmUnknown);
    EXPECT_EQ (empty.errorNumber, -1);
    EXPECT_EQ (empty.errorSubCode, -1);
}
} // namespace Linkora::Test
