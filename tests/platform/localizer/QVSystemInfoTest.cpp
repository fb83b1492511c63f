#include <gtest/gtest.h>

#include <string>

#include "platform/localizer/QVSystemInfo.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::TempFolder;

TEST(QVSystemInfoTest, OsReleaseFieldsAreUnquoted)
{
    TempFolder folder("sysinfo");
    ASSERT_TRUE(folder.ok());
    const std::string release = folder / "os-release";
    ASSERT_TRUE(testsupport::writeFile(release, "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"
                                                "NAME=\"Debian GNU/Linux\"\n"
                                                "VERSION_ID=\"12\"\n"
                                                "ID=debian\n"
                                                "VARIANT='Work \"station\"'\n"
                                                "QUOTED=\"say \\\"hi\\\"\"\n"));
    const std::pair<const char*, const char*> cases[] = {
        {"PRETTY_NAME", "Debian GNU/Linux 12 (bookworm)"},
        {"VERSION_ID", "12"},
        {"ID", "debian"},
        {"VARIANT", "Work \"station\""},
        {"QUOTED", "say \"hi\""},
        {"VERSION", ""},
        {"NAME", "Debian GNU/Linux"},
    };
    for (const auto& [field, value] : cases) {
        EXPECT_EQ(qv_os_release_field(field, release, folder / "none"), value) << field;
    }
    // /etc/os-release missing: the fallback file answers.
    EXPECT_EQ(qv_os_release_field("VERSION_ID", folder / "missing", release), "12");
    EXPECT_EQ(qv_os_release_field("VERSION_ID", folder / "missing", folder / "none"), "");
}

TEST(QVSystemInfoTest, MachineModelIsTheTrimmedProductName)
{
    TempFolder folder("sysinfo");
    ASSERT_TRUE(folder.ok());
    ASSERT_TRUE(testsupport::writeFile(folder / "product_name", "  ThinkPad X1 Carbon \nsecond\n"));
    EXPECT_EQ(qv_machine_model(folder / "product_name"), "ThinkPad X1 Carbon");
    EXPECT_EQ(qv_machine_model(folder / "missing"), "");
}

} // namespace
