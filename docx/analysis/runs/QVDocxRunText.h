#pragma once
// One run of text of the word-processing page model: a piece of text shown by one text-show
// operation of the page (or recognised by OCR), later merged with its neighbours. It keeps its
// text, widths and spacings, language and place in text order on top of the run fields
// (scan index, run properties, glyph-box geometry); it writes itself as a WordprocessingML run
// (w:r) and as plain text.
//
// Widths are points. outsideSpacing is the room after the run's characters that the DOCX writer
// spreads over them as character spacing; insideSpacing the room between them already.
// Lengths of texts are counted in characters.
//
// Ownership: reference-counted (QVDocxRun). The run owns Text (never null) and language.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "docx/writers/model/QVDocxRun.h"

class QVArray;
class QVString;

class QVDocxRunText : public QVDocxRun {
public:
    // Whether a font name is installed, asked once per name (and match kind) by the runs of one
    // page: a page draws thousands of runs in a handful of fonts. Lives no longer than the
    // page's analysis, so it never outlives a change of the installed fonts. One thread.
    class InstalledFontAnswers {
    public:
        // SystemFont_IsFontNameExist(name, fullMatch), from the service on first use.
        bool isInstalled(const char* name, size_t length, bool fullMatch);
        // SystemFont_GetFontWidthForString of the font name (length bytes) and the UTF-8 text,
        // measured once per font, size, weight and text: every run measures a blank, and short
        // texts repeat.
        float widthOf(const char* font, size_t fontLength, float size, bool bold, const char* text);

    private:
        std::unordered_map<std::string, bool> answers_[2];
        std::unordered_map<std::string, float> widths_;
        std::string key_;
    };

    // Default run property, an empty text, language "en-US", zero widths.
    QVDocxRunText();
    ~QVDocxRunText() override;

    // A new run with the run property, copies of Text and language, the widths, spacings,
    // whitespace flags, text indices and both OCR flags. Owned by the caller.
    QVDocxRunText* copy() override;
    QVDocxRunText* retain() override;
    const char* idClassName() override;
    // "QVDocxRunText".
    const char* className() override;
    // The run's indices, geometry, widths, text and main properties while logging is on, else
    // idClassName(). Owned by the run, valid until the next call.
    const char* descriptionN(int level) override;

    // A w:r with its w:rPr (outsideSpacing spread over the characters as character spacing)
    // and a w:t; nothing when Text is null. OCR text holding line breaks becomes runs
    // separated by runs holding a w:br.
    void writeWithXMLWriter(QVXMLFileWriter* writer) override;
    // Text unchanged; the flag has no effect.
    void writeWithWriter_TXT(QVTextFileWriter* writer, bool flag) override;
    // The glyph box (ctmInfo.frame).
    QVRect displayRect() const override;

    // Takes a copy of text (empty for null) and recomputes the whitespace flags; given its own
    // string, only the flags are recomputed.
    void setRunText(QVString* text);
    // setRunText with UTF-8 text.
    void setRunTextChars(const char* text);

    // Same text, left edges within 1.5, baselines within 1 and equal run properties: the same
    // text drawn twice.
    bool isDuplicateRunText(QVDocxRunText* other);
    // A non-empty text of white space only, neither underlined nor struck through.
    bool isBankSpaceRunText();
    // When the run covers two scan positions or more: a new one-blank run (owned by the
    // caller) placed right behind it, at the scan position after it. A trailing blank of this
    // run moves into the new run (*moved true; false when there was none). Null, and *moved
    // untouched, for a run of one scan position.
    QVDocxRunText* splitBankSpaceRunTextBehind(bool* moved);
    // The font name names a symbol font (Symbol, Wingdings, Webdings, Dingbats, Marlett).
    bool isSymbolFontName();
    // Appends one blank and widens the run by spaceWidth and the blank's share of
    // insideSpacing; returns spaceWidth.
    float addBlankSpaceTextBehind();
    // frame top + 2 x frame height + 1.
    float doubleBottomLine();
    // Brings the size to the nearest half point and scales the widths with it, measures the
    // text in the installed font (or its installed replacement, which then takes the four font
    // slots) and keeps the difference as spacing. A size of 0 or not finite keeps size and
    // widths. The flag has no effect. Calls the installed-font service; given answers, asks it
    // whether a font is installed only once per name.
    void optimizePropertyAtStart(bool replaceFont, InstalledFontAnswers* answers = nullptr);
    // Before optimizePropertyAtStart: each piece's width as that standardisation would make it
    // for the piece alone (measured in the installed font or replacement, else scaled), so that
    // the merge by show index sums what the pieces as runs would have held. No pieces: nothing.
    void measurePieces(InstalledFontAnswers* answers = nullptr);

    // Sorts the runs in place by scan index and numbers their text order 0, 1, 2 ...
    static void UpdateRunTextArrayPDFScanIndex(QVArray* runs);
    // Union of the frames; the zero rectangle for null or empty.
    static QVRect FrameOfRunTextArray(QVArray* runs);
    // Borrowed: the run reaching lowest by doubleBottomLine (earlier of equals); for fewer than
    // two runs the first (null when empty).
    static QVDocxRunText* FindBottomAfterRunText(QVArray* runs);
    // Borrowed: the run with the smallest yBase (earlier of equals); null for null or empty.
    static QVDocxRunText* FindMinBaseLineRunText(QVArray* runs);
    // New array: the first run and every later run whose yBase is within 1 of it; null for
    // null or empty.
    static QVArray* CollectSameBaseLineRunTexts(QVArray* runs);
    // New array: the first run and every later annotation run of its annotation index; null
    // for null or empty.
    static QVArray* FindSameAnnotionRunText(QVArray* runs);
    // Empties runs into groups of FindSameAnnotionRunText; a new array of new arrays, in the
    // order of their first runs.
    static QVArray* FindGroupSameAnnotionRunText(QVArray* runs);
    // New array of the leading runs that read as one piece of text of a text box, their gaps
    // taken into outside spacing or a blank (a blank run may join the result); null for null
    // or empty.
    static QVArray* CollectTextBoxRunTexts(QVArray* runs);

    // Never null; owned.
    QVString* Text = nullptr;
    float spaceWidth = 0.0f;
    float initialSpaceWidth = 0.0f;
    float textWidth = 0.0f;
    float insideSpacing = 0.0f;
    float outsideSpacing = 0.0f;
    // Owned; "en-US" by default.
    QVString* language = nullptr;
    int32_t beginTextIndex = 0;
    int32_t ShowTextIndex = 0;
    bool startsWithWhitespace = false;
    bool endsWithWhitespace = false;
    int64_t textScanIndex = 0;
    int64_t textScanLength = 1;
    // The pieces of one show-text operation the parser joined into this run, until the merge
    // by show index: where each piece's text ends (bytes of Text) and its width (points; after
    // measurePieces, the width the standardisation gives it alone). Each piece holds a scan
    // position of its own until then, as it would have as a run of its own. Empty otherwise.
    struct Piece {
        size_t textEnd = 0;
        float width = 0.0f;
    };
    std::vector<Piece> pieces;
    // The scan positions the run holds: one, or one per piece.
    int64_t scanPositions() const
    {
        return pieces.empty() ? 1 : static_cast<int64_t>(pieces.size());
    }

private:
    std::string description_;
};
