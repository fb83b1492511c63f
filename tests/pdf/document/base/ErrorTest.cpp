#include <gtest/gtest.h>

#include <string>

#include "pdf/document/base/Error.h"
#include "pdf/document/base/GString.h"
#include "tests/pdf/document/ErrorCapture.h"

TEST(Error, CallbackReceivesCategoryPositionAndFormattedText)
{
    ErrorCapture capture;
    error(errSyntaxError, 1234, "Bad {0:s} at {1:d}", "thing", 7);
    error(errInternal, -1, "plain");
    ASSERT_EQ(capture.count(), 2u);
    EXPECT_EQ(capture.all()[0].category, errSyntaxError);
    EXPECT_EQ(capture.all()[0].pos, 1234);
    EXPECT_EQ(capture.all()[0].text, "Bad thing at 7");
    EXPECT_EQ(capture.all()[1].category, errInternal);
    EXPECT_EQ(capture.all()[1].pos, -1);
    EXPECT_EQ(capture.all()[1].text, "plain");
}

TEST(Error, QuietSilencesOnlyThePathWithoutCallback)
{
    setErrorQuiet(true);
    {
        ErrorCapture capture;
        error(errSyntaxWarning, 3, "still delivered");
        EXPECT_EQ(capture.count("still delivered"), 1u);
    }
    // No callback and quiet: nothing happens (and nothing is formatted, so a placeholder with
    // no argument behind it is never read).
    error(errSyntaxWarning, 3, "{0:s}");
    setErrorQuiet(false);
    EXPECT_FALSE(getErrorQuiet());
}

TEST(Error, LogLineForms)
{
    struct Case {
        ErrorCategory category;
        int pos;
        const char* expected;
    } cases[] = {
        {errSyntaxError, 1234, "[PDF]Syntax Error (1234): msg"},
        {errSyntaxError, -1, "[PDF]Syntax Error: msg"},
        {errSyntaxWarning, 0, "[PDF]Syntax Warning (0): msg"},
        {errConfig, -5, "[PDF]Config Error: msg"},
        {errCommandLine, 1, "[PDF]Command Line Error (1): msg"},
        {errIO, 2, "[PDF]I/O Error (2): msg"},
        {errNotAllowed, 3, "[PDF]Permission Error (3): msg"},
        {errUnimplemented, 4, "[PDF]Unimplemented Feature (4): msg"},
        {errInternal, 5, "[PDF]Internal Error (5): msg"},
    };
    for (const Case& c : cases) {
        GString* line = makeErrorLogLine(c.category, c.pos, "msg");
        EXPECT_STREQ(line->getCString(), c.expected);
        delete line;
    }
}
