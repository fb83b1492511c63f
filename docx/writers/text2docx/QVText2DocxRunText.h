#pragma once
// A text run of the tool: one line of the input file with its run property. Written as one
// w:r whose w:t holds the text as it is (tabs and carriage returns included); the run's
// outside spacing is spread over its characters as character spacing.
//
// Ownership: reference-counted; the run owns its text and language strings.
#include <string>

#include "docx/writers/text2docx/QVText2DocxRun.h"

class QVString;

class QVText2DocxRunText : public QVText2DocxRun {
public:
    QVText2DocxRunText();
    ~QVText2DocxRunText() override;
    // A new run with the same property, text (copied), language, widths, flags and text scan
    // index; the scan index and geometry keep their initial values. Owned by the caller.
    QVText2DocxRunText* copy() override;
    const char* className() override { return "QVText2DocxRunText"; }
    QVRect displayRect() override;
    void writeWithXMLWriter(QVXMLFileWriter* writer) override;
    // The text unchanged, no line break; the flag is not used.
    void writeWithWriter_TXT(QVTextFileWriter* writer, bool flag) override;

    // Takes a copy of text (empty for null) unless it is the current object; sets the space
    // flags from its first and last byte (a set flag is not cleared by a later non-empty text;
    // an empty text clears both).
    void setRunText(QVString* text);
    // Borrowed; never null.
    QVString* text() const { return text_; }
    // Normalises the size to the nearest half point and scales the widths with it, the
    // difference going into the inside spacing. A size of 0 or less keeps its widths. Font
    // replacement is not done: the tool has no measured runs.
    void optimizePropertyAtStart(bool replaceFont);
    // When the run covers more than one reading position: takes a trailing white-space
    // character off this run and answers a new one-space run placed right behind it (owned by
    // the caller); null otherwise, with nothing changed.
    QVText2DocxRunText* splitBankSpaceRunTextBehind();
    // The angle most runs share, each counted as 0, 90, 180 or 270 (within 5 degrees); 0 for
    // none.
    static int RotationOfRunTextArray(QVArray* runs);

    float spaceWidth = 0.0f;
    float spaceWidthAtStart = 0.0f;
    float textWidth = 0.0f;
    float insideSpacing = 0.0f;
    float outsideSpacing = 0.0f;
    bool hasLeadingSpace = false;
    bool hasTrailingSpace = false;
    int32_t textScanIndex = 0;
    int32_t textScanCount = 1;
    // Owned; "en-US" at construction.
    QVString* language = nullptr;

    // Writes property as w:rPr. The bytes are kept while the property stays the same, so a run
    // that writes line after line (the text flow's) formats them once.
    void writeProperty(const QVDocx_RPr& property, QVXMLFileWriter* writer);

private:
    QVString* text_ = nullptr;
    std::string rendered_;
    QVDocx_RPr renderedFor_{};
    bool hasRendered_ = false;
};
