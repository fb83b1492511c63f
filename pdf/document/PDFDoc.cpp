#include "pdf/document/PDFDoc.h"

#include <sys/stat.h>

#include <cstring>

#include "foundation/core/QVWipe.h"
#include "pdf/document/Catalog.h"
#include "pdf/document/Link.h"
#include "pdf/document/Outline.h"
#include "pdf/document/Page.h"
#include "pdf/document/base/Error.h"
#include "pdf/document/base/GString.h"
#include "pdf/document/base/gfile.h"
#include "pdf/document/base/gmem.h"
#include "pdf/document/crypto/SecurityHandler.h"
#include "pdf/document/objects/Lexer.h"
#include "pdf/document/objects/Object.h"
#include "pdf/document/objects/Parser.h"
#include "pdf/document/objects/XRef.h"
#include "pdf/scan/OptionalContent.h"
#include "pdf/streams/BaseStream.h"
#include "pdf/streams/FileStream.h"

namespace {

const int kHeaderSearchSize = 1024;
const double kSupportedVersion = 1.7001;
const char* const kSupportedVersionText = "1.7";

// True when the open file is too large for the reader's 32-bit positions.
bool isTooLarge(FILE* file)
{
    struct stat info;
    return fstat(fileno(file), &info) == 0 &&
           static_cast<unsigned long long>(info.st_size) >= PDFDoc::kMaxFileSize;
}

// The leading decimal number of s, as atof reads it, but independent of the process locale.
double parseVersion(const char* s)
{
    double sign = 1;
    if (*s == '+' || *s == '-') {
        sign = *s == '-' ? -1 : 1;
        ++s;
    }
    double v = 0;
    for (; *s >= '0' && *s <= '9'; ++s) {
        v = v * 10 + (*s - '0');
    }
    if (*s == '.') {
        double scale = 0.1;
        for (++s; *s >= '0' && *s <= '9'; ++s) {
            v += (*s - '0') * scale;
            scale /= 10;
        }
    }
    return sign * v;
}

} // namespace

void PDFDoc::deletePassword(GString* password)
{
    if (!password) {
        return;
    }
    qv_wipe(password->getCString(), static_cast<size_t>(password->getLength()));
    delete password;
}

void PDFDoc::init(PDFCore* coreA)
{
    encrypted = false;
    fileName = nullptr;
    file = nullptr;
    str = nullptr;
    core = coreA;
    pdfVersion = 0;
    pdfVersionToken = nullptr;
    xref = nullptr;
    catalog = nullptr;
    outline = nullptr;
    optContent = nullptr;
    ok = false;
    errCode = kErrNone;
    ownerPW = nullptr;
    userPW = nullptr;
}

PDFDoc::PDFDoc(GString* fileNameA, GString* ownerPassword, GString* userPassword, PDFCore* coreA)
{
    init(coreA);
    fileName = fileNameA;
    // An allocation failure may leave the document half built: free it before passing it on.
    try {
        file = openFile();
        if (!file) {
            error(errIO, -1, "Couldn't open file '{0:t}'", fileName);
            errCode = kErrOpenFile;
            return;
        }
        if (isTooLarge(file)) {
            error(errIO, -1, "Couldn't open file '{0:t}': files of 4 GiB or more are not supported",
                  fileName);
            std::fclose(file);
            file = nullptr;
            errCode = kErrOpenFile;
            return;
        }
        Object dictObj;
        dictObj.initNull();
        str = new FileStream(file, 0, false, 0, &dictObj);
        ok = setup(ownerPassword, userPassword);
    } catch (...) {
        freeAll();
        throw;
    }
}

PDFDoc::PDFDoc(PDFDoc* parsed)
{
    init(nullptr);
    if (!parsed || !parsed->ok || !parsed->fileName || !parsed->xref || !parsed->catalog) {
        errCode = kErrOpenFile;
        return;
    }
    try {
        fileName = parsed->fileName->copy();
        file = openFile();
        if (!file || isTooLarge(file)) {
            if (file) {
                std::fclose(file);
                file = nullptr;
            }
            error(errIO, -1, "Couldn't open file '{0:t}'", fileName);
            errCode = kErrOpenFile;
            return;
        }
        Object dictObj;
        dictObj.initNull();
        str = new FileStream(file, 0, false, 0, &dictObj);
        str->reset();
        checkHeader();
        keepPasswords(parsed->ownerPW, parsed->userPW);
        encrypted = parsed->encrypted;
        xref = new XRef(str, parsed->xref);
        catalog = new Catalog(this, xref, fileName, parsed->catalog);
        if (!catalog->isOk()) {
            errCode = kErrBadCatalog;
            return;
        }
        outline = new Outline(catalog->getOutline(), xref);
        optContent = new OptionalContent(xref, catalog->getOCProperties());
        errCode = kErrNone;
        ok = true;
    } catch (...) {
        freeAll();
        throw;
    }
}

