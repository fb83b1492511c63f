#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/files/QVFileManager.h"
#include "foundation/text/QVString.h"
#include "platform/paths/QVPlatformPaths.h"
#include "tests/support/ReadFile.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

std::string take(QVString* s)
{
    std::string text = QVString::CharsOf(s) ? QVString::CharsOf(s) : "";
    s->release();
    return text;
}

using testsupport::ScopedEnvironment;

class QVPlatformPathsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(temp.ok()); }

    QVAutoReleasePoolScope pool;
    testsupport::TempFolder temp{"qvplatform"};
    std::string dir = temp.path();
};

TEST_F(QVPlatformPathsTest, LibraryFolderHoldsTheLibraryAndItsResources)
{
    const std::string folder = qv_platform_library_folder();
    EXPECT_EQ(fs::canonical(folder), fs::canonical(VC_RESOURCE_ROOT_DIR));
    EXPECT_TRUE(fs::exists(fs::path(folder) / "libvellumcore.so"));
    EXPECT_TRUE(fs::is_directory(fs::path(folder) / "Resources.bundle"));
}

TEST_F(QVPlatformPathsTest, ResourceLookupWithAndWithoutOverride)
{
    QVString* sub = _QVStringFromChar("/Resources.bundle/Info.txt");
    {
        ScopedEnvironment noOverride("VELLUMCORE_RESOURCE_ROOT", nullptr);
        const std::string found = take(QVSystemResourceForPath(sub, 0));
        EXPECT_EQ(found, qv_platform_library_folder() + "/Resources.bundle/Info.txt");
        EXPECT_TRUE(fs::exists(found));
    }
    {
        ScopedEnvironment emptyOverride("VELLUMCORE_RESOURCE_ROOT", "");
        EXPECT_EQ(take(QVSystemResourceRootFolder(65001)), qv_platform_library_folder());
    }
    {
        ScopedEnvironment overridden("VELLUMCORE_RESOURCE_ROOT", dir.c_str());
        EXPECT_EQ(take(QVSystemResourceForPath(sub, 65001)), dir + "/Resources.bundle/Info.txt");
        EXPECT_EQ(take(QVSystemResourceRootFolder(0, "Other")), dir);
        EXPECT_EQ(take(QVSystemResourceForPath(nullptr, 0)), dir);
        EXPECT_EQ(take(QVSystemResourceForPath(_QVStringFromChar(""), 0)), dir);
    }
    {
        // No root found: the sub-path alone.
        ScopedEnvironment missing("VELLUMCORE_RESOURCE_ROOT", (dir + "/absent").c_str());
        EXPECT_EQ(take(QVSystemResourceRootFolder(0)), "");
        EXPECT_EQ(take(QVSystemResourceForPath(sub, 0)), "/Resources.bundle/Info.txt");
    }
}

// The installed layout itself (share/vellumcore from lib/) is used by tests/scripts/install-test.sh.
TEST_F(QVPlatformPathsTest, ResourceProblemNamesTheMissingFolder)
{
    {
        // The build tree: the bundle beside the library.
        ScopedEnvironment noOverride("VELLUMCORE_RESOURCE_ROOT", nullptr);
        EXPECT_EQ(qv_platform_resource_root(), qv_platform_library_folder());
        EXPECT_EQ(qv_platform_resource_problem(), "");
    }
    {
        ScopedEnvironment empty("VELLUMCORE_RESOURCE_ROOT", dir.c_str());
        EXPECT_EQ(qv_platform_resource_problem(),
                  "The engine's resource folder is missing: " + dir +
                      "/Resources.bundle (from VELLUMCORE_RESOURCE_ROOT)");
        // A file of that name is no resource folder.
        ASSERT_TRUE(testsupport::writeFile(dir + "/Resources.bundle", "x"));
        EXPECT_NE(qv_platform_resource_problem(), "");
    }
    {
        const std::string root = dir + "/root";
        fs::create_directories(root + "/Resources.bundle");
        ScopedEnvironment overridden("VELLUMCORE_RESOURCE_ROOT", root.c_str());
        EXPECT_EQ(qv_platform_resource_problem(), "");
    }
    const fs::path installed = qv_platform_installed_resource_folder();
    EXPECT_TRUE(installed.is_absolute());
    EXPECT_EQ(installed, installed.lexically_normal());
    EXPECT_EQ(installed.filename(), "vellumcore");
}

TEST_F(QVPlatformPathsTest, ExecutableFolder)
{
    const fs::path executable = fs::canonical("/proc/self/exe");
    EXPECT_EQ(qv_platform_executable_path(), executable.string());
    EXPECT_EQ(std::string(QVSystemGetDefaultAppName()), "test_platform");
    const std::string folder = executable.parent_path().string();
    std::vector<char> exact(folder.size() + 1, 'Z');
    EXPECT_EQ(QVSystemGetAppExePath(exact.data(), static_cast<int>(exact.size())), exact.data());
    EXPECT_EQ(std::string(exact.data()), folder);
    // No room for the NUL: untouched.
    std::vector<char> tight(folder.size(), 'Z');
    EXPECT_EQ(QVSystemGetAppExePath(tight.data(), static_cast<int>(tight.size())), nullptr);
    EXPECT_EQ(std::string(tight.begin(), tight.end()), std::string(folder.size(), 'Z'));
    EXPECT_EQ(QVSystemGetAppExePath(nullptr, 100), nullptr);
    EXPECT_EQ(QVSystemGetAppExePath(exact.data(), 0), nullptr);
    EXPECT_EQ(take(QVSystemResourceRootFolder0(0)), folder);
}

