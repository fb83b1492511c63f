#include "pdf/document/crypto/StandardSecurityHandler.h"

#include <cstring>

#include "pdf/document/base/Error.h"
#include "pdf/document/base/GString.h"
#include "pdf/document/objects/Object.h"
#include "pdf/document/objects/XRef.h"

namespace {

// Key strings of revisions 2 to 4 are one MD5-sized block pair; revisions 5 and 6 add two 8-byte
// salts to a SHA-256 hash (ISO 32000-2, 7.6.4.4).
const int kOldKeyStringLen = 32;
const int kAES256KeyStringMinLen = 48;
const int kAES256EncKeyLen = 32;

const int kMaxRC4KeyLength = 16;
const int kAES256KeyLength = 32;

} // namespace

StandardAuthData::StandardAuthData(GString* ownerPasswordA, GString* userPasswordA)
    : ownerPassword(ownerPasswordA), userPassword(userPasswordA)
{ }

StandardAuthData::~StandardAuthData()
{
    delete ownerPassword;
    delete userPassword;
}

StandardSecurityHandler::StandardSecurityHandler(PDFDoc* docA, Object* encryptDictA, XRef* xref)
    : SecurityHandler(docA), permFlags(0), ownerPasswordOk(false), fileKeyLength(0), encVersion(0),
      encRevision(0), encAlgorithm(cryptRC4), encryptMetadata(true), ownerKey(nullptr),
      userKey(nullptr), ownerEnc(nullptr), userEnc(nullptr), fileID(nullptr), ok(false)
{
    std::memset(fileKey, 0, sizeof(fileKey));

    Object versionObj, revisionObj, lengthObj, ownerKeyObj, userKeyObj, ownerEncObj, userEncObj;
    Object permObj, fileIDObj;
    encryptDictA->dictLookup("V", &versionObj);
    encryptDictA->dictLookup("R", &revisionObj);
    encryptDictA->dictLookup("Length", &lengthObj);
    encryptDictA->dictLookup("O", &ownerKeyObj);
    encryptDictA->dictLookup("U", &userKeyObj);
    encryptDictA->dictLookup("OE", &ownerEncObj);
    encryptDictA->dictLookup("UE", &userEncObj);
    encryptDictA->dictLookup("P", &permObj);
    if (xref && xref->getTrailerDict()->isDict()) {
        xref->getTrailerDict()->dictLookup("ID", &fileIDObj);
    } else {
        fileIDObj.initNull();
    }

    if (!versionObj.isInt() || !revisionObj.isInt() || !permObj.isInt() ||
        !ownerKeyObj.isString() || !userKeyObj.isString()) {
        error(errSyntaxError, -1, "Weird encryption info");
        goto done;
    }
    encVersion = versionObj.getInt();
    encRevision = revisionObj.getInt();

    if (encRevision <= 4) {
        if (ownerKeyObj.getString()->getLength() != kOldKeyStringLen ||
            userKeyObj.getString()->getLength() != kOldKeyStringLen) {
            error(errSyntaxError, -1, "Invalid encryption key length");
            goto done;
        }
    } else if (encRevision == 5 || encRevision == 6) {
        // Revision 6 (ISO 32000-2) keeps revision 5's keys; only the password hash differs.
        if (ownerKeyObj.getString()->getLength() < kAES256KeyStringMinLen ||
            userKeyObj.getString()->getLength() < kAES256KeyStringMinLen ||
            !ownerEncObj.isString() || ownerEncObj.getString()->getLength() != kAES256EncKeyLen ||
            !userEncObj.isString() || userEncObj.getString()->getLength() != kAES256EncKeyLen) {
            error(errSyntaxError, -1, "Invalid encryption key length");
            goto done;
        }
    } else {
        error(errSyntaxError, -1, "Invalid encryption key length");
        goto done;
    }

    encAlgorithm = cryptRC4;
    if (encRevision == 2) {
        fileKeyLength = 5;
    } else if (lengthObj.isInt()) {
        fileKeyLength = lengthObj.getInt() / 8;
    } else {
        fileKeyLength = 5;
    }
    encryptMetadata = true;

    if ((encVersion == 4 || encVersion == 5) &&
        (encRevision == 4 || encRevision == 5 || encRevision == 6)) {
        Object cryptFiltersObj, streamFilterObj, stringFilterObj;
        encryptDictA->dictLookup("CF", &cryptFiltersObj);
        encryptDictA->dictLookup("StmF", &streamFilterObj);
        encryptDictA->dictLookup("StrF", &stringFilterObj);
        if (cryptFiltersObj.isDict() && streamFilterObj.isName() && stringFilterObj.isName() &&
            !std::strcmp(streamFilterObj.getName(), stringFilterObj.getName())) {
            if (streamFilterObj.isName("Identity")) {
                encVersion = encRevision = -1;
            } else {
                Object cryptFilterObj, cfmObj, cfLengthObj;
                if (cryptFiltersObj.dictLookup(streamFilterObj.getName(), &cryptFilterObj)
                        ->isDict()) {
                    cryptFilterObj.dictLookup("CFM", &cfmObj);
                    bool known = true;
                    if (cfmObj.isName("V2")) {
                        encVersion = 2;
                        encRevision = 3;
                    } else if (cfmObj.isName("AESV2")) {
                        encVersion = 2;
                        encRevision = 3;
                        encAlgorithm = cryptAES;
                    } else if (cfmObj.isName("AESV3")) {
                        encVersion = 5;
                        // Revision 6 hashes passwords differently; it must stay 6.
                        encRevision = encRevision == 6 ? 6 : 5;
                        encAlgorithm = cryptAES256;
                    } else {
                        known = false;
                    }
                    if (known && cryptFilterObj.dictLookup("Length", &cfLengthObj)->isInt()) {
                        fileKeyLength = cfLengthObj.getInt();
                    }
                    cfLengthObj.free();
                    cfmObj.free();
                }
                cryptFilterObj.free();
            }
        }
        stringFilterObj.free();
        streamFilterObj.free();
        cryptFiltersObj.free();

        Object encryptMetadataObj;
        if (encryptDictA->dictLookup("EncryptMetadata", &encryptMetadataObj)->isBool()) {
            encryptMetadata = encryptMetadataObj.getBool();
        }
        encryptMetadataObj.free();
    }

    permFlags = permObj.getInt();
    ownerKey = ownerKeyObj.getString()->copy();
    userKey = userKeyObj.getString()->copy();

    if ((encVersion == 1 || encVersion == 2) && (encRevision == 2 || encRevision == 3)) {
        Object idObj;
        if (fileIDObj.isArray() && fileIDObj.arrayGet(0, &idObj)->isString()) {
            fileID = idObj.getString()->copy();
        } else {
            fileID = new GString();
        }
        idObj.free();
        if (fileKeyLength > kMaxRC4KeyLength || fileKeyLength < 0) {
            fileKeyLength = kMaxRC4KeyLength;
        }
        ok = true;
    } else if (encVersion == 5 && (encRevision == 5 || encRevision == 6) &&
               (!ownerEncObj.isString() || !userEncObj.isString() ||
                ownerEncObj.getString()->getLength() != kAES256EncKeyLen ||
                userEncObj.getString()->getLength() != kAES256EncKeyLen ||
                ownerKey->getLength() < kAES256KeyStringMinLen ||
                userKey->getLength() < kAES256KeyStringMinLen)) {
        // An AESV3 crypt filter in a dictionary of an older revision: its keys were checked
        // for that revision only, and the AES-256 ones are missing or short.
        error(errSyntaxError, -1, "Invalid encryption key length");
    } else if (encVersion == 5 && (encRevision == 5 || encRevision == 6)) {
        fileID = new GString();
        ownerEnc = ownerEncObj.getString()->copy();
        userEnc = userEncObj.getString()->copy();
        // The AES-256 file key is always 32 bytes, whatever "Length" says.
        fileKeyLength = kAES256KeyLength;
        ok = true;
    } else if (encVersion == -1 && encRevision == -1) {
        // The identity crypt filter: nothing to decrypt.
    } else {
        error(errUnimplemented, -1,
              "Unsupported version/revision ({0:d}/{1:d}) of Standard security handler", encVersion,
              encRevision);
    }

done:
    fileIDObj.free();
    permObj.free();
    userEncObj.free();
    ownerEncObj.free();
    userKeyObj.free();
    ownerKeyObj.free();
    lengthObj.free();
    revisionObj.free();
    versionObj.free();
}

