/*
 * Opens a PDF through one XPDFDocument held behind an implementation pointer and answers questions
 * about it. The narrow and wide constructors share one opening helper, which turns a null path or
 * an exception into a null document. The queries then answer false, zero or null, as they also do
 * once deletePDFDocument has run.
 */
#include "converter/base/driver/QVPDFDocument.h"

#include <new>

#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVString.h"
#include "pdf/document/PDFDoc.h"
#include "pdf/document/XPDFDocument.h"
#include "pdf/document/objects/XRef.h"

class QVPDFDocumentImpl {
public:
    // Owned by the wrapper. Non-null does not mean the file opened: a document whose opening
    // failed without throwing stays here, so its error can still be read.
    XPDFDocument* document = nullptr;
};

namespace {

XPDFDocument* openDocument(QVString* path, QVString* owner, QVString* user)
{
    if (path == nullptr) {
        return nullptr;
    }
    // The document keeps a reference to each string it is given.
    QVString* config = new QVString();
    XPDFDocument* document = nullptr;
    try {
        document = new XPDFDocument(path, config, owner, user);
    } catch (...) {
        document = nullptr;
    }
    // Reached on both outcomes because the catch swallows the exception; it drops only the local
    // reference.
    config->release();
    return document;
}

// The same from C strings of either width (null: none).
template <typename Char>
XPDFDocument* openDocumentFrom(const Char* path, const Char* owner, const Char* user)
{
    // Declared first, so the pool closes after the three strings below are released.
    QVAutoReleasePoolScope pool;
    QVString* p = path ? new QVString(-1L, path) : nullptr;
    QVString* o = owner ? new QVString(-1L, owner) : nullptr;
    QVString* u = user ? new QVString(-1L, user) : nullptr;
    XPDFDocument* document = openDocument(p, o, u);
    QVReleaseAndClear(p);
    QVReleaseAndClear(o);
    QVReleaseAndClear(u);
    return document;
}

} // namespace

QVPDFDocument::QVPDFDocument(const char* path, const char* ownerPassword, const char* userPassword)
    : impl(new QVPDFDocumentImpl())
{
    impl->document = openDocumentFrom(path, ownerPassword, userPassword);
}

QVPDFDocument::QVPDFDocument(const wchar_t* path, const wchar_t* ownerPassword,
                             const wchar_t* userPassword)
    : impl(new QVPDFDocumentImpl())
{
    impl->document = openDocumentFrom(path, ownerPassword, userPassword);
}

QVPDFDocument::~QVPDFDocument()
{
    deletePDFDocument();
    delete impl;
}

bool QVPDFDocument::isOpenSuccess()
{
    return impl->document != nullptr && impl->document->isOpenSuccess();
}

bool QVPDFDocument::isEncrypted()
{
    return impl->document != nullptr && impl->document->isEncrypted();
}

bool QVPDFDocument::isHavePassword()
{
    return impl->document != nullptr && impl->document->isHavePassword();
}

int QVPDFDocument::pageCount()
{
    return impl->document != nullptr ? impl->document->pageCount() : 0;
}

bool QVPDFDocument::isNeedsPassword()
{
    // Goes to the PDFDoc directly, since isOpenSuccess cannot tell why opening failed. A failure
    // with kErrEncrypted gives true; one with another error code gives false.
    PDFDoc* doc = impl->document != nullptr ? impl->document->getDoc() : nullptr;
    return doc != nullptr && !doc->isOk() && doc->getErrorCode() == PDFDoc::kErrEncrypted;
}

bool QVPDFDocument::isFileEncrypted()
{
    PDFDoc* doc = impl->document != nullptr ? impl->document->getDoc() : nullptr;
    return doc != nullptr && doc->isEncrypted();
}

bool QVPDFDocument::allowsPrinting()
{
    // A document that did not open counts as not permitting printing.
    XRef* xref = isOpenSuccess() ? impl->document->getXRef() : nullptr;
    return xref != nullptr && xref->okToPrint();
}

bool QVPDFDocument::allowsCopying()
{
    XRef* xref = isOpenSuccess() ? impl->document->getXRef() : nullptr;
    return xref != nullptr && xref->okToCopy();
}

Page* QVPDFDocument::getPage(int n)
{
    return isOpenSuccess() ? impl->document->getPage(n) : nullptr;
}

void QVPDFDocument::deletePDFDocument()
{
    // Clearing the pointer lets the destructor repeat this call after an explicit one, as deleting
    // null does nothing.
    delete impl->document;
    impl->document = nullptr;
}
