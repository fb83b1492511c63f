#include "pdf/document/crypto/SecurityHandler.h"

#include "pdf/document/base/Error.h"
#include "pdf/document/crypto/StandardSecurityHandler.h"
#include "pdf/document/objects/Object.h"

// How many passwords getAuthData may be asked for after the given ones fail.
static const int kMaxPasswordPrompts = 3;

SecurityHandler* SecurityHandler::make(PDFDoc* docA, Object* encryptDictA, XRef* xref)
{
    SecurityHandler* secHdlr = nullptr;
    Object filterObj;
    encryptDictA->dictLookup("Filter", &filterObj);
    if (filterObj.isName("Standard")) {
        secHdlr = new StandardSecurityHandler(docA, encryptDictA, xref);
    } else if (filterObj.isName()) {
        error(errSyntaxError, -1, "Couldn't find the '{0:s}' security handler",
              filterObj.getName());
    } else {
        error(errSyntaxError, -1, "Missing or invalid 'Filter' entry in encryption dictionary");
    }
    filterObj.free();
    return secHdlr;
}

SecurityHandler::SecurityHandler(PDFDoc* docA) : doc(docA)
{ }

SecurityHandler::~SecurityHandler()
{ }

bool SecurityHandler::isUnencrypted()
{
    return false;
}

bool SecurityHandler::checkEncryption(GString* ownerPassword, GString* userPassword)
{
    bool ok;
    if (ownerPassword || userPassword) {
        void* authData = makeAuthData(ownerPassword, userPassword);
        ok = authorize(authData);
        freeAuthData(authData);
    } else {
        ok = authorize(nullptr);
    }
    for (int i = 0; !ok && i < kMaxPasswordPrompts; ++i) {
        void* authData = getAuthData();
        if (!authData) {
            break;
        }
        ok = authorize(authData);
        freeAuthData(authData);
    }
    if (!ok) {
        error(errCommandLine, -1, "Incorrect password");
    }
    return ok;
}
