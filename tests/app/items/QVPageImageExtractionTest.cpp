/*
 * Extracts the images of one page twice and checks the files written. The result maps each image's
 * resource name to a path; the names include ones that would be harmful as file names, so the test
 * looks at where the files land and that the two calls share none. TMPDIR must be set before the
 * private folder is first asked for.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "app/items/QVCPDFUtilities.h"
#include "app/items/QVPageImageExtraction.h"
#include "app/utilities/QVPrivateTempFolder.h"
#include "pdf/document/Page.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::TempFolder;

TEST(QVPageImageExtractionTest, NamesAreSafeAndFilesStayPrivate)
{
    TempFolder tmp("items-extract");
    ASSERT_TRUE(tmp.ok());
    testsupport::ScopedEnvironment tmpdir("TMPDIR", tmp.path());
    const std::string privateFolder = QVPrivateTempFolder::shared().path();
    ASSERT_EQ(privateFolder.compare(0, tmp.path().size(), tmp.path()), 0);

    auto document = QVCPDFUtilities::initPDFDocumentAtPath(
        std::string(VC_FIXTURES_DIR) + "/items/image-names.pdf", std::nullopt);
    ASSERT_NE(document, nullptr);
    const auto first = QVPageImageExtraction::extractJPEGFromPDFPage(document->page(1), 0.9f);
    const auto second = QVPageImageExtraction::extractJPEGFromPDFPage(document->page(1), 0.9f);
    ASSERT_EQ(first.size(), 3u);
    for (const auto& [name, path] : first) {
        SCOPED_TRACE(name);
        EXPECT_EQ(path.compare(0, privateFolder.size() + 1, privateFolder + "/"), 0) << path;
        // With the name a/b used as it stands, the file would lie one level deeper, and the parent
        // of its folder would no longer be the private folder.
        const std::string file = path.substr(path.rfind('/') + 1);
        // One folder of the call's own, right inside the private folder: the name did not
        // climb out or make a folder of its own.
        const std::string folder = path.substr(0, path.rfind('/'));
        EXPECT_EQ(folder.substr(0, folder.rfind('/')), privateFolder) << path;
        EXPECT_NE(file.substr(0, file.rfind('.')), "1-..") << file;
        EXPECT_EQ(file.compare(0, 2, "1-"), 0) << file;
        struct stat st;
        EXPECT_EQ(stat(path.c_str(), &st), 0);
        // A second call writes its own files.
        ASSERT_EQ(second.count(name), 1u);
        EXPECT_NE(second.at(name), path);
    }
    EXPECT_NE(first.at("Masked").find("-Masked.png"), std::string::npos);
    // The keys keep the raw names; only the file names are changed.
    EXPECT_NE(first.count("a/b"), 0u);
    EXPECT_NE(first.count(".."), 0u);
    EXPECT_TRUE(QVPageImageExtraction::extractJPEGFromPDFPage(nullptr, 1).empty());
    EXPECT_TRUE(QVPrivateTempFolder::shared().removeMadeFolder());
}

} // namespace
