#pragma once
// One open PDF file: header check, cross-reference table, security check, and one retry with a
// reconstructed table when the file is damaged. The document belongs to one thread; every
// conversion worker opens its own.
#include <cstdio>

class BaseStream;
class Catalog;
class GString;
class Links;
class OptionalContent;
class Outline;
class PDFCore;
class XRef;

class PDFDoc {
public:
    // Error codes (getErrorCode).
    static constexpr int kErrNone = 0;
    // Also given for a file of kMaxFileSize bytes or more, which is refused at open.
    static constexpr int kErrOpenFile = 1;
    static constexpr int kErrBadCatalog = 2;
    static constexpr int kErrDamaged = 3;
    static constexpr int kErrEncrypted = 4;

    // File positions of the reader are 32-bit, so a file must stay below 4 GiB.
    static constexpr unsigned long long kMaxFileSize = 1ull << 32;

    // Overwrites a password copy with zeros, then deletes it; null is ignored. The document and
    // its handle give back every password copy through this.
    static void deletePassword(GString* password);

    // Takes fileNameA over. The passwords (either may be null) are copied and stay the caller's.
    // coreA is not owned; always null in this system.
    PDFDoc(GString* fileNameA, GString* ownerPassword, GString* userPassword, PDFCore* coreA);
    // Takes strA over. The file name is a copy of the stream's, or null.
    PDFDoc(BaseStream* strA, GString* ownerPassword, GString* userPassword, PDFCore* coreA);
    // A second document over parsed's file for another thread: the file is opened again, but
    // the cross-reference table, the decryption settings and the page list are taken from
    // parsed instead of being read and worked out again. parsed (which must have opened from a
    // file) is only read, so several threads may copy it at once while its own thread leaves it
    // alone. isOk() tells whether the copy opened.
    explicit PDFDoc(PDFDoc* parsed);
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
    // Owned by the document; null when it did not open.
    Catalog* getCatalog() { return catalog; }
    // Owned by the document; null when it did not open.
    Outline* getOutline() { return outline; }
    // Owned by the document; null when it did not open.
    OptionalContent* getOptionalContent() { return optContent; }
    int getNumPages();

    // Page::display of page (1..getNumPages()) to the page's scanner, with annotations when the
    // configuration asks for them; nothing for another number.
    void displayPage(int page, double hDPI, double vDPI, int rotate, int useMediaBox, int crop,
                     int printing, int (*abortCheck)(void*), void* abortCheckData);
    // displayPage for firstPage..lastPage, each page let go by the catalog afterwards.
    void displayPages(int firstPage, int lastPage, double hDPI, double vDPI, int rotate,
                      int useMediaBox, int crop, int printing, int (*abortCheck)(void*),
                      void* abortCheckData);
    // Page::displaySlice of page, as displayPage; nothing for a page that does not exist.
    void displayPageSlice(int page, double hDPI, double vDPI, int rotate, int useMediaBox, int crop,
                          int printing, int sliceX, int sliceY, int sliceW, int sliceH,
                          int (*abortCheck)(void*), void* abortCheckData);

    // The links of page (1..getNumPages()), a new list owned by the caller; null outside.
    Links* getLinks(int page);
    // Writes embedded file index (0-based) to path; false when it or the file cannot be had.
    bool saveEmbeddedFile(int index, const char* path);
    bool saveEmbeddedFile2(int index, FILE* f);
    // The decoded bytes of embedded file index in a new block (release with gfree) and their
    // count through *size; null when there is no such file.
    char* getEmbeddedFileMem(int index, int* size);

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
    // Opens fileName, trying the spellings users' files come with; null when none opens.
    FILE* openFile();

    bool encrypted;
    GString* fileName;
    FILE* file;
    BaseStream* str;
    PDFCore* core;
    double pdfVersion;
    GString* pdfVersionToken;
    XRef* xref;
    Catalog* catalog;
    Outline* outline;
    OptionalContent* optContent;
    bool ok;
    int errCode;
    GString* ownerPW;
    GString* userPW;
};
