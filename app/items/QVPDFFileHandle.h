#pragma once
// One PDF file as the program's own checks see it: a handle exists for every file the reader
// recognises as a PDF, also for an encrypted one that stays locked until a password unlocks it.
// Answers come from the engine's document facade; the program has no PDF reader of its own.
//
// Ownership: the handle owns its open document; a password given to unlock() is kept only in
// the engine's document for as long as the handle lives, never logged or stored.
#include <memory>
#include <string>

class Page;
class QVPDFDocument;

class QVPDFFileHandle {
public:
    // A new handle owned by the caller; null when nothing at the path is a PDF the reader
    // accepts (missing, a folder, not a PDF, damaged beyond repair).
    static std::unique_ptr<QVPDFFileHandle> create(const std::string& path);
    ~QVPDFFileHandle();
    QVPDFFileHandle(const QVPDFFileHandle&) = delete;
    QVPDFFileHandle& operator=(const QVPDFFileHandle&) = delete;

    // Whether the document's content can be read (it opened with the empty password or with
    // the one unlock() accepted).
    bool isUnlocked() const;
    bool isEncrypted() const;
    // The permissions as they stand; a locked document allows nothing, and the owner password
    // allows everything.
    bool allowsPrinting() const;
    bool allowsCopying() const;
    // Tries the password as the owner's and the user's; true when the document is unlocked by
    // it. A failed try leaves the handle as it was.
    bool unlock(const std::string& password);
    // 0 while locked.
    int pageCount() const;
    // Page n (from 1) of an unlocked document, owned by the handle; null otherwise.
    Page* page(int n) const;

private:
    explicit QVPDFFileHandle(std::string path);

    std::string path_;
    std::unique_ptr<QVPDFDocument> document_;
    bool encrypted_ = false;
};
