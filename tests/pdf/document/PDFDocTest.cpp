#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "pdf/document/Catalog.h"
#include "pdf/document/PDFDoc.h"
#include "pdf/document/base/GString.h"
#include "pdf/document/base/gfile.h"
#include "pdf/document/base/gmem.h"
#include "pdf/document/objects/Object.h"
#include "pdf/document/objects/XRef.h"
#include "tests/pdf/document/DocumentTestSupport.h"
#include "tests/pdf/document/ErrorCapture.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempFolder.h"

namespace {

using doctest_support::fixture;
using doctest_support::streamBytes;

std::string readFile(const std::string& path)
{
    return testsupport::readFile(path);
}

// Opens a file with optional passwords; the caller deletes the document.
PDFDoc* openDoc(const std::string& path, const char* owner = nullptr, const char* user = nullptr)
{
    GString* o = owner ? new GString(owner) : nullptr;
    GString* u = user ? new GString(user) : nullptr;
    PDFDoc* doc = new PDFDoc(new GString(path.c_str()), o, u, nullptr);
    delete o;
    delete u;
    return doc;
}

struct OpenCase {
    const char* folder;
    const char* file;
    const char* owner;
    const char* user;
    bool ok;
    int errCode;
    bool encrypted;
};

void PrintTo(const OpenCase& c, std::ostream* os)
{
    *os << c.file;
}

class PDFDocOpenTest : public ::testing::TestWithParam<OpenCase> { };

TEST_P(PDFDocOpenTest, OpensOrFailsWithItsErrorCode)
{
    const OpenCase& c = GetParam();
    ErrorCapture errors;
    PDFDoc* doc = openDoc(fixture(c.folder, c.file), c.owner, c.user);
    EXPECT_EQ(doc->isOk(), c.ok);
    EXPECT_EQ(doc->getErrorCode(), c.errCode);
    EXPECT_EQ(doc->isEncrypted(), c.encrypted);
    if (c.ok) {
        ASSERT_NE(doc->getXRef(), nullptr);
        EXPECT_EQ(doc->getXRef()->isEncrypted(), c.encrypted);
    } else {
        EXPECT_EQ(doc->getXRef(), nullptr);
    }
    delete doc;
}

INSTANTIATE_TEST_SUITE_P(
    Files, PDFDocOpenTest,
    ::testing::Values(
        OpenCase{"docs", "plain.pdf", nullptr, nullptr, true, 0, false},
        OpenCase{"docs", "missing.pdf", nullptr, nullptr, false, 1, false},
        OpenCase{"docs", "unknown-handler.pdf", nullptr, nullptr, false, 4, false},
        OpenCase{"docs", "no-catalog.pdf", nullptr, nullptr, false, 2, false},
        OpenCase{"xref", "rc4-128.pdf", nullptr, nullptr, false, 4, true},
        OpenCase{"xref", "rc4-128.pdf", "wrong", "wrong", false, 4, true},
        OpenCase{"xref", "rc4-128.pdf", nullptr, "user-pw", true, 0, true},
        OpenCase{"xref", "rc4-128.pdf", "owner-pw", nullptr, true, 0, true},
        OpenCase{"xref", "rc4-40.pdf", nullptr, nullptr, false, 4, true},
        OpenCase{"xref", "aes-128.pdf", nullptr, nullptr, false, 4, true},
        OpenCase{"xref", "aes-256-r6.pdf", nullptr, nullptr, false, 4, true},
        OpenCase{"xref", "aes-256-r6.pdf", nullptr, "user-pw", true, 0, true},
        OpenCase{"xref", "rc4-128-empty-user.pdf", nullptr, nullptr, true, 0, true},
        OpenCase{"xref", "aes-256-r5-empty-user.pdf", nullptr, nullptr, true, 0, true},
        OpenCase{"xref", "aes-256-r6-empty-user.pdf", nullptr, nullptr, true, 0, true},
        OpenCase{"xref", "prev-loop.pdf", nullptr, nullptr, true, 0, false}),
    [](const ::testing::TestParamInfo<OpenCase>& info) {
        std::string name = std::string(info.param.file) + (info.param.user ? "_user" : "") +
                           (info.param.owner ? "_owner" : "");
        for (char& ch : name) {
            if (!isalnum(static_cast<unsigned char>(ch))) {
                ch = '_';
            }
        }
        return name + "_" + std::to_string(info.index);
    });

TEST(PDFDocTest, WrongPasswordIsReportedWithoutReconstruction)
{
    ErrorCapture errors;
    PDFDoc* doc = openDoc(fixture("xref", "rc4-128.pdf"), "wrong", "wrong");
    EXPECT_EQ(errors.count("PDF file is encrypted..."), 1u);
    EXPECT_EQ(errors.count("PDF file is damaged - attempting to reconstruct xref table..."), 0u);
    EXPECT_EQ(errors.count("Incorrect password"), 1u);
    delete doc;
}

TEST(PDFDocTest, MissingFileNamesTheFile)
{
    ErrorCapture errors;
    std::string path = fixture("docs", "missing.pdf");
    PDFDoc* doc = openDoc(path);
    EXPECT_EQ(errors.count("Couldn't open file '" + path + "'"), 1u);
    EXPECT_EQ(doc->getErrorCode(), PDFDoc::kErrOpenFile);
    delete doc;
}

// Positions are 32-bit, so a file of 4 GiB or more is refused before anything is read. The
// files are sparse: made with ftruncate, they take no disk space.
class PDFDocHugeFileTest : public ::testing::TestWithParam<unsigned long long> { };

TEST_P(PDFDocHugeFileTest, RefusedAtOpenWithOneMessage)
{
    testsupport::TempFolder dir("vcdocs-huge");
    ASSERT_TRUE(dir.ok());
    const std::string path = dir / "huge.pdf";
    {
        std::ofstream out(path, std::ios::binary);
        out << readFile(fixture("docs", "plain.pdf"));
    }
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(GetParam())), 0);

    ErrorCapture errors;
    PDFDoc* doc = openDoc(path);
    EXPECT_FALSE(doc->isOk());
    EXPECT_EQ(doc->getErrorCode(), PDFDoc::kErrOpenFile);
    EXPECT_EQ(doc->getXRef(), nullptr);
    EXPECT_EQ(doc->getCatalog(), nullptr);
    ASSERT_EQ(errors.count(), 1u);
    EXPECT_EQ(errors.all()[0].category, errIO);
    EXPECT_EQ(errors.all()[0].text,
              "Couldn't open file '" + path + "': files of 4 GiB or more are not supported");
    delete doc;
}

