#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "foundation/files/QVOutputOverInput.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

using testsupport::TempFolder;
using testsupport::writeFile;

} // namespace

TEST(QVOutputOverInput, EveryNameOfTheInputAndEveryFolderAboveItIsRefused)
{
    TempFolder dir;
    ASSERT_TRUE(fs::create_directories(dir / "out/sub"));
    ASSERT_TRUE(fs::create_directories(dir / "out2"));
    ASSERT_TRUE(writeFile(dir / "a.jpg", "picture"));
    ASSERT_TRUE(writeFile(dir / "b.jpg", "another"));
    ASSERT_TRUE(writeFile(dir / "out/sub/deep.pdf", "pdf"));
    ASSERT_TRUE(writeFile(dir / "out2/x.pdf", "pdf"));
    ASSERT_EQ(link((dir / "a.jpg").c_str(), (dir / "hard.jpg").c_str()), 0);
    ASSERT_EQ(symlink((dir / "a.jpg").c_str(), (dir / "soft.jpg").c_str()), 0);
    ASSERT_EQ(symlink((dir / "out").c_str(), (dir / "outlink").c_str()), 0);
    // A link outside the folder to a file inside it, and one inside leading out.
    ASSERT_EQ(symlink((dir / "out/sub/deep.pdf").c_str(), (dir / "deeplink.pdf").c_str()), 0);
    ASSERT_EQ(symlink((dir / "b.jpg").c_str(), (dir / "out/away.jpg").c_str()), 0);

    struct Case {
        const char* what;
        std::string output;
        std::string input;
        bool clash;
    };
    const Case cases[] = {
        {"the same path", dir / "a.jpg", dir / "a.jpg", true},
        {"the same file by another spelling", dir / "./out/../a.jpg", dir / "a.jpg", true},
        {"a hard link", dir / "hard.jpg", dir / "a.jpg", true},
        {"the output a link to the input", dir / "soft.jpg", dir / "a.jpg", true},
        {"the input a link to the output", dir / "a.jpg", dir / "soft.jpg", true},
        {"a folder holding the input deep down", dir / "out", dir / "out/sub/deep.pdf", true},
        {"a link to that folder", dir / "outlink", dir / "out/sub/deep.pdf", true},
        {"a folder holding a link the input is", dir / "out", dir / "out/away.jpg", true},
        {"a folder holding the file a link leads to", dir / "out", dir / "deeplink.pdf", true},
        {"equal paths that do not exist", dir / "none.pdf", dir / "none.pdf", true},
        {"another file", dir / "b.jpg", dir / "a.jpg", false},
        {"an output not there yet", dir / "new.pdf", dir / "a.jpg", false},
        {"a folder whose name begins the input's folder", dir / "out", dir / "out2/x.pdf", false},
        {"a folder beside the input", dir / "out2", dir / "a.jpg", false},
        {"no output", "", dir / "a.jpg", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(QVOutputOverwritesInput(c.output, c.input), c.clash);
    }
}

TEST(QVOutputOverInput, TheRefusalNamesTheOutputAndTheFirstInputItWouldTake)
{
    TempFolder dir;
    ASSERT_TRUE(fs::create_directories(dir / "pics"));
    ASSERT_TRUE(writeFile(dir / "a.jpg", "picture"));
    ASSERT_TRUE(writeFile(dir / "pics/doc.pdf", "pdf"));
    const std::string b = dir / "b.jpg";
    ASSERT_TRUE(writeFile(b, "another"));

    EXPECT_EQ(QVOutputOverInputRefusal(dir / "a.jpg", {b, dir / "a.jpg", dir / "a.jpg"}),
              "The output " + dir / "a.jpg" + " is the input " + dir / "a.jpg" +
                  ": nothing was written");
    EXPECT_EQ(QVOutputOverInputRefusal(dir / "pics", {dir / "pics/doc.pdf"}),
              "The output folder " + dir / "pics" + " holds the input " + dir / "pics/doc.pdf" +
                  ": nothing was written");
    EXPECT_EQ(QVOutputOverInputRefusal(dir / "out.pdf", {b, dir / "a.jpg"}), "");
    EXPECT_EQ(QVOutputOverInputRefusal(dir / "out.pdf", {}), "");
}
