#include "pdf/document/XPDFDocument.h"

#include <new>

#include "foundation/core/QVLog.h"
#include "foundation/text/QVCharString.h"
#include "foundation/text/QVString.h"
#include "pdf/document/Catalog.h"
#include "pdf/document/PDFDoc.h"
#include "pdf/document/base/GString.h"
#include "pdf/document/base/gmem.h"
#include "pdf/document/objects/XRef.h"

namespace {

// A password handed to the engine document, or null when none or empty was given.
GString* enginePassword(QVString* pw)
{
    if (!pw || pw->length() == 0) {
        return nullptr;
    }
    return new GString(pw->UTF8String());
}

} // namespace

XPDFDocument::EngineDocumentFactory XPDFDocument::engineDocumentFactory =
    &XPDFDocument::makeEngineDocument;

PDFDoc* XPDFDocument::makeEngineDocument(GString* path, GString* ownerPassword,
                                         GString* userPassword)
{
    return new PDFDoc(path, ownerPassword, userPassword, nullptr);
}

XPDFDocument::XPDFDocument()
    : pdfPath(nullptr), configFilePath(nullptr), ownerPW(nullptr), userPW(nullptr), doc(nullptr),
      xref(nullptr)
{ }

XPDFDocument::XPDFDocument(QVString* path, QVString* configPath, QVString* ownerPassword,
                           QVString* userPassword)
    : XPDFDocument()
{
    if (!path) {
        if (QVLogIsEnabled()) {
            QVLog("error, strPdfFile == NULL.\n");
            QVLog("错误XPDFDocument: strPdfFile == NULL");
        }
        return;
    }
    pdfPath = static_cast<QVString*>(path->retain());
    configFilePath = configPath ? static_cast<QVString*>(configPath->retain()) : nullptr;
    ownerPW = ownerPassword ? static_cast<QVString*>(ownerPassword->retain()) : nullptr;
    userPW = userPassword ? static_cast<QVString*>(userPassword->retain()) : nullptr;
    QV_LOG("打开PDF文件:%s", pdfPath->UTF8String());

    GString* owner = nullptr;
    GString* user = nullptr;
    // An allocation failure while reading a hostile file fails this open only.
    try {
        owner = enginePassword(ownerPW);
        user = enginePassword(userPW);
        doc = engineDocumentFactory(new GString(pdfPath->UTF8String()), owner, user);
    } catch (const GMemException&) {
        doc = nullptr;
        outOfMemory = true;
    } catch (const std::bad_alloc&) {
        doc = nullptr;
        outOfMemory = true;
    }
    // The engine document keeps its own copies; these are overwritten before they are freed.
    PDFDoc::deletePassword(owner);
    PDFDoc::deletePassword(user);
    if (doc && doc->getErrorCode() == PDFDoc::kErrNone) {
        xref = doc->getXRef();
    }
}

XPDFDocument::~XPDFDocument()
{
    QV_LOG("~XPDFDocument()");
    xref = nullptr;
    delete doc;
    doc = nullptr;
    // The handle gives back the references it took, so copies made per worker do not leak.
    QVString* strings[] = {pdfPath, configFilePath, ownerPW, userPW};
    for (QVString* s : strings) {
        if (s) {
            s->release();
        }
    }
    pdfPath = configFilePath = ownerPW = userPW = nullptr;
    QV_LOG("~XPDFDocument()-end");
}

XPDFDocument* XPDFDocument::copy()
{
    // A stand-in factory (tests) decides every open itself; otherwise the copy takes what this
    // document already read instead of reading it again.
    if (engineDocumentFactory != &XPDFDocument::makeEngineDocument || !isOpenSuccess() ||
        !doc->getFileName()) {
        return new XPDFDocument(pdfPath, configFilePath, ownerPW, userPW);
    }
    auto* twin = new XPDFDocument();
    twin->pdfPath = static_cast<QVString*>(pdfPath->retain());
    twin->configFilePath =
        configFilePath ? static_cast<QVString*>(configFilePath->retain()) : nullptr;
    twin->ownerPW = ownerPW ? static_cast<QVString*>(ownerPW->retain()) : nullptr;
    twin->userPW = userPW ? static_cast<QVString*>(userPW->retain()) : nullptr;
    try {
        twin->doc = new PDFDoc(doc);
    } catch (const GMemException&) {
        twin->doc = nullptr;
        twin->outOfMemory = true;
    } catch (const std::bad_alloc&) {
        twin->doc = nullptr;
        twin->outOfMemory = true;
    }
    if (twin->doc && twin->doc->isOk() && twin->doc->getErrorCode() == PDFDoc::kErrNone) {
        twin->xref = twin->doc->getXRef();
        return twin;
    }
    // Whatever kept the copy from opening, a full open decides as it always did.
    delete twin;
    return new XPDFDocument(pdfPath, configFilePath, ownerPW, userPW);
}

bool XPDFDocument::isOpenSuccess()
{
    return doc && doc->isOk();
}

bool XPDFDocument::isEncrypted() const
{
    return doc && !doc->isOk();
}

bool XPDFDocument::isHavePassword() const
{
    return doc && doc->getXRef() && doc->getXRef()->isEncrypted();
}

int XPDFDocument::pageCount() const
{
    return doc && doc->getCatalog() ? doc->getCatalog()->getNumPages() : 0;
}

Page* XPDFDocument::getPage(int n)
{
    if (!doc || !doc->isOk() || !doc->getCatalog()) {
        return nullptr;
    }
    return doc->getCatalog()->getPage(n);
}

void XPDFDocument::doneWithPage(int n)
{
    if (doc && doc->getCatalog()) {
        doc->getCatalog()->doneWithPage(n);
    }
}

int XPDFDocument::convertPageToImage(int, double, bool, int)
{
    return 0;
}

QVString* QVStringFromGString(GString* s)
{
    if (!s || s->getLength() == 0) {
        return nullptr;
    }
    if (QVStringIsUTF8Chars(s->getCString())) {
        return _QVStringFromChar(s->getCString());
    }
    QV_LOG("QVStringFromGString: 错误, 不是UTF8字符串, %s", s->getCString());
    return _QVStringFromChar("");
}
