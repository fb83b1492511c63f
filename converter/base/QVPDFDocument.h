#pragma once
// A small facade of the engine's interface: opens a PDF and answers whether it opened, whether
// it is encrypted, whether it has a password and how many pages it has.
//
// Ownership: the facade owns its implementation and the open document.
#include <cwchar>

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
    // Closes the document; the queries then answer false or 0.
    void deletePDFDocument();

    QVPDFDocumentImpl* impl = nullptr;
};