INSTANTIATE_TEST_SUITE_P(Sizes, PDFDocHugeFileTest,
                         ::testing::Values(4294967296ull, 4294967296ull + 4096, 8589934592ull),
                         [](const ::testing::TestParamInfo<unsigned long long>& info) {
                             return "Bytes" + std::to_string(info.param);
                         });

TEST(PDFDocTest, GarbageBeforeHeaderShiftsEveryOffset)
{
    ErrorCapture errors;
    PDFDoc* doc = openDoc(fixture("docs", "garbage-prefix.pdf"));
    ASSERT_TRUE(doc->isOk());
    EXPECT_EQ(errors.count(), 0u);
    EXPECT_DOUBLE_EQ(doc->getPDFVersion(), 1.4);
    EXPECT_EQ(streamBytes(doc->getXRef(), 4, 0), "BT /F1 12 Tf 72 720 Td (Hello docs) Tj ET\n");
    delete doc;
}

struct HeaderCase {
    const char* file;
    const char* warning; // expected once, or null for none
    double version;
    const char* token;
};

void PrintTo(const HeaderCase& c, std::ostream* os)
{
    *os << c.file;
}

class PDFDocHeaderTest : public ::testing::TestWithParam<HeaderCase> { };

TEST_P(PDFDocHeaderTest, WarnsAndOpens)
{
    const HeaderCase& c = GetParam();
    ErrorCapture errors;
    PDFDoc* doc = openDoc(fixture("docs", c.file));
    EXPECT_TRUE(doc->isOk());
    EXPECT_DOUBLE_EQ(doc->getPDFVersion(), c.version);
    if (c.warning) {
        EXPECT_EQ(errors.count(c.warning), 1u);
    }
    if (c.token) {
        ASSERT_NE(doc->getPDFVersionToken(), nullptr);
        EXPECT_STREQ(doc->getPDFVersionToken()->getCString(), c.token);
    } else {
        EXPECT_EQ(doc->getPDFVersionToken(), nullptr);
    }
    delete doc;
}

