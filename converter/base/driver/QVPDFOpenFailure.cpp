#include "converter/base/driver/QVPDFOpenFailure.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "pdf/document/PDFDoc.h"
#include "pdf/document/XPDFDocument.h"

namespace {

// The reader looks for the header within the first kilobyte (junk may stand before it).
constexpr size_t kHeaderWindow = 1024;

bool hasPdfHeader(const char* path)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    char buffer[kHeaderWindow];
    size_t filled = 0;
    while (filled < sizeof buffer) {
        const ssize_t n = read(fd, buffer + filled, sizeof buffer - filled);
        if (n <= 0) {
            break;
        }
        filled += static_cast<size_t>(n);
    }
    close(fd);
    return memmem(buffer, filled, "%PDF-", 5) != nullptr;
}

// The system's reason for a file that cannot be opened for reading; empty when it opens.
std::string readFailure(const char* path)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        close(fd);
        return std::string();
    }
    return std::strerror(errno);
}

} // namespace

std::string QVPDFOpenFailureCause(XPDFDocument* document, const char* path, bool passwordGiven)
{
    PDFDoc* doc = document != nullptr ? document->getDoc() : nullptr;
    if (doc == nullptr || path == nullptr) {
        return std::string();
    }
    switch (doc->getErrorCode()) {
    case PDFDoc::kErrOpenFile: {
        const std::string reason = readFailure(path);
        if (reason.empty()) {
            return "The file is 4 GiB or larger, which this reader does not support.";
        }
        return "The file cannot be read: " + reason + ".";
    }
    case PDFDoc::kErrEncrypted:
        // No security handler was made: the file names a method this reader lacks.
        if (!doc->isEncrypted()) {
            return "The file is encrypted with a method this reader does not support.";
        }
        return passwordGiven ? "The password is wrong." : "A password is required.";
    case PDFDoc::kErrDamaged:
    case PDFDoc::kErrBadCatalog:
        if (!hasPdfHeader(path)) {
            return "The file is not a PDF.";
        }
        return "The file is damaged beyond repair.";
    default:
        return std::string();
    }
}
