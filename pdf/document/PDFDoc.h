#pragma once
// One open PDF file: header check, cross-reference table, security check, and one retry with a
// reconstructed table when the file is damaged. The document belongs to one thread; every
// conversion worker opens its own.
#include <cstdio>

class BaseStream;
class GString;
class PDFCore;
class XRef;

class PDFDoc {
public:
    // Error codes (getErrorCode).
    static constexpr int kErrNone = 0;
    static constexpr int kErrOpenFile = 1;
    static constexpr int kErrBadCatalog = 2;
    static constexpr int kErrDamaged = 3;
    static constexpr int kErrEncrypted = 4;

    // Takes fileNameA over. The passwords (either may be null) are copied and stay the caller's.
    // coreA is not owned; always null in this system.
    PDFDoc(GString* fileNameA, GString* ownerPassword, GString* userPassword, PDFCore* coreA);
    // Takes strA over. The file name is a copy of the stream's, or null.
    PDFDoc(BaseStream* strA, GString* ownerPassword, GString* userPassword, PDFCore* coreA);
    ~PDFDoc();

    PDFDoc(const PDFDoc&) = delete;
    PDFDoc& operator=(const PDFDoc&) = delete;

    bool isOk() { return ok; }
    int getErrorCode() { return errCode; }
    // The header's version read as a number; 0 when there is none.
    double getPDFVersion() { return pdfVersion; }
    // The header's version token as written (owned by the document), or null.
    GString* getPDFVersionToken() { return pdfVersionToken; }
    // Owned by the document; null for a document built on an unnamed stream.
    GString* getFileName() { return fileName; }
    // The kept password copies (owned by the document), or null.
    GString* getOwnerPassword() { return ownerPW; }
    GString* getUserPassword() { return userPW; }
    // True when the file has real encryption, whether or not a password fitted.
    bool isEncrypted() { return encrypted; }
    // Owned by the document; null when it did not open.
    XRef* getXRef() { return xref; }
    // Owned by the document.
    BaseStream* getBaseStream() { return str; }

    bool isLinearized();
    // Writes the file from its header on to name (not taken over). False when it cannot be opened.
    bool saveAs(GString* name);

    bool setup(GString* ownerPassword, GString* userPassword);
    void checkHeader();
    bool setup2(GString* ownerPassword, GString* userPassword, int repair);
    bool checkEncryption(GString* ownerPassword, GString* userPassword);

private:
    void init(PDFCore* coreA);
    void freeAll();
    void keepPasswords(GString* ownerPassword, GString* userPassword);

    bool encrypted;
    GString* fileName;
    FILE* file;
    BaseStream* str;
    PDFCore* core;
    double pdfVersion;
    GString* pdfVersionToken;
    XRef* xref;
    bool ok;
    int errCode;
    GString* ownerPW;
    GString* userPW;
};
