// The tool's entry: checks, character set, UTF-8 copy, page, document and package.
#include "docx/writers/text2docx/QVToolsTextToWord.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "docx/writers/text2docx/QVText2DocxDocument.h"
#include "docx/writers/text2docx/QVText2DocxPage.h"
#include "docx/writers/text2docx/QVText2DocxUtilities.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/core/QVLog.h"
#include "foundation/files/QVFileManager.h"
#include "foundation/text/QVCharString.h"
#include "foundation/text/QVString.h"
#include "foundation/text/QVString2Encoding.h"

namespace {

void setMessage(char* message, const char* format, ...) __attribute__((format(printf, 2, 3)));

void setMessage(char* message, const char* format, ...)
{
    if (message == nullptr) {
        return;
    }
    va_list args;
    va_start(args, format);
    vsnprintf(message, QVToolsTextToWord::kMessageSize, format, args);
    va_end(args);
}

bool isUTF8Name(const char* name)
{
    return std::strcmp(name, "UTF8") == 0 || std::strcmp(name, "UTF-8") == 0;
}

// The private folder holding the UTF-8 copy; removed with the copy when the object ends.
class PrivateCopy {
public:
    ~PrivateCopy()
    {
        if (!path_.empty()) {
            qv_delete_utf8(path_.c_str());
        }
        if (!folder_.empty()) {
            qv_removeDir(folder_.c_str());
        }
    }
    // Converts input into a fresh private folder; false when that cannot be done.
    bool make(const char* input)
    {
        QVString* folder = QVFileManagerCreateTempDirectory();
        const char* chars = QVString::CharsOf(folder);
        if (chars == nullptr || chars[0] == '\0') {
            return false;
        }
        folder_ = chars;
        path_ = folder_ + "/input.utf-8.txt";
        return QVStringConvert2UTF8File(input, path_.c_str());
    }
    const std::string& path() const { return path_; }

private:
    std::string folder_;
    std::string path_;
};

} // namespace

QVToolsTextToWord::~QVToolsTextToWord()
{
    QV_LOG("~QVToolsTextToWord()");
}

int QVToolsTextToWord::ConvertTextToWord(const char* inputPath, const char* outputPath, bool,
                                         double pageWidth, double pageHeight, double pageMargins,
                                         bool orientationLandscape, const char* fontName,
                                         float fontSize, int columnCount, long*, char* message)
{
    QVAutoReleasePoolScope pool;
    QV_LOG("== ConvertTextToWord-Start ==");
    if (inputPath == nullptr || inputPath[0] == '\0' || qv_access_utf8(inputPath, 0) != 0) {
        setMessage(message, "error, no input file");
        return 0;
    }
    if (outputPath == nullptr || outputPath[0] == '\0') {
        setMessage(message, "error, no output file");
        return 0;
    }
    const char* encoding = QVStringDetectEncodePath(inputPath);
    QV_LOG("input file encoding: %s", encoding ? encoding : "(none)");
    if (encoding == nullptr) {
        setMessage(message, "Error, unknow file encoding(%s).", inputPath);
        return 0;
    }
    PrivateCopy copy;
    std::string workingPath = inputPath;
    if (!isUTF8Name(encoding)) {
        if (!copy.make(inputPath)) {
            setMessage(message, "Warring, file is not UTF-8 encoding(%s), it need convert to utf8",
                       encoding);
            return 0;
        }
        workingPath = copy.path();
    }

    auto* output = new QVString(-1, outputPath);
    auto* document = new QVText2DocxDocument(output, 1);
    output->release();
    document->writeDocumentBegin();

    QVSize size{static_cast<float>(pageWidth), static_cast<float>(pageHeight)};
    if (orientationLandscape) {
        size = QVSize{size.height, size.width};
    }
    QVDocx_PgMar margins = QVText2DocxUtilities::defaultPageMarginProperty();
    if (pageMargins > 0.0) {
        const auto m = static_cast<float>(pageMargins);
        margins.top = margins.right = margins.bottom = margins.left = m;
        margins.header = margins.footer = m;
    }
    auto* page = new QVText2DocxPage(size, margins, QVTransformIdentity, 1, 1, true, true);
    page->document = document;

    QVDocx_RPr rPr = QVText2DocxUtilities::defaultRProperty();
    rPr.fontSize = fontSize;
    if (fontName != nullptr && fontName[0] != '\0') {
        for (char* field :
             {rPr.fontName, rPr.fontNameHAnsi, rPr.fontNameCS, rPr.fontNameEastAsia}) {
            QVText2DocxUtilities::CopyAtCharacterBoundary(field, kQVDocxFontNameSize, fontName);
        }
    }
    const QVDocx_PPr pPr = QVText2DocxUtilities::defaultPProperty();
    if (!document->hasError()) {
        page->processTextFile(workingPath.c_str(), rPr, pPr, columnCount);
    }

    document->writeDocumentPage2TempFile(page);
    document->mergeDocumentPageTempFileInOrderIfReady();
    document->writeDocumentEnd();
    const bool packaged = document->packetZipFileIfNeed(nullptr);
    if (!packaged) {
        const char* failure = document->endFailureMessage();
        setMessage(message, "%s", failure ? failure : "The document could not be written.");
    }
    page->release();
    delete document;
    QV_LOG("ConvertTextToWord-End");
    return packaged ? 1 : 0;
}
