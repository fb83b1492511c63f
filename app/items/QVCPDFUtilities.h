#pragma once
// The program's own tests of a file before it enters the batch list: is it a PDF, is it locked
// or restricted, does a password unlock it; and opening it with a password. Every answer comes
// from the engine's document facade (through QVPDFFileHandle); nothing here raises, logs or
// keeps a password.
//
// "Created" below means the reader recognises the file as a PDF, locked or not.
#include <memory>
#include <optional>
#include <string>

#include "app/items/QVPDFFileHandle.h"

class QVCPDFUtilities {
public:
    QVCPDFUtilities() = delete;

    // NO for nothing at the path or a folder; else whether the file is created.
    static bool isPDFDocumentValidAtPath(const std::string& path);
    // YES when not created; else whether it is encrypted and the empty password does not
    // open it.
    static bool isPDFDocumentLockedAtPath(const std::string& path);
    // YES when not created or locked; else whether it forbids printing.
    static bool isPDFDocumentLockPritingAtPath(const std::string& path);
    // YES when not created; a non-empty password must unlock it; then whether it is unlocked.
    static bool isUnlockPDFDcoumentAtPath(const std::string& path,
                                          const std::optional<std::string>& withPassword);
    // A new handle owned by the caller. Without a password (or an empty one) the handle as
    // created, possibly locked, or null; with one, the handle only when it unlocks it.
    static std::unique_ptr<QVPDFFileHandle> initPDFDocumentAtPath(
        const std::string& path, const std::optional<std::string>& withPassword);

    // NO when not created, else whether it is encrypted.
    static bool PDFDocumentHasPassword(const std::string& path);
    // YES for no URL (nothing); else whether the file is created.
    static bool isPDFDocumentValidAtFileURL(const std::optional<std::string>& path);
    // NO when not created; with no or an empty password, or one that unlocks it, the
    // printing permission; otherwise NO.
    static bool isAllowPrintingPDFDcoumentAtPath(const std::string& path,
                                                 const std::optional<std::string>& password);

    // The handle's flags as they are (NO for a null handle).
    static bool isPDFDocumentIsUnlocked(const QVPDFFileHandle* document);
    static bool isPDFDocumentIsEncrypted(const QVPDFFileHandle* document);
    static bool isPDFDocumentAllowsPrinting(const QVPDFFileHandle* document);
    static bool isPDFDocumentAllowsCopying(const QVPDFFileHandle* document);
    // Whether the password unlocks the handle (it stays unlocked when it does).
    static bool isPDFDcoument(QVPDFFileHandle* document, const std::string& unlockWithPassword);

    // The name of a PDF object type number: 1..9 are null, boolean, integer, real, name,
    // string, array, dictionary and stream; anything else "unknow".
    static std::string LogCGPDFObjectType(int type);
};
