/*
 * Holds one open engine document and the path it came from. create opens the file without a
 * password and keeps it when it opened or only lacks a password; unlock opens the path again with
 * the password and swaps the documents on success. Permissions, page count and pages are answered
 * only after isUnlocked, so a locked handle gives false, 0 or null.
 */
#include "app/items/QVPDFFileHandle.h"

#include <sys/stat.h>

#include "converter/base/driver/QVPDFDocument.h"

QVPDFFileHandle::QVPDFFileHandle(std::string path) : path_(std::move(path))
{ }

QVPDFFileHandle::~QVPDFFileHandle() = default;

std::unique_ptr<QVPDFFileHandle> QVPDFFileHandle::create(const std::string& path)
{
    struct stat st;
    // Only regular files: the reader must not be pointed at a folder or a device.
    if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return nullptr;
    }
    auto document = std::make_unique<QVPDFDocument>(path.c_str(), nullptr, nullptr);
    if (!document->isOpenSuccess() && !document->isNeedsPassword()) {
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot call it.
    std::unique_ptr<QVPDFFileHandle> handle(new QVPDFFileHandle(path));
    // Set once here and not changed by unlock, so an encrypted file still reports true after it is
    // unlocked.
    handle->encrypted_ = document->isFileEncrypted() || document->isNeedsPassword();
    handle->document_ = std::move(document);
    return handle;
}

bool QVPDFFileHandle::isUnlocked() const
{
    return document_ && document_->isOpenSuccess();
}

bool QVPDFFileHandle::isEncrypted() const
{
    return encrypted_;
}

bool QVPDFFileHandle::allowsPrinting() const
{
    return isUnlocked() && document_->allowsPrinting();
}

bool QVPDFFileHandle::allowsCopying() const
{
    return isUnlocked() && document_->allowsCopying();
}

bool QVPDFFileHandle::unlock(const std::string& password)
{
    if (password.empty()) {
        return isUnlocked();
    }
    auto tried = std::make_unique<QVPDFDocument>(path_.c_str(), password.c_str(), password.c_str());
    if (!tried->isOpenSuccess()) {
        return false;
    }
    // This destroys the previous document, so a Page obtained before a successful unlock must not
    // be used afterwards.
    document_ = std::move(tried);
    return true;
}

int QVPDFFileHandle::pageCount() const
{
    return isUnlocked() ? document_->pageCount() : 0;
}

Page* QVPDFFileHandle::page(int n) const
{
    return isUnlocked() ? document_->getPage(n) : nullptr;
}
