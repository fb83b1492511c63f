/*
 * Checks the file helpers: sorting paths into kinds by extension, testing and creating folders,
 * counting files, picking unused names and finding icons. The kind tests look only at the text of
 * the path, so they run on names that don't exist. The others work on real entries in a temporary
 * folder made for each test, and the order of steps matters there, because later checks count or
 * avoid what earlier ones created.
 */
#include "app/utilities/QVCUtilities.h"

#include "tests/support/ReadFile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::TempFolder;

TEST(FileTypes, ByLowerCasedExtension)
{
    using Test = bool (*)(std::string_view);
    // The plain function pointer lets one loop run every kind test, each with paths it must accept
    // and paths it must refuse.
    struct Case {
        const char* name;
        Test test;
        std::vector<const char*> yes;
        std::vector<const char*> no;
    };
    // A name without a dot is not its own extension, so "pdf" is not a PDF, and only the last
    // extension counts, so "a.pdf.txt" is not one either. The kinds overlap: "a.ps" is both
    // PostScript and PDF, and "a.urf" is both URF and print. A change to one list therefore needs
    // a look at the others.
    const Case cases[] = {
        {"folder",
         QVCUtilities::isFolderFileTypeForPath,
         {"a.rtfd", "/x/B.APP", "p.xcodeproj/"},
         {"a.rtf", "app"}},
        {"word", QVCUtilities::isWordTypeForPath, {"a.doc", "a.DocX"}, {"a.docm", "doc"}},
        {"postscript", QVCUtilities::isPostScriptTypeForPath, {"a.ps"}, {"a.eps"}},
        {"command", QVCUtilities::isCommandTypeForPath, {"a.sh", "a.bash", "a.Command"}, {"a.zsh"}},
        {"pdf", QVCUtilities::isPDFTypeForPath, {"a.pdf", "a.PS", "a.ai"}, {"pdf", "a.pdf.txt"}},
        {"urf", QVCUtilities::isURFTypeForPath, {"a.urf"}, {"a.prn"}},
        {"print", QVCUtilities::isPrintTypeForPath, {"a.prn", "a.urf"}, {"a.ps"}},
        {"picture",
         QVCUtilities::isPictureTypeForPath,
         {"a.jpg", "a.JPEG", "a.gif", "a.thm", "a.bmpf", "a.bmp", "a.tif", "a.tiff", "a.png",
          "a.cur", "a.xbm", "a.ico", "a.icns"},
         {"a.webp", "a.svg", "png"}},
        {"video",
         QVCUtilities::isVideoTypeForPath,
         {"a.mp4", "a.m4v", "a.MOV", "a.dv", "a.3gpp", "a.3gpp2", "a.mp1", "a.avi", "a.rm",
          "a.rmvb", "a.wmv", "a.mpv"},
         {"a.mkv"}},
        {"audio",
         QVCUtilities::isAudioTypeForPath,
         {"a.mp3", "a.aif", "a.aiff", "a.aifc", "a.adts", "a.next", "a.acc", "a.m4p", "a.caf",
          "a.WAV", "a.au", "a.midi", "a.mid", "a.m4b", "a.m4a", "a.snd", "a.sd2", "a.amr"},
         {"a.flac", "a.aac"}},
        {"zip", QVCUtilities::isZipTypeForPath, {"a.zip", "a.ipa", "a.EPUB"}, {"a.gz"}},
        {"zipped document",
         QVCUtilities::isZipedDocTypeForPath,
         {"Talk.key.zip", "/x/Sheet.NUMBERS.zip", "Letter.pages.zip", "Notes.rtfd.ZIP"},
         {"a.zip", "a.key", "keyzip", ".key.zip", "a.key.zip/b.txt"}},
        {"text",
         QVCUtilities::isTxtTypeForPath,
         {"a.txt", "a.text", "a.h", "a.m", "a.mm", "a.c", "a.php", "a.CS"},
         {"a.cpp"}},
        {"online document",
         QVCUtilities::isGoogleDocTypeForPath,
         {"a.doc", "a.docx", "a.rtf", "a.txt", "a.HTML", "a.htm", "README", "/x.y/README"},
         {"a.pdf"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* path : c.yes) {
            EXPECT_TRUE(c.test(path)) << path;
        }
        for (const char* path : c.no) {
            EXPECT_FALSE(c.test(path)) << path;
        }
    }
}

TEST(FileTypes, PathTestsWithExistence)
{
    TempFolder folder;
    ASSERT_TRUE(folder.ok());
    ASSERT_TRUE(testsupport::writeFile(folder / "Report.PDF", "x"));
    // A folder with an extension, needed to tell a matching folder from a matching file below.
    ASSERT_EQ(mkdir((folder / "Book.rtfd").c_str(), 0700), 0);

    // With two arguments only the extension is compared, ignoring case, and the entry need not
    // exist. The third argument adds a check on disk: true demands a folder, false demands
    // something that is not one. A fourth argument of false switches that check off again, which
    // is why absent.pdf passes in the last of these calls.
    EXPECT_TRUE(QVCUtilities::isPath(folder / "Report.PDF", "pdf"));
    EXPECT_TRUE(QVCUtilities::isPath(folder / "absent.pdf", "PDF"));
    EXPECT_TRUE(QVCUtilities::isPath(folder / "Report.PDF", "pdf", false));
    EXPECT_FALSE(QVCUtilities::isPath(folder / "Report.PDF", "pdf", true));
    EXPECT_FALSE(QVCUtilities::isPath(folder / "absent.pdf", "pdf", false));
    EXPECT_TRUE(QVCUtilities::isPath(folder / "Book.rtfd", "rtfd", true));
    EXPECT_FALSE(QVCUtilities::isPath(folder / "Book.rtfd", "rtfd", false));
    EXPECT_TRUE(QVCUtilities::isPath(folder / "absent.pdf", "pdf", false, false));
    EXPECT_TRUE(QVCUtilities::isPath("a.Png", std::vector<std::string>{"jpg", "png"}));
    // With a list, only the path's extension is lower-cased. "a.Png" becomes png and matches "png"
    // but not "PNG", so callers must pass lower-case lists.
    EXPECT_FALSE(QVCUtilities::isPath("a.Png", std::vector<std::string>{"PNG"}));
    EXPECT_FALSE(QVCUtilities::isPath("noextension", std::vector<std::string>{"png"}));

    EXPECT_TRUE(QVCUtilities::isDirectoryAtPath(folder.path()));
    EXPECT_FALSE(QVCUtilities::isDirectoryAtPath(folder / "Report.PDF"));
    // Missing parents are created as well, and repeating the call on an existing folder still
    // succeeds.
    EXPECT_TRUE(QVCUtilities::createFolderIfNeed(folder / "a/b/c"));
    EXPECT_TRUE(QVCUtilities::isDirectoryAtPath(folder / "a/b/c"));
    EXPECT_TRUE(QVCUtilities::createFolderIfNeed(folder / "a/b/c"));
    // Fails because a regular file stands where a parent folder would be needed.
    EXPECT_FALSE(QVCUtilities::createFolderIfNeed(folder / "Report.PDF/sub"));
}

TEST(FileUtilities, CountsFilesRecursivelyWithoutFollowingLinks)
{
    TempFolder folder;
    ASSERT_TRUE(folder.ok());
    EXPECT_EQ(QVCUtilities::numberOfFilesInFolder(folder.path()), 0u);
    ASSERT_TRUE(testsupport::writeFile(folder / "one", ""));
    ASSERT_EQ(mkdir((folder / "sub").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((folder / "sub/empty").c_str(), 0700), 0);
    ASSERT_TRUE(testsupport::writeFile(folder / "sub/two", ""));
    ASSERT_TRUE(testsupport::writeFile(folder / "sub/three", ""));
    // A link back up would loop for ever if it were followed; it counts as one entry.
    ASSERT_EQ(symlink(folder.path().c_str(), (folder / "sub/loop").c_str()), 0);
    // The four are one, two, three and the link. The folders sub and sub/empty add nothing
    // themselves.
    EXPECT_EQ(QVCUtilities::numberOfFilesInFolder(folder.path()), 4u);
    // A path that is not a folder counts as one, even when nothing exists there, so a result of 1
    // does not prove that a file is present.
    EXPECT_EQ(QVCUtilities::numberOfFilesInFolder(folder / "one"), 1u);
    EXPECT_EQ(QVCUtilities::numberOfFilesInFolder(folder / "absent"), 1u);
}

TEST(FileUtilities, NewImportImagePath)
{
    TempFolder folder;
    ASSERT_TRUE(folder.ok());
    // Numbering starts at 1 and is padded to six digits.
    EXPECT_EQ(QVCUtilities::NewImportImagePath(folder.path(), "Scan", "png"),
              folder / "Scan_000001.png");
    ASSERT_TRUE(testsupport::writeFile(folder / "Scan_000001.png", ""));
    // A dangling link is taken too: writing through it would create its target elsewhere.
    ASSERT_EQ(symlink("/nonexistent/target", (folder / "Scan_000002.png").c_str()), 0);
    EXPECT_EQ(QVCUtilities::NewImportImagePath(folder.path(), "Scan", "png"),
              folder / "Scan_000003.png");

    // Every candidate taken: the search stops at the ten millionth and returns it; past six
    // digits the number simply grows.
    size_t asked = 0;
    std::string seventhDigit;
    // The callback replaces the look at the disk and reports whether a candidate is taken.
    // Answering true each time drives the search to its limit without creating any files.
    const std::string last =
        QVCUtilities::NewImportImagePath("/f", "n", "jpg", [&](const std::string& candidate) {
            // Since numbering starts at 1, the millionth question is about number 1000000, the
            // first with seven digits.
            if (++asked == 1000000) {
                seventhDigit = candidate;
            }
            return true;
        });
    // The returned name was itself reported as taken, so a caller can't assume that the result is
    // free once the limit is reached.
    EXPECT_EQ(last, "/f/n_10000000.jpg");
    EXPECT_EQ(asked, 10000000u);
    EXPECT_EQ(seventhDigit, "/f/n_1000000.jpg");
}

TEST(FileUtilities, NamesAndLocalAddresses)
{
    // Each reserved character becomes one hyphen, so the length stays the same; spaces and dots
    // are kept.
    EXPECT_EQ(QVCUtilities::FilterFileNameString("a:b/c\\d?e%f*g|h\"i<j>k l.pdf"),
              "a-b-c-d-e-f-g-h-i-j-k l.pdf");
    // Only the last extension is replaced, so the dot inside "Report.final" survives. A name
    // without an extension gains one.
    EXPECT_EQ(QVCUtilities::LastPathComponent("/x/y/Report.final.pdf", "docx"),
              "Report.final.docx");
    EXPECT_EQ(QVCUtilities::LastPathComponent("/x/y/Report", "xlsx"), "Report.xlsx");

    TempFolder folder;
    ASSERT_TRUE(folder.ok());
    ASSERT_TRUE(testsupport::writeFile(folder / "a b.pdf", ""));
    // No address at all counts as local, whereas a path must exist to count.
    EXPECT_TRUE(QVCUtilities::urlIsLocalPath(std::nullopt));
    EXPECT_TRUE(QVCUtilities::urlIsLocalPath(folder / "a b.pdf"));
    // The %20 must be decoded to a space before the file can be found.
    EXPECT_TRUE(QVCUtilities::urlIsLocalPath("file://" + folder.path() + "/a%20b.pdf"));
    EXPECT_FALSE(QVCUtilities::urlIsLocalPath(folder / "absent.pdf"));
    EXPECT_FALSE(QVCUtilities::urlIsLocalPath("https://example.com/a.pdf"));
}

TEST(FileUtilities, IconNameForURLPath)
{
    TempFolder resources;
    ASSERT_TRUE(resources.ok());
    // The only icon in the folder. It lets Report.PDF get an icon named after its extension, while
    // xyz has no such file and falls back to the unknown icon. Pictures, video and audio get their
    // group's icon though no file for it exists here.
    ASSERT_TRUE(testsupport::writeFile(resources / "icon_pdf.png", "png"));
    struct Case {
        const char* path;
        const char* icon;
    };
    const Case cases[] = {
        {"/x/Photo.JPG", "icon_image.png"},   {"/x/clip.mov", "icon_video.png"},
        {"/x/song.mp3", "icon_audio.png"},    {"/x/Report.PDF", "icon_pdf.png"},
        {"/x/sheet.xyz", "icon_unknown.png"}, {"/x/README", "icon_unknown.png"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QVCUtilities::IconNameForURLPath(c.path, resources.path()), c.icon) << c.path;
    }
}

} // namespace
