#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVString.h"
#include "pdf/document/PDFDoc.h"
#include "pdf/document/XPDFDocument.h"
#include "pdf/document/base/GString.h"
#include "pdf/document/base/gmem.h"
#include "pdf/document/objects/Object.h"
#include "pdf/document/objects/XRef.h"
#include "tests/pdf/document/DocumentTestSupport.h"
#include "tests/pdf/document/ErrorCapture.h"
#include "tests/support/LogCapture.h"

namespace {

using testsupport::LogCapture;

using doctest_support::fixture;

// A handle over path; null passwords stay null. The test's strings are released right away, as
// the public document object does.
XPDFDocument* openHandle(const std::string& path, const char* owner, const char* user)
{
    QVString* p = new QVString(-1, path.c_str());
    QVString* o = owner ? new QVString(-1, owner) : nullptr;
    QVString* u = user ? new QVString(-1, user) : nullptr;
    XPDFDocument* doc = new XPDFDocument(p, nullptr, o, u);
    p->release();
    if (o) {
        o->release();
    }
    if (u) {
        u->release();
    }
    return doc;
}

// The page content stream of the document fixtures.
std::string contentBytes(XRef* xref)
{
    return doctest_support::streamBytes(xref, 4, 0);
}

struct HandleCase {
    const char* folder;
    const char* file;
    const char* owner;
    const char* user;
    bool open;
    bool encrypted;
    bool havePassword;
};

void PrintTo(const HandleCase& c, std::ostream* os)
{
    *os << c.file;
}

class XPDFDocumentStateTest : public ::testing::TestWithParam<HandleCase> { };

TEST_P(XPDFDocumentStateTest, AnswersMatchTheEngineDocument)
{
    const HandleCase& c = GetParam();
    ErrorCapture errors;
    XPDFDocument* doc = openHandle(fixture(c.folder, c.file), c.owner, c.user);
    EXPECT_EQ(doc->isOpenSuccess(), c.open);
    EXPECT_EQ(doc->isEncrypted(), c.encrypted);
    EXPECT_EQ(doc->isHavePassword(), c.havePassword);
    EXPECT_EQ(doc->getXRef() != nullptr, c.open);
    EXPECT_EQ(doc->convertPageToImage(1, 72, true, 0), 0);
    EXPECT_EQ(doc->pageCount(), c.open ? 1 : 0);
    EXPECT_EQ(doc->getPage(1) != nullptr, c.open);
    EXPECT_EQ(doc->getPage(2), nullptr);
    EXPECT_EQ(doc->getPage(0), nullptr);
    doc->doneWithPage(1);
    doc->doneWithPage(7);
    delete doc;
}

INSTANTIATE_TEST_SUITE_P(
    Files, XPDFDocumentStateTest,
    ::testing::Values(
        HandleCase{"docs", "plain.pdf", nullptr, nullptr, true, false, false},
        HandleCase{"docs", "missing.pdf", nullptr, nullptr, false, true, false},
        HandleCase{"xref", "rc4-128.pdf", nullptr, nullptr, false, true, false},
        HandleCase{"xref", "rc4-128.pdf", "", "", false, true, false},
        HandleCase{"xref", "rc4-128.pdf", "user-pw", "user-pw", true, false, true},
        HandleCase{"xref", "aes-256-r6.pdf", "owner-pw", "owner-pw", true, false, true},
        HandleCase{"xref", "aes-256-r5-empty-user.pdf", nullptr, nullptr, true, false, true},
        HandleCase{"xref", "aes-256-r6-empty-user.pdf", "", "", true, false, true}),
    [](const ::testing::TestParamInfo<HandleCase>& info) {
        std::string name = std::to_string(info.index) + "_" + info.param.file;
        for (char& ch : name) {
            ch = isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        }
        return name;
    });

TEST(XPDFDocumentTest, EncryptedFileWithoutPasswordFailsWithEncryptedCode)
{
    ErrorCapture errors;
    XPDFDocument* doc = openHandle(fixture("xref", "aes-128.pdf"), nullptr, nullptr);
    ASSERT_NE(doc->getDoc(), nullptr);
    EXPECT_EQ(doc->getDoc()->getErrorCode(), PDFDoc::kErrEncrypted);
    EXPECT_FALSE(doc->isOpenSuccess());
    delete doc;
}

TEST(XPDFDocumentTest, EmptyOwnerPasswordCountsAsNone)
{
    XPDFDocument* doc = openHandle(fixture("xref", "rc4-128.pdf"), "", "user-pw");
    ASSERT_TRUE(doc->isOpenSuccess());
    EXPECT_EQ(doc->getDoc()->getOwnerPassword(), nullptr);
    EXPECT_STREQ(doc->getDoc()->getUserPassword()->getCString(), "user-pw");
    delete doc;
}

TEST(XPDFDocumentTest, MissingPathReportsInTheLogOnly)
{
    LogCapture capture;
    XPDFDocument* doc = new XPDFDocument(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(capture.finish(),
              "error, strPdfFile == NULL.\n错误XPDFDocument: strPdfFile == NULL\n");
    EXPECT_FALSE(doc->isOpenSuccess());
    EXPECT_FALSE(doc->isEncrypted());
    EXPECT_FALSE(doc->isHavePassword());
    EXPECT_EQ(doc->getDoc(), nullptr);
    delete doc;
}

TEST(XPDFDocumentTest, CopyOfFailedHandleFailsTheSameWay)
{
    ErrorCapture errors;
    XPDFDocument* doc = openHandle(fixture("xref", "rc4-128.pdf"), "wrong", "wrong");
    XPDFDocument* copy = doc->copy();
    EXPECT_FALSE(copy->isOpenSuccess());
    EXPECT_TRUE(copy->isEncrypted());
    EXPECT_EQ(copy->getDoc()->getErrorCode(), PDFDoc::kErrEncrypted);
    delete copy;
    delete doc;
}

TEST(XPDFDocumentTest, CopiesOpenInEightThreadsAtOnce)
{
    XPDFDocument* doc = openHandle(fixture("xref", "aes-256-r6.pdf"), "user-pw", "user-pw");
    ASSERT_TRUE(doc->isOpenSuccess());
    const std::string expected = contentBytes(doc->getXRef());
    ASSERT_FALSE(expected.empty());
    std::atomic<int> good{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 8; ++t) {
        workers.emplace_back([doc, &expected, &good] {
            QVAutoReleasePoolScope pool;
            for (int round = 0; round < 4; ++round) {
                XPDFDocument* copy = doc->copy();
                if (copy->isOpenSuccess() && copy->isHavePassword() && copy->getPage(1) &&
                    contentBytes(copy->getXRef()) == expected) {
                    ++good;
                }
                delete copy;
            }
        });
    }
    for (std::thread& w : workers) {
        w.join();
    }
    EXPECT_EQ(good.load(), 32);
    delete doc;
}

PDFDoc* throwGMem(GString* path, GString*, GString*)
{
    delete path;
    throw GMemException();
}

PDFDoc* throwBadAlloc(GString* path, GString*, GString*)
{
    delete path;
    throw std::bad_alloc();
}

TEST(XPDFDocumentTest, AllocationFailureWhileOpeningFailsTheOpenOnly)
{
    for (XPDFDocument::EngineDocumentFactory factory : {&throwGMem, &throwBadAlloc}) {
        XPDFDocument::engineDocumentFactory = factory;
        XPDFDocument* doc = openHandle(fixture("docs", "plain.pdf"), "pw", "pw");
        XPDFDocument::engineDocumentFactory = &XPDFDocument::makeEngineDocument;
        EXPECT_FALSE(doc->isOpenSuccess());
        EXPECT_EQ(doc->getDoc(), nullptr);
        XPDFDocument* again = doc->copy();
        EXPECT_TRUE(again->isOpenSuccess());
        delete again;
        delete doc;
    }
}

TEST(XPDFDocumentTest, StringFromGString)
{
    QVAutoReleasePoolScope pool;
    EXPECT_EQ(QVStringFromGString(nullptr), nullptr);
    GString empty("");
    EXPECT_EQ(QVStringFromGString(&empty), nullptr);
    GString text("Gr\xc3\xbc\xc3\x9f"
                 "e");
    QVString* s = QVStringFromGString(&text);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->UTF8String(), "Gr\xc3\xbc\xc3\x9f"
                                  "e");
    GString bad("\xff\xfe\x41");
    QVString* b = QVStringFromGString(&bad);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->length(), 0);
}

} // namespace
