#include <gtest/gtest.h>

#include <cerrno>
#include <locale.h>
#include <string>
#include <vector>

#include "foundation/core/QVLog.h"
#include "tests/support/LogCapture.h"

namespace {

using testsupport::LogCapture;

TEST(QVLog, OffUntilAHandlerIsInstalled)
{
    EXPECT_FALSE(QVLogIsEnabled());
    testing::internal::CaptureStderr();
    QVLog("dropped %d", 1);
    _QVLog("dropped too");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    {
        LogCapture capture;
        EXPECT_TRUE(QVLogIsEnabled());
        QVLog("kept %d", 2);
        _QVLog("traced %s", "too");
        EXPECT_EQ(capture.finish(), "kept 2\ntraced too\n");
    }
    EXPECT_FALSE(QVLogIsEnabled());
}

TEST(QVLog, OneTrailingLineEndIsTheLogsAndLongLinesStayWhole)
{
    LogCapture capture;
    QVLog("one line\n");
    QVLog("two ends\n\n");
    QVLog("%s", "");
    const std::string longText(3000, 'x');
    QVLog("<%s>", longText.c_str());
    capture.finish();
    EXPECT_EQ(capture.lines(),
              (std::vector<std::string>{"one line", "two ends\n", "", "<" + longText + ">"}));
}

TEST(QVLog, AHandlerThatLogsDoesNotHangOrRecurse)
{
    static int calls = 0;
    calls = 0;
    QVLogSetHandler(
        [](void*, const char*) {
            ++calls;
            QVLog("from inside the handler");
        },
        nullptr);
    QVLog("outside");
    QVLogSetHandler(nullptr, nullptr);
    EXPECT_EQ(calls, 1);
}

TEST(QVLog, NumbersUseAPointInAnyLocale)
{
    locale_t comma = newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(0));
    ASSERT_NE(comma, nullptr) << "the de_DE.UTF-8 locale must be installed";
    const locale_t previous = uselocale(comma);
    {
        LogCapture capture;
        QVLog("%.2f", 1.25);
        EXPECT_EQ(capture.finish(), "1.25\n");
    }
    EXPECT_EQ(uselocale(static_cast<locale_t>(0)), comma);
    uselocale(previous);
    freelocale(comma);
}

TEST(QVLog, SystemErrorReadsErrnoLikePerrorAndKeepsIt)
{
    LogCapture capture;
    errno = ENOENT;
    QVLogSystemError("opendir");
    EXPECT_EQ(errno, ENOENT);
    errno = EACCES;
    QVLogSystemError(nullptr);
    EXPECT_EQ(capture.finish(), "opendir: No such file or directory\nPermission denied\n");
    // With logging off nothing is built and nothing is written.
    testing::internal::CaptureStderr();
    QVLogSystemError("quiet");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(errno, EACCES);
}

// The macro's arguments are only evaluated while logging is on, and it is one statement: the
// else below belongs to the if before the macro, also while logging is off.
TEST(QVLog, MacroBuildsTheMessageOnlyWhileLoggingIsOn)
{
    int built = 0;
    const auto part = [&built] {
        ++built;
        return "part";
    };
    bool elseTaken = false;
    testing::internal::CaptureStderr();
    if (built == 0) {
        QV_LOG("off %s", part());
    } else {
        elseTaken = true;
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(built, 0);
    EXPECT_FALSE(elseTaken);
    {
        LogCapture capture;
        QV_LOG("on %s %d", part(), 7);
        QV_LOG("plain");
        EXPECT_EQ(capture.finish(), "on part 7\nplain\n");
    }
    EXPECT_EQ(built, 1);
}

} // namespace
