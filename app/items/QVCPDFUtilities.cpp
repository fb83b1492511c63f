/*
 * Answers questions about a PDF by opening a QVPDFFileHandle on its path and reading the handle's
 * flags. The path-based tests open the file afresh and drop the handle on return, so a password
 * accepted in one call has no effect on the next; initPDFDocumentAtPath instead passes the handle
 * to the caller. What a file that gives no handle answers differs between the tests, true in some
 * and false in others, so one cannot replace another without checking that case.
 */
#include "app/items/QVCPDFUtilities.h"

#include <sys/stat.h>

namespace {

bool isNonEmpty(const std::optional<std::string>& password)
{
    return password.has_value() && !password->empty();
}

} // namespace

bool QVCPDFUtilities::isPDFDocumentValidAtPath(const std::string& path)
{
    // Settles a missing path or a folder without opening a document; create then applies its own,
    // narrower test for regular files.
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
        return false;
    }
    return QVPDFFileHandle::create(path) != nullptr;
}

bool QVCPDFUtilities::isPDFDocumentLockedAtPath(const std::string& path)
{
    auto document = QVPDFFileHandle::create(path);
    if (!document) {
        // True covers both a file that cannot be opened and one that is locked, so the caller
        // cannot tell the two apart from this answer.
        return true;
    }
    return document->isEncrypted() && !document->isUnlocked();
}

bool QVCPDFUtilities::isPDFDocumentLockPritingAtPath(const std::string& path)
{
    auto document = QVPDFFileHandle::create(path);
    if (!document) {
        return true;
    }
    if (document->isEncrypted() && !document->isUnlocked()) {
        return true;
    }
    return !document->allowsPrinting();
}

bool QVCPDFUtilities::isUnlockPDFDcoumentAtPath(const std::string& path,
                                                const std::optional<std::string>& withPassword)
{
    auto document = QVPDFFileHandle::create(path);
    if (!document) {
        return true;
    }
    // A refused password decides the answer at once. Without a password the result is the state
    // create left, which is true for a file that opened without one.
    if (isNonEmpty(withPassword) && !document->unlock(*withPassword)) {
        return false;
    }
    return document->isUnlocked();
}

std::unique_ptr<QVPDFFileHandle> QVCPDFUtilities::initPDFDocumentAtPath(
    const std::string& path, const std::optional<std::string>& withPassword)
{
    if (path.empty()) {
        return nullptr;
    }
    auto document = QVPDFFileHandle::create(path);
    if (!document || !isNonEmpty(withPassword)) {
        return document;
    }
    if (!document->unlock(*withPassword)) {
        return nullptr;
    }
    return document;
}

bool QVCPDFUtilities::PDFDocumentHasPassword(const std::string& path)
{
    auto document = QVPDFFileHandle::create(path);
    return document && document->isEncrypted();
}

bool QVCPDFUtilities::isPDFDocumentValidAtFileURL(const std::optional<std::string>& path)
{
    if (!path.has_value()) {
        return true;
    }
    return QVPDFFileHandle::create(*path) != nullptr;
}

bool QVCPDFUtilities::isAllowPrintingPDFDcoumentAtPath(const std::string& path,
                                                       const std::optional<std::string>& password)
{
    auto document = QVPDFFileHandle::create(path);
    if (!document) {
        return false;
    }
    // The order matters: unlock swaps in the document opened with the password, so allowsPrinting
    // then reports what that password grants. Without a password a locked handle still gives
    // false, because allowsPrinting itself requires an unlocked document.
    if (!isNonEmpty(password) || (document->unlock(*password) && document->isUnlocked())) {
        return document->allowsPrinting();
    }
    return false;
}

bool QVCPDFUtilities::isPDFDocumentIsUnlocked(const QVPDFFileHandle* document)
{
    return document != nullptr && document->isUnlocked();
}

bool QVCPDFUtilities::isPDFDocumentIsEncrypted(const QVPDFFileHandle* document)
{
    return document != nullptr && document->isEncrypted();
}

bool QVCPDFUtilities::isPDFDocumentAllowsPrinting(const QVPDFFileHandle* document)
{
    return document != nullptr && document->allowsPrinting();
}

bool QVCPDFUtilities::isPDFDocumentAllowsCopying(const QVPDFFileHandle* document)
{
    return document != nullptr && document->allowsCopying();
}

bool QVCPDFUtilities::isPDFDcoument(QVPDFFileHandle* document,
                                    const std::string& unlockWithPassword)
{
    // An empty password does not try anything: unlock then reports whether the handle is already
    // unlocked.
    return document != nullptr && document->unlock(unlockWithPassword);
}

std::string QVCPDFUtilities::LogCGPDFObjectType(int type)
{
    static const char* const kNames[] = {
        "kCGPDFObjectTypeNull",  "kCGPDFObjectTypeBoolean",    "kCGPDFObjectTypeInteger",
        "kCGPDFObjectTypeReal",  "kCGPDFObjectTypeName",       "kCGPDFObjectTypeString",
        "kCGPDFObjectTypeArray", "kCGPDFObjectTypeDictionary", "kCGPDFObjectTypeStream",
    };
    // Type numbers start at 1 and the table at 0, so 5 reads kNames[4], "kCGPDFObjectTypeName".
    // Adding a name means raising the upper bound here too.
    if (type < 1 || type > 9) {
        return "unknow";
    }
    return kNames[type - 1];
}
