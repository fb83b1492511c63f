#pragma once
// One positioned piece of text of a spreadsheet page: the text of one scanner event or OCR
// block, later grown by gluing and merging into the text of one cell or part of one. It
// carries its run property and the row and column numbers and spans the layout gives it, and
// writes itself as one rich-text run of the shared-strings part.
//
// Ownership: reference-counted. The run retains its text and owns its property; getters
// never retain. copy() answers a new run owned by the caller.
#include "xlsx/runs/QVExcelRun.h"

class QVExcelRunTextProperty;
class QVString;
struct QVExcelOptionValues;

class QVExcelRunText : public QVExcelRun {
public:
    // An empty text of its own and a default property of its own.
    QVExcelRunText();
    // Copies of the other's property and text (so later appends leave the source alone) and
    // its Width, indices, spans and pdfScanIndex. The box fields and columnIndexTemp are not
    // copied: whoever copies a run sets them. Null gives the defaults.
    explicit QVExcelRunText(QVExcelRunText* other);
    ~QVExcelRunText() override;

    // A new run made by the copying constructor, owned by the caller.
    QVExcelRunText* copy() override;
    QVExcelRunText* retain() override;
    const char* idClassName() override;
    const char* className() override;
    // While logging is on, the run's fields as debug text (owned by the run, valid until the
    // next call or its destruction); otherwise the plain object description.
    const char* descriptionN(int level) override;

    // Releases the old text and retains the new one; null stands for an empty text.
    void setText(QVString* newText);
    // Releases the old property and retains the new one; null stands for a default property.
    void setRunProperty(QVExcelRunTextProperty* property);

    // Same place within 1.5 points across and 1 point down, equal properties (isEqualToRPr)
    // and byte-equal texts: text drawn twice at the same place.
    bool isDuplicateRunText(QVExcelRunText* other);

    // One rich-text run `r` with its `rPr` and `t`, the text trimmed of white space and line
    // ends at the start (trimLeft) and/or the end (trimRight). Nothing when the text to write
    // is empty. The text and font name are written as valid UTF-8 of characters XML allows.
    // The font size and name follow the default options (writeRichRun takes others).
    void writeWithXMLWriter(QVXMLFileWriter* writer, bool trimLeft, bool trimRight) override;
    // As writeWithXMLWriter under the given options (default font size, default font name),
    // with a blank written in front of the text when leadingBlank is set (a shared-string item
    // separates runs that stand apart this way); the run's own text is left unchanged. The
    // blank is dropped when the text trims to nothing at its end. With room, the written text
    // (blank included) is cut to the characters left in the cell (QVExcelCellText), which it
    // lowers; nothing is written when none are left. False when the text was cut.
    bool writeRichRun(QVXMLFileWriter* writer, bool trimLeft, bool trimRight, bool leadingBlank,
                      const QVExcelOptionValues& options, long* room = nullptr);

    // Never null.
    QVString* text = nullptr;
    // Never null.
    QVExcelRunTextProperty* runProperty = nullptr;
    // Width of the text in display space; grows when texts are glued.
    float Width = 0.0f;
    // Working column of the column correction; not copied.
    int columnIndexTemp = 0;
    // 1-based column and row of the run's cell.
    int columnIndex = 0;
    int rowIndex = 0;
    // How many columns further right / rows further down the run's cell extends.
    int columnSpan = 0;
    int rowSpan = 0;

private:
    char* description_ = nullptr;
};
