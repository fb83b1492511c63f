#pragma once
// One WordprocessingML paragraph of the page model. Its text lines (runTextLineArray) become
// write lines (writeRunGroupArray: one array of runs per line, in output order: text runs, tab
// runs, floating drawings, tables); it carries its computed paragraph, mark and section
// properties, the frames it was laid out in and the vertical room it was given. It writes
// itself as WordprocessingML (QVDocxParagraphWriter.cpp) and as plain text.
//
// Members by topic: QVDocxParagraph.cpp (life cycle, queries, tabs, leader fixes, plain text),
// QVDocxParagraphLayout.cpp (write lines from text lines, spacing from the room, blank
// paragraphs, anchored drawings), QVDocxParagraphWriter.cpp (the WordprocessingML writer with
// the properties it derives).
//
// Ownership: reference-counted (QVDocxObject). The paragraph owns its arrays and strings and
// holds one reference to each run; the records are values.
#include <string>

#include "docx/writers/model/QVDocxObject.h"
#include "docx/writers/properties/QVDocxPropertyRecords.h"

class QVArray;
class QVDocxRunPict;
class QVDocxRunText;
class QVDocxRunTextLine;
class QVString;

class QVDocxParagraph : public QVDocxObject {
public:
    // Default paragraph and run properties, the hidden section record, zero frames and room,
    // empty arrays and text.
    QVDocxParagraph();
    ~QVDocxParagraph() override;
    // A paragraph of the lines (a copy of the array; empty for null) given the room before,
    // height and after, laid out in columnFrame with alignment jc: the section record is taken
    // with its write flag cleared; then the write lines, the spacing and the content frame.
    QVDocxParagraph(QVArray* lines, float before, float height, float after, QVRect columnFrame,
                    QVDocx_PPr_JC jc, const QVDocx_SectPr& sectPr);

    // A paragraph with copies of the three records, the same line and write-line arrays, the
    // same texts (retained), the room, the frames and the column-break flag. Owned by the
    // caller.
    QVDocxParagraph* copy() override;
    QVDocxParagraph* retain() override;
    const char* idClassName() override;
    // "QVDocxParagraph".
    const char* className() override;

    // A w:p: the derived w:pPr, a column break when isColumnBreak, every run of every write
    // line (QVDocxParagraphWriter.cpp). Changes the paragraph as the derivation says.
    void writeWithXMLWriter(QVXMLFileWriter* writer) override;
    // Plain text; the flag is true inside a table row.
    void writeWithWriter_TXT(QVTextFileWriter* writer, bool flag) override;

    // True when the line spacing is at most 1, no section property is carried, the lines hold
    // no text run and no write line holds a drawing run: such a paragraph is left out.
    bool isCanIgnore();
    // True without lines, or when the first line's text is missing, empty or only blanks.
    bool isParagraphBlankText();
    // New array (caller releases) of every text run of the lines, in order.
    QVArray* collectAllRunTextArray();
    // The first text run of the first write line (the name notwithstanding), or null. Borrowed.
    QVDocxRunText* lastRunText();
    // Adds the runs (retained, not merged or reordered) to the first text line, or makes a
    // line of them when there is none. Null or empty does nothing.
    void addRunTextArray(QVArray* runs);
    // The runs of all text lines in order, in one write line (text-box paragraphs).
    void convertToWriteRunArrayFloatRunPict();
    // Leader characters ("__", "..", "._", "==") drawn over typed text become blanks, and the
    // text they cover is underlined instead.
    void fixOutsideSpacingError();

    // New array (caller releases) of the tab runs of all write lines, in order.
    QVArray* getRunTabArray();
    bool isHaveRunTab();
    // True when some tab run is wider than the limit: width, or twice the content height
    // when width is below that height.
    bool isHaveRunTabForMinWidth(float width);
    // One tab stop per tab run, in order: "right" when the paragraph is right-aligned, else
    // "left", at the tab's position minus the column's x. The array is allocated with malloc
    // and freed by the caller with free(); count 0 and null when there is no tab run.
    QVDocx_Tabs createTabsPropertyInParagraph();
    // Removes every tab run from every write line.
    void removeRunTabs();