TEST_F(QVPlatformPathsTest, LogPathInDocuments)
{
    {
        ScopedEnvironment documents("XDG_DOCUMENTS_DIR", (dir + "/Docs").c_str());
        const std::string expected = dir + "/Docs/app-debug-log.log";
        std::vector<char> fits(expected.size() + 1);
        EXPECT_EQ(QVSystemGetLogPath(fits.data(), static_cast<int>(fits.size())), fits.data());
        EXPECT_EQ(std::string(fits.data()), expected);
        std::vector<char> tight(expected.size(), 'Z');
        EXPECT_EQ(QVSystemGetLogPath(tight.data(), static_cast<int>(tight.size())), nullptr);
        EXPECT_EQ(tight[0], '\0');
        EXPECT_EQ(QVSystemGetLogPath(nullptr, 10), nullptr);
    }
    {
        ScopedEnvironment noDocuments("XDG_DOCUMENTS_DIR", nullptr);
        ScopedEnvironment home("HOME", dir.c_str());
        char buffer[1024];
        ASSERT_NE(QVSystemGetLogPath(buffer, sizeof buffer), nullptr);
        EXPECT_EQ(std::string(buffer), dir + "/Documents/app-debug-log.log");
    }
}

TEST_F(QVPlatformPathsTest, HomeAndApplicationData)
{
    {
        ScopedEnvironment home("HOME", dir.c_str());
        char* path = QVSystemGetHomePath();
        EXPECT_EQ(std::string(path), dir);
        std::free(path);
    }
    {
        ScopedEnvironment home("HOME", nullptr);
        char* path = QVSystemGetHomePath();
        ASSERT_NE(path, nullptr);
        EXPECT_EQ(path[0], '/'); // from the password database, else "/"
        std::free(path);
    }
    {
        ScopedEnvironment data("XDG_DATA_HOME", (dir + "/data").c_str());
        EXPECT_EQ(take(QVSystemAppDataRootFolder(0, "Gridmason")),
                  dir + "/data/Quenbrook/Gridmason");
        EXPECT_TRUE(fs::is_directory(dir + "/data/Quenbrook/Gridmason"));
        EXPECT_EQ(take(QVSystemAppDataRootFolder(0, nullptr)), dir + "/data/Quenbrook/Shared");
        EXPECT_EQ(take(QVSystemAppDataRootFolder(0)), dir + "/data/Quenbrook/test_platform");
    }
    {
        ScopedEnvironment data("XDG_DATA_HOME", nullptr);
        ScopedEnvironment home("HOME", dir.c_str());
        EXPECT_EQ(take(QVSystemAppDataRootFolder(0, "X")), dir + "/.local/share/Quenbrook/X");
        EXPECT_TRUE(fs::is_directory(dir + "/.local/share/Quenbrook/X"));
    }
}

} // namespace

TEST_F(QVPlatformPathsTest, UserFoldersFromUserDirs)
{
    fs::create_directories(dir + "/config");
    ScopedEnvironment home("HOME", dir.c_str());
    ScopedEnvironment config("XDG_CONFIG_HOME", (dir + "/config").c_str());
    struct Case {
        const char* line;
        const char* kind;
        std::string expected;
    };
    const Case cases[] = {
        {"XDG_DOWNLOAD_DIR=\"$HOME/Fetched\"", "DOWNLOAD", dir + "/Fetched"},
        {"XDG_DOCUMENTS_DIR=\"/srv/papers\"", "DOCUMENTS", "/srv/papers"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/\"", "DOCUMENTS", ""}, // the home folder means none
        {"XDG_DOCUMENTS_DIR=\"$HOME\"", "DOCUMENTS", ""},
        {"XDG_DOCUMENTS_DIR=/srv/unquoted", "DOCUMENTS", ""},
        {"XDG_DOCUMENTS_DIR=\"relative/dir\"", "DOCUMENTS", ""},
        {"XDG_DOWNLOAD_DIR=\"$HOME/Fetched\"", "DOCUMENTS", ""}, // another kind only
    };
    for (const Case& c : cases) {
        std::ofstream(dir + "/config/user-dirs.dirs") << "# written by a test\n" << c.line << "\n";
        EXPECT_EQ(qv_platform_user_folder(c.kind), c.expected) << c.line;
    }
    fs::remove(dir + "/config/user-dirs.dirs");
    EXPECT_EQ(qv_platform_user_folder("DOCUMENTS"), "");
}