StandardSecurityHandler::~StandardSecurityHandler()
{
    delete fileID;
    delete ownerKey;
    delete userKey;
    delete ownerEnc;
    delete userEnc;
}

bool StandardSecurityHandler::isUnencrypted()
{
    return encVersion == -1 && encRevision == -1;
}

void* StandardSecurityHandler::makeAuthData(GString* ownerPassword, GString* userPassword)
{
    return new StandardAuthData(ownerPassword ? ownerPassword->copy() : nullptr,
                                userPassword ? userPassword->copy() : nullptr);
}

void* StandardSecurityHandler::getAuthData()
{
    // Documents are opened without an interactive viewer, so no password can be asked for.
    return nullptr;
}

void StandardSecurityHandler::freeAuthData(void* authData)
{
    delete static_cast<StandardAuthData*>(authData);
}

bool StandardSecurityHandler::authorize(void* authData)
{
    if (!ok) {
        return false;
    }
    GString* ownerPassword = nullptr;
    GString* userPassword = nullptr;
    if (authData) {
        ownerPassword = static_cast<StandardAuthData*>(authData)->getOwnerPassword();
        userPassword = static_cast<StandardAuthData*>(authData)->getUserPassword();
    }
    return Decrypt::makeFileKey(encVersion, encRevision, fileKeyLength, ownerKey, userKey, ownerEnc,
                                userEnc, permFlags, fileID, ownerPassword, userPassword, fileKey,
                                encryptMetadata, &ownerPasswordOk);
}
