#pragma once
// The standard password security handler: RC4 of 40 to 128 bits (revisions 2 and 3, and version 4
// through a "V2" crypt filter), AES-128 ("AESV2") and AES-256 ("AESV3", revisions 5 and 6).
#include "pdf/document/crypto/SecurityHandler.h"

class GString;

// Owner and user password of one authorisation attempt; either may be null. Owns both.
class StandardAuthData {
public:
    // Takes both strings over.
    StandardAuthData(GString* ownerPasswordA, GString* userPasswordA);
    ~StandardAuthData();

    StandardAuthData(const StandardAuthData&) = delete;
    StandardAuthData& operator=(const StandardAuthData&) = delete;

    GString* getOwnerPassword() { return ownerPassword; }
    GString* getUserPassword() { return userPassword; }

private:
    GString* ownerPassword;
    GString* userPassword;
};

class StandardSecurityHandler : public SecurityHandler {
public:
    // Reads the parameters of encryptDictA; the file identifier comes from xref's trailer (xref
    // may be null: no identifier). Neither is kept.
    StandardSecurityHandler(PDFDoc* docA, Object* encryptDictA, XRef* xref);
    ~StandardSecurityHandler() override;

    bool isUnencrypted() override;
    void* makeAuthData(GString* ownerPassword, GString* userPassword) override;
    void* getAuthData() override;
    void freeAuthData(void* authData) override;
    bool authorize(void* authData) override;

    int getPermissionFlags() override { return permFlags; }
    bool getOwnerPasswordOk() override { return ownerPasswordOk; }
    unsigned char* getFileKey() override { return fileKey; }
    int getFileKeyLength() override { return fileKeyLength; }
    int getEncVersion() override { return encVersion; }
    CryptAlgorithm getEncAlgorithm() override { return encAlgorithm; }

    // The revision as it stands after the crypt filter (-1 for the identity filter).
    int getEncRevision() { return encRevision; }
    bool getEncryptMetadata() { return encryptMetadata; }
    // Whether the parameters are complete and supported.
    bool isOk() { return ok; }

private:
    int permFlags;
    bool ownerPasswordOk;
    unsigned char fileKey[32];
    int fileKeyLength;
    int encVersion;
    int encRevision;
    CryptAlgorithm encAlgorithm;
    bool encryptMetadata;
    GString* ownerKey;
    GString* userKey;
    GString* ownerEnc;
    GString* userEnc;
    GString* fileID;
    bool ok;
};
