#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/launcher/QVLauncher.h"
#include "platform/launcher/QVRecordingLauncher.h"
#include "platform/launcher/QVXdgOpenLauncher.h"
#include "tests/support/ReadFile.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::TempFolder;

using testsupport::ScopedEnvironment;

TEST(QVLauncherTest, OpensOnlyAbsolutePathsAndWebOrMailAddresses)
{
    const struct {
        std::string target;
        bool openable;
    } cases[] = {
        {"/home/me/out/report.xlsx", true},
        {"/", true},
        {"http://example.com/", true},
        {"HTTPS://example.com/a?b=c", true},
        {"mailto:support@example.com?subject=x", true},
        {"report.xlsx", false},
        {"-h", false},
        {"--version", false},
        {"./report.xlsx", false},
        {"", false},
        {"http://", false},
        {"ftp://example.com/", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"/path/with\nline end", false},
        {"https://example.com/\x1b[2J", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(QVLauncher::isOpenableTarget(c.target), c.openable);
        QVRecordingLauncher recording;
        EXPECT_EQ(recording.open(c.target), c.openable);
        EXPECT_EQ(recording.opened.size(), c.openable ? 1u : 0u);
    }
}

TEST(QVLauncherTest, XdgOpenGetsTheTargetAsOneArgumentWithoutAShell)
{
    TempFolder folder("launcher");
    ASSERT_TRUE(folder.ok());
    const std::string bin = folder / "bin";
    ASSERT_EQ(mkdir(bin.c_str(), 0700), 0);
    const std::string record = folder / "record";
    // Records the argument count and each argument in brackets.
    ASSERT_TRUE(testsupport::writeFile(
        bin + "/xdg-open", "#!/bin/sh\n"
                           "{ echo \"$#\"; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; }"
                           " >> \"$QV_TEST_RECORD\"\n"));
    ASSERT_EQ(chmod((bin + "/xdg-open").c_str(), 0700), 0);
    const char* path = std::getenv("PATH");
    ScopedEnvironment searchPath("PATH", bin + ":" + (path ? path : "/usr/bin:/bin"));
    ScopedEnvironment recordPath("QV_TEST_RECORD", record);

    const std::string marker = folder / "ran";
    const std::string targets[] = {
        folder / "out dir/it's \"quoted\"; touch " + marker + " $(touch " + marker + ") `touch " +
            marker + "`.xlsx",
        "https://example.com/?q=a b&c=$(touch " + marker + ")",
        "mailto:someone@example.com?subject=a;b",
    };
    QVXdgOpenLauncher launcher(true);
    std::string expected;
    for (const std::string& target : targets) {
        EXPECT_TRUE(launcher.open(target)) << target;
        expected += "1\n[" + target + "]\n";
    }
    // Refused targets never reach the opener.
    EXPECT_FALSE(launcher.open("-h"));
    EXPECT_FALSE(launcher.open("relative.xlsx"));
    EXPECT_EQ(testsupport::readFile(record), expected);
    struct stat info;
    EXPECT_NE(stat(marker.c_str(), &info), 0) << "a shell ran the target";
}

TEST(QVLauncherTest, MissingOpenerIsAFailure)
{
    TempFolder folder("launcher");
    ASSERT_TRUE(folder.ok());
    ScopedEnvironment searchPath("PATH", folder.path());
    QVXdgOpenLauncher waiting(true);
    EXPECT_FALSE(waiting.open("/tmp"));
}

TEST(QVLauncherTest, InstalledLauncherIsUsedUntilRemoved)
{
    QVRecordingLauncher recording;
    QVLauncher::setCurrent(&recording);
    EXPECT_TRUE(QVLauncher::current().open("/a/b.pdf"));
    QVLauncher::setCurrent(nullptr);
    EXPECT_EQ(recording.opened, std::vector<std::string>{"/a/b.pdf"});
    EXPECT_NE(dynamic_cast<QVXdgOpenLauncher*>(&QVLauncher::current()), nullptr);
}

} // namespace
