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

#include "docx/writers/model/QVDocxRun.h"

class QVString;

class QVDocxRunText : public QVDocxRun {
public:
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
};
