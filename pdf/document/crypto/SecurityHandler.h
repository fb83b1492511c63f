#pragma once
// The interface of a security handler: it reads an encryption dictionary, checks the passwords a
// document was opened with and derives the file key that the cross-reference table decrypts with.
// A document makes one for its encryption check and deletes it right after.
#include "pdf/document/crypto/Decrypt.h"

class GString;
class Object;
class PDFDoc;
class XRef;

class SecurityHandler {
public:
    // The handler named by the encryption dictionary's "Filter" (a new object, owned by the
    // caller), or null with a message when there is none for it. xref (not owned) supplies the
    // trailer, whose "ID" enters the key.
    static SecurityHandler* make(PDFDoc* docA, Object* encryptDictA, XRef* xref);

    explicit SecurityHandler(PDFDoc* docA);
    virtual ~SecurityHandler();

    SecurityHandler(const SecurityHandler&) = delete;
    SecurityHandler& operator=(const SecurityHandler&) = delete;

    // True when the dictionary asks for no encryption at all (the identity crypt filter).
    virtual bool isUnencrypted();

    // Tries the given passwords (either may be null; with none, the empty user password), then up
    // to three asked for through getAuthData. False, with "Incorrect password", when none fits.
    bool checkEncryption(GString* ownerPassword, GString* userPassword);

    // Authorisation data holding copies of the passwords (a new object, released through
    // freeAuthData).
    virtual void* makeAuthData(GString* ownerPassword, GString* userPassword) = 0;
    // A password asked for interactively (released through freeAuthData), or null.
    virtual void* getAuthData() = 0;
    virtual void freeAuthData(void* authData) = 0;
    // Derives the file key from the data (null: no password). True when a password fits.
    virtual bool authorize(void* authData) = 0;

    virtual int getPermissionFlags() = 0;
    virtual bool getOwnerPasswordOk() = 0;
    // The derived key (owned by the handler); getFileKeyLength() bytes of it are in use.
    virtual unsigned char* getFileKey() = 0;
    virtual int getFileKeyLength() = 0;
    virtual int getEncVersion() = 0;
    virtual CryptAlgorithm getEncAlgorithm() = 0;

protected:
    PDFDoc* doc;
};
