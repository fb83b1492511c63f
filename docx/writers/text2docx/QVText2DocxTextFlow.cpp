#include "docx/writers/text2docx/QVText2DocxTextFlow.h"

#include "docx/writers/text2docx/QVText2DocxLineReader.h"
#include "docx/writers/text2docx/QVText2DocxParagraph.h"
#include "docx/writers/text2docx/QVText2DocxTextEncoding.h"
#include "foundation/core/QVLog.h"
#include "foundation/text/QVCharString.h"
#include "foundation/text/QVString.h"
#include "foundation/writers/QVXMLFileWriter.h"

QVText2DocxTextFlow::QVText2DocxTextFlow(const char* path, const std::string& encoding,
                                         QVDocx_RPr rPr, QVDocx_PPr pPr, QVDocx_SectPr sectPr,
                                         QVRect columnFrame)
    : path_(path != nullptr ? path : ""), encoding_(encoding)
{
    auto* empty = new QVString();
    paragraph_ = new QVText2DocxParagraph(empty, rPr, pPr, sectPr, columnFrame);
    empty->release();
}

QVText2DocxTextFlow::~QVText2DocxTextFlow()
{
    QVReleaseAndClear(paragraph_);
}

void QVText2DocxTextFlow::writeWithXMLWriter(QVXMLFileWriter* writer)
{
    if (writer == nullptr) {
        return;
    }
    if (encoding_.empty()) {
        if (FILE* file = qv_fopen_utf8(path_.c_str(), "rb")) {
            encoding_ = QVText2DocxTextEncoding::GuessFile(file);
            std::fclose(file);
        }
    }
    QVText2DocxLineReader reader;
    opened_ = !encoding_.empty() && reader.open(path_.c_str(), encoding_);
    if (!opened_) {
        QV_LOG("QVText2DocxTextFlow: the text file cannot be opened");
        return;
    }
    QVText2DocxLineReader::Line line;
    while (!writer->hasError() && reader.next(line)) {
        // The paragraph keeps the text until the next line: a heap string.
        auto* text = new QVString(static_cast<long>(line.text.size()), line.text.data());
        paragraph_->setLineText(text, line.pageBreakBefore);
        text->release();
        paragraph_->writeWithXMLWriter(writer);
        ++paragraphs_;
    }
    readWhole_ = !writer->hasError() && !reader.readError();
    droppedNULs_ = reader.droppedNULs();
    textBytes_ = reader.textBytes();
    replacements_ = reader.replacements();
}
