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

    // Layout operations on runs taken from a page (one implementation with the page model's
    // runs: docx/analysis/runs/QVRunTextLayout.h).
    // Same text, left edges within 1.5, baselines within 1, equal run properties.
    bool isDuplicateRunText(QVText2DocxRunText* other);
    // A non-empty text of white space only, neither underlined nor struck through.
    bool isBankSpaceRunText();
    // The frame, one spaceWidth narrower when the text ends in white space.
    QVRect trimBehindTextRect();
    // textWidth, the frame width and the right x take the new width; returns old - new.
    float updateToNewFontWidth(float width);
    // One blank behind (or in front); the run widens by spaceWidth and the blank's share of
    // insideSpacing. Returns spaceWidth.
    float addBlankSpaceTextBehind();
    float addBlankSpaceTextFront();
    // As many blanks behind as whole spaceWidths fit in width: none when the width or the
    // space width is not a positive finite number or their quotient overflows, at most
    // kMostBlanksBehind. Returns their total width.
    float addBlankSpaceTextBehindMuti(float width);
    // frame bottom + 1; frame top + 2 x frame height + 1.
    float bottomLine();
    float doubleBottomLine();

    // Sorts the runs by scan index and numbers their text order 0, 1, 2 ... (count 1 each).
    static void UpdateRunTextArrayPDFScanIndex(QVArray* runs);
    // Union of the frames; the zero rectangle for null or empty.
    static QVRect FrameOfRunTextArray(QVArray* runs);
    // Borrowed: the run reaching lowest by doubleBottomLine (earlier of equals); for fewer than
    // two runs the first (null when empty).
    static QVText2DocxRunText* FindBottomAfterRunText(QVArray* runs);
    // Borrowed: the run with the smallest baseline y (earlier of equals); null for none.
    static QVText2DocxRunText* FindMinBaseLineRunText(QVArray* runs);
    // New arrays (owned by the caller), null for null or empty: the first run and every later
    // run on its baseline (within 1); the first run and every later annotation run of its
    // annotation index.
    static QVArray* CollectSameBaseLineRunTexts(QVArray* runs);
    static QVArray* FindSameAnnotionRunText(QVArray* runs);
    // Empties runs into groups of FindSameAnnotionRunText; a new array of new arrays.
    static QVArray* FindGroupSameAnnotionRunText(QVArray* runs);
    // New array of the leading runs that read as one piece of text of a text box (their gaps
    // taken into outside spacing or a blank); null for null or empty.
    static QVArray* CollectTextBoxRunTexts(QVArray* runs);

    // A line of the page model holds fewer blanks than this; a larger count is a hostile width.
    static constexpr int kMostBlanksBehind = 4096;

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
