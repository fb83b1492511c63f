/*
 * Checks how PDF files are judged valid, locked, restricted and copyable, both by path and through
 * an open document handle. A table drives the path checks over the fixtures; the later tests cover
 * what a row cannot show, such as a folder, the rights gained when a password is given to an open
 * handle, and a locked handle that survives a wrong password. A handle carries its unlocked state
 * from call to call, so the order of calls inside those tests matters.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/items/QVCPDFUtilities.h"
#include "tests/support/TempFolder.h"

namespace {

std::string fixture(const std::string& name)
{
    // An empty name gives the folder itself, with a slash at its end; the last table row uses that
    // as a path that is no file.
    return std::string(VC_FIXTURES_DIR) + "/items/" + name;
}

// One file through every check: valid, locked, restricted (printing), unlock with "", with a
// wrong and with the right password, the page count once opened with the right one, and
// copying as allowed without a password (a locked file allows nothing).
struct CheckCase {
    const char* file;
    bool valid;
    bool locked;
    bool restricted;
    bool unlockEmpty;
    bool unlockWrong;
    bool unlockRight;
    // Zero also stands for a file that gives no document, since the loop counts a null handle as 0
    // pages.
    int pages;
    bool copyAllowed;
};

// The owner-protected rows open with no password, so "" unlocks them, yet a wrong password is
// still refused. plain.pdf has nothing to unlock and accepts each of the three passwords tried.
const CheckCase kCheckCases[] = {
    // file                 valid  locked restr  ""     wrong  right  pages copy
    {"plain.pdf", true, false, false, true, true, true, 1, true},
    {"user-password.pdf", true, true, true, false, false, true, 1, false},
    {"owner-no-print.pdf", true, false, true, true, false, true, 1, true},
    {"owner-no-copy.pdf", true, false, false, true, false, true, 1, false},
    {"damaged-xref.pdf", true, false, false, true, true, true, 1, true},
    // Not PDFs: the reader makes nothing of them, so they count as locked and restricted and
    // "unlock" answers yes, as the checks are defined.
    {"text-named.pdf", false, true, true, true, true, true, 0, false},
    {"truncated.pdf", false, true, true, true, true, true, 0, false},
    {"missing.pdf", false, true, true, true, true, true, 0, false},
    {"", false, true, true, true, true, true, 0, false},
};

TEST(QVCPDFUtilitiesTest, ChecksAnswerPerFile)
{
    for (const CheckCase& c : kCheckCases) {
        SCOPED_TRACE(c.file);
        const std::string path = *c.file ? fixture(c.file) : fixture("");
        EXPECT_EQ(QVCPDFUtilities::isPDFDocumentValidAtPath(path), c.valid);
        EXPECT_EQ(QVCPDFUtilities::isPDFDocumentLockedAtPath(path), c.locked);
        EXPECT_EQ(QVCPDFUtilities::isPDFDocumentLockPritingAtPath(path), c.restricted);
        EXPECT_EQ(QVCPDFUtilities::isUnlockPDFDcoumentAtPath(path, std::string()), c.unlockEmpty);
        // No password and an empty one must give the same answer, hence one expected column for
        // both.
        EXPECT_EQ(QVCPDFUtilities::isUnlockPDFDcoumentAtPath(path, std::nullopt), c.unlockEmpty);
        EXPECT_EQ(QVCPDFUtilities::isUnlockPDFDcoumentAtPath(path, std::string("wrong")),
                  c.unlockWrong);
        // The user's password opens the user-protected file; the owner's every other one.
        const std::string right = std::string(c.file) == "user-password.pdf" ? "user" : "owner";
        EXPECT_EQ(QVCPDFUtilities::isUnlockPDFDcoumentAtPath(path, right), c.unlockRight);
        auto document = QVCPDFUtilities::initPDFDocumentAtPath(path, right);
        EXPECT_EQ(document ? document->pageCount() : 0, c.pages);
        // Opened anew without a password, because the handle above was given the right one and
        // would answer with the owner's rights. The pointer may be null for files that do not
        // open, and copying must then be denied.
        auto plainOpen = QVCPDFUtilities::initPDFDocumentAtPath(path, std::nullopt);
        EXPECT_EQ(QVCPDFUtilities::isPDFDocumentAllowsCopying(plainOpen.get()), c.copyAllowed);
    }
}

TEST(QVCPDFUtilitiesTest, FolderIsNeitherValidNorOpened)
{
    testsupport::TempFolder folder("items-check");
    ASSERT_TRUE(folder.ok());
    EXPECT_FALSE(QVCPDFUtilities::isPDFDocumentValidAtPath(folder.path()));
    EXPECT_TRUE(QVCPDFUtilities::isPDFDocumentLockedAtPath(folder.path()));
    EXPECT_EQ(QVCPDFUtilities::initPDFDocumentAtPath(folder.path(), std::nullopt), nullptr);
}

TEST(QVCPDFUtilitiesTest, OwnerPasswordGrantsEveryPermission)
{
    for (const char* file : {"owner-no-print.pdf", "owner-no-copy.pdf"}) {
        SCOPED_TRACE(file);
        auto document = QVCPDFUtilities::initPDFDocumentAtPath(fixture(file), std::nullopt);
        ASSERT_NE(document, nullptr);
        // Encrypted and unlocked hold together here: the file opens without a password but keeps
        // its restrictions until the owner's is given.
        EXPECT_TRUE(QVCPDFUtilities::isPDFDocumentIsEncrypted(document.get()));
        EXPECT_TRUE(QVCPDFUtilities::isPDFDocumentIsUnlocked(document.get()));
        // Giving the password changes this handle, so it has to come before the two permission
        // checks.
        EXPECT_TRUE(QVCPDFUtilities::isPDFDcoument(document.get(), "owner"));
        EXPECT_TRUE(QVCPDFUtilities::isPDFDocumentAllowsPrinting(document.get()));
        EXPECT_TRUE(QVCPDFUtilities::isPDFDocumentAllowsCopying(document.get()));
    }
    // The unlocking in the loop belongs to its handle alone: asked by path and without a password,
    // printing is still refused.
    EXPECT_FALSE(QVCPDFUtilities::isAllowPrintingPDFDcoumentAtPath(fixture("owner-no-print.pdf"),
                                                                   std::nullopt));
    EXPECT_TRUE(QVCPDFUtilities::isAllowPrintingPDFDcoumentAtPath(fixture("owner-no-print.pdf"),
                                                                  std::string("owner")));
}

TEST(QVCPDFUtilitiesTest, LockedHandleStaysLockedAfterAWrongPassword)
{
    // Opening a locked file without a password yields a handle, not null.
    auto document =
        QVCPDFUtilities::initPDFDocumentAtPath(fixture("user-password.pdf"), std::nullopt);
    ASSERT_NE(document, nullptr);
    EXPECT_FALSE(QVCPDFUtilities::isPDFDocumentIsUnlocked(document.get()));
    EXPECT_EQ(document->pageCount(), 0);
    EXPECT_FALSE(QVCPDFUtilities::isPDFDocumentAllowsPrinting(document.get()));
    // A refused password leaves the handle usable: the right one still works on it below, and the
    // page count then rises from 0 to 1.
    EXPECT_FALSE(QVCPDFUtilities::isPDFDcoument(document.get(), "wrong"));
    EXPECT_FALSE(QVCPDFUtilities::isPDFDocumentIsUnlocked(document.get()));
    EXPECT_TRUE(QVCPDFUtilities::isPDFDcoument(document.get(), "user"));
    EXPECT_EQ(document->pageCount(), 1);
    // A wrong password at opening is treated more strictly than none: it gives null instead of a
    // locked handle.
    EXPECT_EQ(
        QVCPDFUtilities::initPDFDocumentAtPath(fixture("user-password.pdf"), std::string("wrong")),
        nullptr);
}

TEST(QVCPDFUtilitiesTest, PasswordAndURLWrappers)
{
    EXPECT_TRUE(QVCPDFUtilities::PDFDocumentHasPassword(fixture("user-password.pdf")));
    // This file opens without a password, yet counts as having one because of the owner's.
    EXPECT_TRUE(QVCPDFUtilities::PDFDocumentHasPassword(fixture("owner-no-copy.pdf")));
    EXPECT_FALSE(QVCPDFUtilities::PDFDocumentHasPassword(fixture("plain.pdf")));
    EXPECT_FALSE(QVCPDFUtilities::PDFDocumentHasPassword(fixture("text-named.pdf")));
    // No URL at all answers valid, unlike a URL to a file that is no PDF.
    EXPECT_TRUE(QVCPDFUtilities::isPDFDocumentValidAtFileURL(std::nullopt));
    EXPECT_FALSE(QVCPDFUtilities::isPDFDocumentValidAtFileURL(fixture("text-named.pdf")));
    EXPECT_TRUE(QVCPDFUtilities::isPDFDocumentValidAtFileURL(fixture("user-password.pdf")));
}

TEST(QVCPDFUtilitiesTest, ObjectTypeNames)
{
    // The ends 1 and 9 are tried together with their outer neighbours 0 and 10, which must fall
    // back to the text for unknown types.
    const struct {
        int type;
        const char* name;
    } cases[] = {{0, "unknow"},
                 {1, "kCGPDFObjectTypeNull"},
                 {5, "kCGPDFObjectTypeName"},
                 {9, "kCGPDFObjectTypeStream"},
                 {10, "unknow"},
                 {-1, "unknow"}};
    for (const auto& c : cases) {
        EXPECT_EQ(QVCPDFUtilities::LogCGPDFObjectType(c.type), c.name) << c.type;
    }
}

} // namespace