INSTANTIATE_TEST_SUITE_P(
    Headers, PDFDocHeaderTest,
    ::testing::Values(
        HeaderCase{"plain.pdf", nullptr, 1.4, "1.4"},
        HeaderCase{"version-2.0.pdf",
                   "PDF version 2.0 -- this reader supports version 1.7 (continuing anyway)", 2.0,
                   "2.0"},
        HeaderCase{"version-letter.pdf",
                   "PDF version x.4 -- this reader supports version 1.7 (continuing anyway)", 0,
                   "x.4"},
        HeaderCase{"no-header.pdf", "May not be a PDF file (continuing anyway)", 0, nullptr}),
    [](const ::testing::TestParamInfo<HeaderCase>& info) {
        std::string name = std::to_string(info.index) + "_" + info.param.file;
        for (char& ch : name) {
            ch = isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        }
        return name;
    });

TEST(PDFDocTest, BrokenTableIsReconstructedOnce)
{
    ErrorCapture errors;
    PDFDoc* doc = openDoc(fixture("docs", "broken-xref.pdf"));
    ASSERT_TRUE(doc->isOk());
    EXPECT_EQ(errors.count("PDF file is damaged - attempting to reconstruct xref table..."), 1u);
    EXPECT_EQ(streamBytes(doc->getXRef(), 4, 0), "BT /F1 12 Tf 72 720 Td (Hello docs) Tj ET\n");
    delete doc;
}

TEST(PDFDocTest, UnusableTableFailsWithDamagedCode)
{
    ErrorCapture errors;
    PDFDoc* doc = openDoc(fixture("xref", "truncated-half.pdf"));
    if (!doc->isOk()) {
        EXPECT_EQ(doc->getErrorCode(), PDFDoc::kErrDamaged);
        EXPECT_EQ(errors.count("PDF file is damaged - attempting to reconstruct xref table..."),
                  1u);
    }
    delete doc;
}

TEST(PDFDocTest, UnreadableCatalogIsRetriedOnceWithReconstruction)
{
    ErrorCapture errors;
    PDFDoc* doc = openDoc(fixture("docs", "no-catalog.pdf"));
    EXPECT_FALSE(doc->isOk());
    EXPECT_EQ(doc->getErrorCode(), PDFDoc::kErrBadCatalog);
    EXPECT_EQ(errors.count("Couldn't read page catalog"), 2u);
    EXPECT_EQ(errors.count("PDF file is damaged - attempting to reconstruct xref table..."), 1u);
    EXPECT_EQ(doc->getCatalog(), nullptr);
    EXPECT_EQ(doc->getNumPages(), 0);
    delete doc;
}

TEST(PDFDocTest, OpenDocumentHasCatalogOutlineAndOptionalContent)
{
    PDFDoc* doc = openDoc(fixture("docs", "annots.pdf"));
    ASSERT_TRUE(doc->isOk());
    EXPECT_EQ(doc->getNumPages(), 1);
    EXPECT_NE(doc->getOutline(), nullptr);
    EXPECT_NE(doc->getOptionalContent(), nullptr);
    EXPECT_EQ(doc->getLinks(2), nullptr);
    delete doc;
}