FILE* PDFDoc::openFile()
{
    FILE* f = std::fopen(fileName->getCString(), "rb");
    if (!f) {
        GString* copy = fileName->copy();
        f = xpdf_fopen_utf8(copy->getCString(), "rb");
        delete copy;
    }
    if (!f) {
        GString* lower = fileName->copy()->lowerCase();
        f = std::fopen(lower->getCString(), "rb");
        delete lower;
    }
    if (!f) {
        GString* upper = fileName->copy()->upperCase();
        f = std::fopen(upper->getCString(), "rb");
        delete upper;
    }
    return f;
}

PDFDoc::PDFDoc(BaseStream* strA, GString* ownerPassword, GString* userPassword, PDFCore* coreA)
{
    init(coreA);
    str = strA;
    try {
        if (str->getFileName()) {
            fileName = str->getFileName()->copy();
        }
        ok = setup(ownerPassword, userPassword);
    } catch (...) {
        freeAll();
        throw;
    }
}

PDFDoc::~PDFDoc()
{
    freeAll();
}

void PDFDoc::freeAll()
{
    delete optContent;
    optContent = nullptr;
    delete outline;
    outline = nullptr;
    delete catalog;
    catalog = nullptr;
    delete xref;
    xref = nullptr;
    delete str;
    str = nullptr;
    if (file) {
        std::fclose(file);
        file = nullptr;
    }
    delete fileName;
    fileName = nullptr;
    delete pdfVersionToken;
    pdfVersionToken = nullptr;
    deletePassword(ownerPW);
    ownerPW = nullptr;
    deletePassword(userPW);
    userPW = nullptr;
}

bool PDFDoc::setup(GString* ownerPassword, GString* userPassword)
{
    str->reset();
    checkHeader();

    if (!setup2(ownerPassword, userPassword, 0)) {
        if (errCode == kErrBadCatalog || errCode == kErrDamaged) {
            error(errSyntaxWarning, -1,
                  "PDF file is damaged - attempting to reconstruct xref table...");
            if (!setup2(ownerPassword, userPassword, 1)) {
                return false;
            }
        } else if (errCode == kErrEncrypted) {
            error(errSyntaxWarning, -1, "PDF file is encrypted...");
            return false;
        } else {
            return false;
        }
    }
    errCode = kErrNone;
    outline = new Outline(catalog->getOutline(), xref);
    optContent = new OptionalContent(xref, catalog->getOCProperties());
    return true;
}

void PDFDoc::checkHeader()
{
    char hdrBuf[kHeaderSearchSize + 1];
    pdfVersion = 0;
    delete pdfVersionToken;
    pdfVersionToken = nullptr;
    for (int i = 0; i < kHeaderSearchSize; ++i) {
        int c = str->getChar();
        hdrBuf[i] = static_cast<char>(c == EOF ? 0xff : c);
    }
    hdrBuf[kHeaderSearchSize] = '\0';

    int i;
    for (i = 0; i < kHeaderSearchSize - 5; ++i) {
        if (!std::strncmp(&hdrBuf[i], "%PDF-", 5)) {
            break;
        }
    }
    if (i >= kHeaderSearchSize - 5) {
        error(errSyntaxWarning, -1, "May not be a PDF file (continuing anyway)");
        return;
    }
    str->moveStart(i);

    const char* delims = " \t\n\r";
    char* p = &hdrBuf[i + 5];
    const char first = *p;
    p += std::strspn(p, delims);
    size_t n = std::strcspn(p, delims);
    if (n == 0) {
        error(errSyntaxWarning, -1, "May not be a PDF file (continuing anyway)");
        return;
    }
    pdfVersionToken = new GString(p, static_cast<int>(n));
    pdfVersion = parseVersion(pdfVersionToken->getCString());
    if (!(first >= '0' && first <= '9') || pdfVersion > kSupportedVersion) {
        error(errSyntaxWarning, -1,
              "PDF version {0:s} -- this reader supports version {1:s} (continuing anyway)",
              pdfVersionToken->getCString(), kSupportedVersionText);
    }
}

bool PDFDoc::setup2(GString* ownerPassword, GString* userPassword, int repair)
{
    xref = new XRef(str, repair);
    if (!xref->isOk()) {
        error(errSyntaxError, -1, "Couldn't read xref table");
        errCode = xref->getErrorCode();
        delete xref;
        xref = nullptr;
        return false;
    }
    if (!checkEncryption(ownerPassword, userPassword)) {
        errCode = kErrEncrypted;
        delete xref;
        xref = nullptr;
        return false;
    }
    catalog = new Catalog(this, xref, fileName);
    if (!catalog->isOk()) {
        error(errSyntaxError, -1, "Couldn't read page catalog");
        errCode = kErrBadCatalog;
        delete catalog;
        catalog = nullptr;
        delete xref;
        xref = nullptr;
        return false;
    }
    return true;
}

void PDFDoc::keepPasswords(GString* ownerPassword, GString* userPassword)
{
    deletePassword(ownerPW);
    ownerPW = ownerPassword ? ownerPassword->copy() : nullptr;
    deletePassword(userPW);
    userPW = userPassword ? userPassword->copy() : nullptr;
}

