// The tool's entry: checks, character set, page, document and package.
#include "docx/writers/text2docx/QVToolsTextToWord.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "docx/writers/text2docx/QVText2DocxDocument.h"
#include "docx/writers/text2docx/QVText2DocxPage.h"
#include "docx/writers/text2docx/QVText2DocxTextEncoding.h"
#include "docx/writers/text2docx/QVText2DocxTextFlow.h"
#include "docx/writers/text2docx/QVText2DocxUtilities.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/core/QVLog.h"
#include "foundation/files/QVFileManager.h"
#include "foundation/text/QVCharString.h"
#include "foundation/text/QVString.h"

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

} // namespace

QVToolsTextToWord::~QVToolsTextToWord()
{
    QV_LOG("~QVToolsTextToWord()");
}

bool QVToolsTextToWord::IsKnownEncoding(const char* encoding)
{
    return QVText2DocxTextEncoding::IsKnown(encoding);
}

int QVToolsTextToWord::ConvertTextToWord(const char* inputPath, const char* outputPath, bool,
                                         double pageWidth, double pageHeight, double pageMargins,
                                         bool orientationLandscape, const char* fontName,
                                         float fontSize, int columnCount, std::atomic<bool>* cancel,
                                         char* message, const char* encodingName)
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
    std::string encoding;
    if (encodingName != nullptr && encodingName[0] != '\0') {
        if (!QVText2DocxTextEncoding::IsKnown(encodingName)) {
            setMessage(message, "Unknown text encoding: %s", encodingName);
            return 0;
        }
        encoding = encodingName;
    } else {
        if (FILE* file = qv_fopen_utf8(inputPath, "rb")) {
            encoding = QVText2DocxTextEncoding::GuessFile(file);
            std::fclose(file);
        }
        QV_LOG("input file encoding: %s", encoding.c_str());
        if (encoding.empty()) {
            setMessage(message, "Error, unknow file encoding(%s).", inputPath);
            return 0;
        }
        if (!QVText2DocxTextEncoding::IsUTF8(encoding) &&
            !QVText2DocxTextEncoding::IsKnown(encoding.c_str())) {
            setMessage(message, "Warring, file is not UTF-8 encoding(%s), it need convert to utf8",
                       encoding.c_str());
            return 0;
        }
    }

    auto* output = new QVString(-1, outputPath);
    auto* document = new QVText2DocxDocument(output, 1);
    output->release();
    document->cancelFlag = cancel;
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
            qv_utf8_copy(field, kQVDocxFontNameSize, fontName);
        }
    }
    const QVDocx_PPr pPr = QVText2DocxUtilities::defaultPProperty();
    if (!document->hasError()) {
        page->processTextFile(inputPath, rPr, pPr, columnCount, encoding);
    }

    // The text is read while the page is written.
    document->writeDocumentPage2TempFile(page);
    const QVText2DocxTextFlow* flow = page->textFlow();
    if (flow != nullptr && !document->hasError()) {
        if (!flow->opened() || !flow->readWhole()) {
            document->fail(std::string("The text file could not be read: ") + inputPath);
        } else if (flow->textBytes() == 0) {
            document->fail(std::string("No text could be read from ") + inputPath +
                           (flow->droppedNULs() > 0 ? ": it holds only NUL bytes" : ""));
        }
    }
    document->mergeDocumentPageTempFileInOrderIfReady();
    document->writeDocumentEnd();
    const bool packaged = document->packetZipFileIfNeed(nullptr);
    if (!packaged) {
        const char* failure = document->endFailureMessage();
        setMessage(message, "%s", failure ? failure : "The document could not be written.");
    } else if (flow != nullptr && flow->droppedNULs() > 0) {
        // The text around them is kept; the reader is told what was left out.
        setMessage(message, "Warning: %llu NUL bytes were dropped from %s",
                   static_cast<unsigned long long>(flow->droppedNULs()), inputPath);
        QV_LOG("%s", message != nullptr ? message : "NUL bytes dropped");
    }
    page->release();
    delete document;
    QV_LOG("ConvertTextToWord-End");
    return packaged ? 1 : 0;
}
