#pragma once
// A small facade of the engine's interface: opens a PDF and answers whether it opened, whether
// it is encrypted, whether it has a password and how many pages it has.
//
// Ownership: the facade owns its implementation and the open document.
#include <cwchar>

class Page;
class QVPDFDocumentImpl;

class QVPDFDocument {
public:
    // The passwords may be null.
    QVPDFDocument(const char* path, const char* ownerPassword, const char* userPassword);
    QVPDFDocument(const wchar_t* path, const wchar_t* ownerPassword, const wchar_t* userPassword);
    ~QVPDFDocument();
    QVPDFDocument(const QVPDFDocument&) = delete;
    QVPDFDocument& operator=(const QVPDFDocument&) = delete;

    // The open document's answers; false or 0 without one.
    bool isOpenSuccess();
    bool isEncrypted();
    bool isHavePassword();
    int pageCount();
    // True when the file is an encrypted PDF that none of the given passwords (nor the empty
    // one) opens; a file that is no PDF at all, or is missing, answers false.
    bool isNeedsPassword();
    // True when the file has real encryption, whether a password opened it or not.
    bool isFileEncrypted();
    // The open document's permissions; the owner password grants all. False without one.
    bool allowsPrinting();
    bool allowsCopying();
    // Page n (1..pageCount()) of the open document, owned by the document; null otherwise.
    Page* getPage(int n);
    // Closes the document; the queries then answer false or 0.
    void deletePDFDocument();

    QVPDFDocumentImpl* impl = nullptr;
};