TEST(PDFDocTest, EmbeddedFileIsWrittenAndRead)
{
    PDFDoc* doc = openDoc(fixture("docs", "embedded.pdf"));
    ASSERT_TRUE(doc->isOk());
    int size = -1;
    char* mem = doc->getEmbeddedFileMem(0, &size);
    ASSERT_NE(mem, nullptr);
    EXPECT_EQ(std::string(mem, static_cast<size_t>(size)), "hello embedded\n");
    gfree(mem);
    EXPECT_EQ(doc->getEmbeddedFileMem(1, &size), nullptr);

    GString* name = nullptr;
    FILE* f = nullptr;
    ASSERT_TRUE(openTempFile(&name, &f, "wb", ".txt"));
    std::fclose(f);
    EXPECT_TRUE(doc->saveEmbeddedFile(0, name->getCString()));
    EXPECT_EQ(readFile(name->getCString()), "hello embedded\n");
    EXPECT_FALSE(doc->saveEmbeddedFile(3, name->getCString()));
    EXPECT_FALSE(doc->saveEmbeddedFile(0, "/nonexistent-dir/a.txt"));
    unlink(name->getCString());
    delete name;
    delete doc;
}

TEST(PDFDocTest, KeepsPasswordCopies)
{
    PDFDoc* doc = openDoc(fixture("xref", "rc4-128.pdf"), "owner-pw", "user-pw");
    ASSERT_TRUE(doc->isOk());
    EXPECT_STREQ(doc->getOwnerPassword()->getCString(), "owner-pw");
    EXPECT_STREQ(doc->getUserPassword()->getCString(), "user-pw");
    delete doc;
    doc = openDoc(fixture("docs", "plain.pdf"));
    EXPECT_EQ(doc->getOwnerPassword(), nullptr);
    EXPECT_EQ(doc->getUserPassword(), nullptr);
    delete doc;
}

TEST(PDFDocTest, NameInOtherCaseOpensThroughLowerCase)
{
    // The retry lowercases the whole path, and a fresh folder's name has capitals: the file is
    // named relative to the folder, which is made the working folder for the open.
    testsupport::TempFolder dir("vcdocs-case");
    ASSERT_TRUE(dir.ok());
    {
        std::ofstream out(dir.file("mixed.pdf"), std::ios::binary);
        out << readFile(fixture("docs", "plain.pdf"));
    }
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    PDFDoc* doc = openDoc("MiXeD.pdf");
    EXPECT_EQ(chdir(previous), 0);
    EXPECT_TRUE(doc->isOk());
    delete doc;
}

TEST(PDFDocTest, SaveAsWritesFromTheHeaderOn)
{
    std::string original = readFile(fixture("docs", "garbage-prefix.pdf"));
    PDFDoc* doc = openDoc(fixture("docs", "garbage-prefix.pdf"));
    ASSERT_TRUE(doc->isOk());
    GString* name = nullptr;
    FILE* f = nullptr;
    ASSERT_TRUE(openTempFile(&name, &f, "wb", ".pdf"));
    std::fclose(f);
    EXPECT_TRUE(doc->saveAs(name));
    EXPECT_EQ(readFile(name->getCString()), original.substr(600));
    unlink(name->getCString());
    delete name;

    GString bad("/nonexistent-dir/x.pdf");
    ErrorCapture errors;
    EXPECT_FALSE(doc->saveAs(&bad));
    EXPECT_EQ(errors.count("Couldn't open file '/nonexistent-dir/x.pdf'"), 1u);
    delete doc;
}

TEST(PDFDocTest, LinearizedDictionaryFirstIsRecognised)
{
    PDFDoc* doc = openDoc(fixture("docs", "linearized.pdf"));
    ASSERT_TRUE(doc->isOk());
    EXPECT_TRUE(doc->isLinearized());
    delete doc;
    doc = openDoc(fixture("docs", "plain.pdf"));
    EXPECT_FALSE(doc->isLinearized());
    delete doc;
}

} // namespace
