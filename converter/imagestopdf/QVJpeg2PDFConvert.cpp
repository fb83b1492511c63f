// The whole images-to-PDF conversion over the writer: defaults, page size, date, the pages in
// order and the file written under a temporary name beside the output.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <string>
#include <vector>

#include "converter/imagestopdf/QVJpeg2PDF.h"
#include "converter/imagestopdf/QVJpeg2PDFImageFiles.h"
#include "converter/imagestopdf/QVJpeg2PDFText.h"
#include "foundation/core/QVLog.h"
#include "foundation/files/QVOutputOverInput.h"
#include "foundation/files/QVReplacingFile.h"

namespace {

// The failure texts go into a buffer of this size given by the caller.
constexpr size_t kErrorInfoSize = 1024;

void setError(char* errorInfo, const char* format, ...) __attribute__((format(printf, 2, 3)));
void setError(char* errorInfo, const char* format, ...)
{
    if (!errorInfo) {
        return;
    }
    va_list args;
    va_start(args, format);
    vsnprintf(errorInfo, kErrorInfoSize, format, args);
    va_end(args);
}

// The given author, else the user running the conversion.
std::string defaultAuthor(const char* author)
{
    if (author && *author) {
        return author;
    }
    for (const char* name : {"SUDO_USER", "USER", "USERNAME", "LOGNAME"}) {
        const char* value = getenv(name);
        if (value && *value) {
            return value;
        }
    }
    struct passwd entry;
    struct passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_name) {
        return found->pw_name;
    }
    return "";
}

} // namespace

int QVJpeg2PDFConvert(const char* const* files, int count, const char* outputPath,
                      bool paperSizeAuto, double pageWidth, double pageHeight, double pageMargins,
                      QVPageOrientation orientation, QVScaleMethod scaleMethod, bool cropWidth,
                      bool cropHeight, const char* title, const char* author, const char* keywords,
                      const char* subject, const char* creator, const std::atomic<bool>* cancel,
                      char* errorInfo)
{
    if (!files || count < 1) {
        setError(errorInfo, "error, no input file");
        return 0;
    }
    if (!outputPath || !*outputPath) {
        setError(errorInfo, "error, no output file");
        return 0;
    }
    std::vector<std::string> paths;
    std::vector<const char*> pathPointers;
    paths.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        paths.emplace_back(files[i] ? files[i] : "");
    }
    for (const std::string& path : paths) {
        pathPointers.push_back(path.c_str());
    }
    const std::string output = outputPath;
    // Refused before anything is written: the finished PDF would be renamed over the image.
    if (const std::string refusal = QVOutputOverInputRefusal(output, paths); !refusal.empty()) {
        setError(errorInfo, "%s", refusal.c_str());
        return 0;
    }
    struct stat outputStat;
    if (stat(output.c_str(), &outputStat) == 0 && S_ISDIR(outputStat.st_mode)) {
        setError(errorInfo, "The output %s is a folder: nothing was written", output.c_str());
        return 0;
    }
    const std::string titleText = title ? title : "";
    const std::string keywordsText = keywords ? keywords : "";
    const std::string subjectText = subject ? subject : "Generated from images";
    const std::string creatorText = creator ? creator : "Snapfolio by Quenbrook";
    const std::string authorText = defaultAuthor(author);

    if (paperSizeAuto) {
        const bool keepOrientation = orientation == 1 || orientation == 2;
        std::string failure;
        if (findImagesMaximumDimension(pathPointers.data(), count, keepOrientation, &pageWidth,
                                       &pageHeight, &failure) != 0) {
            setError(errorInfo, "%s", failure.c_str());
            return 0;
        }
    }
    std::string date;
    if (!QVJpeg2PDFCurrentDate(&date)) {
        setError(errorInfo, "strftime failed");
        return 0;
    }

    QVJpeg2PDFDocument* document = QVJpeg2PDF_BeginDocument(pageWidth, pageHeight, pageMargins);
    // Pages go to the temporary file as they are added: memory does not grow with the count,
    // and the output itself is only replaced by a complete file.
    QVReplacingFile file(output);
    if (!file.ok()) {
        setError(errorInfo, "Can't create file '%s'. Aborted.", output.c_str());
        QVJpeg2PDF_FreeDocument(document);
        return 0;
    }
    // The temporary goes with the object.
    auto fail = [&] {
        QVJpeg2PDF_FreeDocument(document);
        return 0;
    };
    QVJpeg2PDF_StreamTo(document, file.stream());
    std::vector<unsigned char> bytes;

    for (int i = 0; i < count; ++i) {
        if (cancel != nullptr && cancel->load()) {
            setError(errorInfo, "Error, We need cancel (%d / %d)....", i, count);
            return fail();
        }
        struct stat st;
        if (stat(pathPointers[size_t(i)], &st) != 0) {
            setError(errorInfo, "The image is not exist: %s", pathPointers[size_t(i)]);
            return fail();
        }
        std::string reason = "the file cannot be read";
        if (!QVJpeg2PDF_ReadFile(pathPointers[size_t(i)], bytes) ||
            !QVJpeg2PDF_AddImageFile(bytes.data(), bytes.size(), document, orientation, scaleMethod,
                                     cropHeight, cropWidth, &reason)) {
            setError(errorInfo, "Failed to insert image: %s (%s)", pathPointers[size_t(i)],
                     reason.c_str());
            return fail();
        }
    }
    QVJpeg2PDF_EndDocument(document, date.c_str(), titleText.c_str(), authorText.c_str(),
                           keywordsText.c_str(), subjectText.c_str(), creatorText.c_str());
    if (QVJpeg2PDF_GetFinalDocumentAndCleanup(document, file.stream()) != 0) {
        file.fail(EIO);
    }
    if (!file.commit()) {
        setError(errorInfo, "Can't write file '%s'. Aborted.", output.c_str());
        if (QVLogIsEnabled()) {
            QVLog("QVJpeg2PDFConvert: writing %s failed", output.c_str());
        }
        return 0;
    }
    return 1;
}