bool PDFDoc::checkEncryption(GString* ownerPassword, GString* userPassword)
{
    encrypted = false;
    keepPasswords(ownerPassword, userPassword);

    Object encrypt;
    xref->getTrailerDict()->dictLookup("Encrypt", &encrypt);
    if (!encrypt.isDict()) {
        encrypt.free();
        return true;
    }
    SecurityHandler* secHdlr = SecurityHandler::make(this, &encrypt, xref);
    bool result;
    if (!secHdlr) {
        result = false;
    } else if (secHdlr->isUnencrypted()) {
        result = true;
    } else {
        encrypted = true;
        result = secHdlr->checkEncryption(ownerPassword, userPassword);
        if (result) {
            xref->setEncryption(secHdlr->getPermissionFlags(), secHdlr->getOwnerPasswordOk(),
                                secHdlr->getFileKey(), secHdlr->getFileKeyLength(),
                                secHdlr->getEncVersion(), secHdlr->getEncAlgorithm());
        }
    }
    delete secHdlr;
    encrypt.free();
    return result;
}

bool PDFDoc::isLinearized()
{
    if (!xref || !str) {
        return false;
    }
    Object dictNull;
    dictNull.initNull();
    Parser parser(xref, new Lexer(xref, str->makeSubStream(str->getStart(), false, 0, &dictNull)),
                  1);
    Object obj1, obj2, obj3, obj4;
    bool lin = false;
    parser.getObj(&obj1);
    parser.getObj(&obj2);
    parser.getObj(&obj3);
    parser.getObj(&obj4);
    if (obj1.isInt() && obj2.isInt() && obj3.isCmd("obj") && obj4.isDict()) {
        Object obj5;
        obj4.dictLookup("Linearized", &obj5);
        if (obj5.isNum() && obj5.getNum() > 0) {
            lin = true;
        }
        obj5.free();
    }
    obj4.free();
    obj3.free();
    obj2.free();
    obj1.free();
    return lin;
}

bool PDFDoc::saveAs(GString* name)
{
    FILE* f = std::fopen(name->getCString(), "wb");
    if (!f) {
        f = xpdf_fopen_utf8(name->getCString(), "wb");
    }
    if (!f) {
        error(errIO, -1, "Couldn't open file '{0:t}'", name);
        return false;
    }
    bool written = true;
    str->reset();
    char buf[4096];
    int n;
    while ((n = str->getBlock(buf, sizeof(buf))) > 0) {
        if (std::fwrite(buf, 1, static_cast<size_t>(n), f) != static_cast<size_t>(n)) {
            written = false;
        }
    }
    str->close();
    if (std::fclose(f) != 0) {
        written = false;
    }
    return written;
}

int PDFDoc::getNumPages()
{
    return catalog ? catalog->getNumPages() : 0;
}

Links* PDFDoc::getLinks(int page)
{
    Page* p = catalog ? catalog->getPage(page) : nullptr;
    return p ? p->getLinks() : nullptr;
}

bool PDFDoc::saveEmbeddedFile(int index, const char* path)
{
    FILE* f = std::fopen(path, "wb");
    if (!f) {
        f = xpdf_fopen_utf8(path, "wb");
    }
    if (!f) {
        return false;
    }
    bool result = saveEmbeddedFile2(index, f);
    if (std::fclose(f) != 0) {
        result = false;
    }
    return result;
}

bool PDFDoc::saveEmbeddedFile2(int index, FILE* f)
{
    Object strObj;
    if (!catalog || !catalog->getEmbeddedFileStreamObj(index, &strObj)->isStream()) {
        strObj.free();
        return false;
    }
    bool written = true;
    strObj.streamReset();
    char buf[4096];
    int n;
    while ((n = strObj.getStream()->getBlock(buf, sizeof(buf))) > 0) {
        if (std::fwrite(buf, 1, static_cast<size_t>(n), f) != static_cast<size_t>(n)) {
            written = false;
        }
    }
    strObj.streamClose();
    strObj.free();
    return written;
}

char* PDFDoc::getEmbeddedFileMem(int index, int* size)
{
    Object strObj;
    if (!catalog || !catalog->getEmbeddedFileStreamObj(index, &strObj)->isStream()) {
        strObj.free();
        return nullptr;
    }
    int bufSize = 1024;
    int len = 0;
    char* buf = static_cast<char*>(gmalloc(bufSize));
    try {
        strObj.streamReset();
        int n;
        while ((n = strObj.getStream()->getBlock(buf + len, bufSize - len)) > 0) {
            len += n;
            if (len == bufSize) {
                // Doubling stops short of overflow: gmallocn-style bound on int sizes.
                if (bufSize > 0x3fffffff) {
                    break;
                }
                bufSize *= 2;
                buf = static_cast<char*>(grealloc(buf, bufSize));
            }
        }
        strObj.streamClose();
    } catch (...) {
        gfree(buf);
        strObj.free();
        throw;
    }
    strObj.free();
    *size = len;
    return buf;
}