    // Builds the write lines and paragraphText from the lines: every gap between two runs
    // becomes character spacing, a blank or (one-line paragraphs) a tab run, as QVWordGap
    // reads it; overprinted runs of one property merge. A word a line's end broke with a
    // hyphen is joined again first (the hyphen dropped before a lower-case letter, the blank
    // between the lines dropped). Changes the runs' texts and outside spacing and may merge
    // runs or split blanks off them in the lines.
    void convertToWriteRunArray(QVArray* lines);
    // Exact spacing before, line and after from the room (yBefore, yHeight, yAfter); returns
    // the change of the line spacing (also kept in resolvedHeight), 0 without write lines.
    float resolvePProperty();
    // contentFrame from the runs wider than 0, each run's paragraph-property reference, and the
    // first word of the first line with its width.
    void updateContentFrame();
    // New array (caller owns it) of blank paragraphs that fill height with lines of about
    // lineHeight (or the run size), each with exact spacing; the first at originY.
    static QVArray* BlankParagraphs(float height, float lineHeight, float leftIndent,
                                    float rightIndent, QVDocx_PPr_JC jc, const QVDocx_RPr& rPr,
                                    const QVDocx_SectPr& sectPr, float originY, QVRect frame);
    // Anchors a floating drawing here: placed at the front of the first write line (later
    // insertions come first), with its offset from the content frame. Retains it.
    void insertFloatRunPict(QVDocxRunPict* pict);
    // 0 without lines; one line: yHeight when above 0, else its height; otherwise the mean
    // step between the bottoms of neighbouring lines.
    float averageSpacingLineWithRunTextLines();
    // The first QVDocxParagraph of a mixed array, or null. Borrowed.
    static QVDocxParagraph* FirstParagraph(QVArray* objects);
    // The first text line or null. Borrowed.
    QVDocxRunTextLine* firstRunTextLine();
    // Sum of the text widths of the text runs of the first line / of line i (0 without).
    float allTextWidth_FirstLine();
    float allTextWidthAtLine(int64_t i);
    // Some text run of each paragraph has a size within 1 of the other's.
    bool isHaveSameFontSizeParagraph(QVDocxParagraph* other);
    void setYBefore(float before, float height, float after);
    void setSpaceLineBefore(float value);
    void setSpaceLine(float value);
    void setSpaceLineAfter(float value);
    // Line spacing v for a blank paragraph; a mark larger than v shrinks to v.
    void setBlankParagraphSpaceLine(float value);
    // The content frame grown by the room above and below.
    QVRect getParagraphFrame();
    // outsideSpacing of every text run of the lines becomes 0.
    void resetRunTextTextSpacing();

    // Whether a run is a tab run / a drawing run (picture, path, text box, text path, table).
    static bool IsRunTab(QVObject* object);
    static bool IsRunPict(QVObject* object);

    // Owned: QVArray of QVArray of runs.
    QVArray* writeRunGroupArray = nullptr;
    QVDocx_PPr pProperty;
    QVDocx_RPr rProperty;
    QVDocx_SectPr sectProperty;
    // Owned: QVDocxRunTextLine elements, index for index with writeRunGroupArray.
    QVArray* runTextLineArray = nullptr;
    float resolvedHeight = 0.0f;
    bool isColumnBreak = false;
    QVRect columnFrameA = {{0, 0}, {0, 0}};
    QVRect contentFrame = {{0, 0}, {0, 0}};
    // Owned, never null.
    QVString* paragraphText = nullptr;
    float yBefore = 0.0f;
    float yHeight = 0.0f;
    float yAfter = 0.0f;
    // Owned, may be null.
    QVString* firstWord = nullptr;
    // The width of firstWord as the content frame's update found it (0 without a word):
    // measured in the font of its line's first run when first asked, since few paragraphs
    // are asked. Calls the installed-font service.
    float firstWordWidth();

private:
    // What measuring firstWord takes, as updateContentFrame found it.
    std::string firstWordFont_;
    float firstWordFontSize_ = 0.0f;
    float firstWordPerChar_ = 0.0f;
    bool firstWordHasRun_ = false;
    bool firstWordMeasured_ = true;
    float firstWordWidth_ = 0.0f;
};
