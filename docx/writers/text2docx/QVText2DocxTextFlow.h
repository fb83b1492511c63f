#pragma once
// The text of the file as it stands in a page section's write list: when written, the file is
// read one paragraph at a time (QVText2DocxLineReader) and each paragraph goes to the writer
// at once, so the text never stays in memory. Every line is written through one paragraph
// that holds the run, paragraph and section records once for the whole text.
//
// What the reading found is kept for the caller once writeWithXMLWriter has run.
//
// Ownership: reference-counted; the flow owns its paragraph. One thread.
#include <cstdint>
#include <string>

#include "docx/writers/properties/QVDocxPropertyRecords.h"
#include "docx/writers/text2docx/QVText2DocxObject.h"
#include "foundation/graphics/QVGeometry.h"

class QVText2DocxParagraph;

class QVText2DocxTextFlow : public QVText2DocxObject {
public:
    // An empty encoding is guessed from the file when it is read.
    QVText2DocxTextFlow(const char* path, const std::string& encoding, QVDocx_RPr rPr,
                        QVDocx_PPr pPr, QVDocx_SectPr sectPr, QVRect columnFrame);
    ~QVText2DocxTextFlow() override;
    QVText2DocxTextFlow(const QVText2DocxTextFlow&) = delete;
    QVText2DocxTextFlow& operator=(const QVText2DocxTextFlow&) = delete;
    const char* className() override { return "QVText2DocxTextFlow"; }
    // Reads the file and writes its paragraphs; stops early when the writer fails.
    void writeWithXMLWriter(QVXMLFileWriter* writer) override;

    // Borrowed: the paragraph every line is written through.
    QVText2DocxParagraph* paragraph() const { return paragraph_; }
    // After writing: the file could be opened in its character set.
    bool opened() const { return opened_; }
    // After writing: the file was read to its end without a read error.
    bool readWhole() const { return readWhole_; }
    int64_t paragraphCount() const { return paragraphs_; }
    uint64_t droppedNULs() const { return droppedNULs_; }
    uint64_t textBytes() const { return textBytes_; }
    uint64_t replacements() const { return replacements_; }
    // The character set the text was read in.
    const std::string& encoding() const { return encoding_; }

private:
    std::string path_;
    std::string encoding_;
    QVText2DocxParagraph* paragraph_ = nullptr;
    bool opened_ = false;
    bool readWhole_ = false;
    int64_t paragraphs_ = 0;
    uint64_t droppedNULs_ = 0;
    uint64_t textBytes_ = 0;
    uint64_t replacements_ = 0;
};
