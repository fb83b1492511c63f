#pragma once
// The conversion engine's handle on one PDF file. A handle and everything under it belong to one
// thread; each conversion worker opens its own copy of the file with copy().
class GString;
class Page;
class PDFDoc;
class QVString;
class XRef;

class XPDFDocument {
public:
    // Makes the engine document for a path and passwords (each a new string that the factory
    // takes over; the passwords may be null). Answers a new document owned by the caller.
    // Replaceable so that tests can inject a failing open.
    typedef PDFDoc* (*EngineDocumentFactory)(GString* path, GString* ownerPassword,
                                             GString* userPassword);
    static EngineDocumentFactory engineDocumentFactory;
    static PDFDoc* makeEngineDocument(GString* path, GString* ownerPassword, GString* userPassword);

    XPDFDocument();
    // Opens path with the passwords (any but the path may be null; an empty password counts as
    // none). The strings are retained until the handle is destroyed; the caller keeps its own
    // references.
    XPDFDocument(QVString* path, QVString* configPath, QVString* ownerPassword,
                 QVString* userPassword);
    ~XPDFDocument();

    XPDFDocument(const XPDFDocument&) = delete;
    XPDFDocument& operator=(const XPDFDocument&) = delete;

    // A new handle on the same file and passwords for another thread; owned (deleted) by the
    // caller. The file is opened again, but its cross-reference table, decryption and page
    // list are taken from this document, which is only read: several threads may copy it at
    // once while its own thread leaves it alone.
    XPDFDocument* copy();

    bool isOpenSuccess();
    // True when the open failed because an allocation did (the reader's GMemException or
    // std::bad_alloc).
    bool ranOutOfMemory() const { return outOfMemory; }
    // True when an engine document exists and did not open, whatever the reason.
    bool isEncrypted() const;
    // True when a password (possibly the empty one) unlocked an encrypted file.
    bool isHavePassword() const;

    // The catalog's page count; 0 without a document or catalog.
    int pageCount() const;
    // Page n (1..pageCount()), built on first use and owned by the document; null when the
    // document did not open or n is out of range.
    Page* getPage(int n);
    // Lets page n go from the document's cache.
    void doneWithPage(int n);

    // Makes no image; always 0.
    int convertPageToImage(int page, double dpi, bool antialias, int colorMode);

    // The engine document (owned by the handle), or null.
    PDFDoc* getDoc() { return doc; }
    // The engine document's table (owned by the engine document), or null unless it opened.
    XRef* getXRef() { return xref; }

private:
    QVString* pdfPath;
    QVString* configFilePath;
    QVString* ownerPW;
    QVString* userPW;
    PDFDoc* doc;
    XRef* xref;
    bool outOfMemory = false;
};

// A new autoreleased string with s's bytes; null for null or an empty s; the empty string when the
// bytes are not UTF-8.
QVString* QVStringFromGString(GString* s);
