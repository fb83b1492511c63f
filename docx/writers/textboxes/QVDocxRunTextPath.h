#pragma once
// A text path: text drawn at an angle other than a quarter turn, or mirrored, written as a VML
// shape that draws its string stretched to the shape's rectangle (whatever the WordprocessingML
// revision), and in plain text between brackets. Writing substitutes an installed replacement
// font when the run's font is not installed, and keeps the substitution in the run.
//
// Ownership: reference-counted (QVDocxRunPict). The path owns its text and holds one reference
// to its info.
#include "docx/tables/drawings/QVDocxRunPict.h"

class QVDocxTextPathInfo;
class QVString;

class QVDocxRunTextPath : public QVDocxRunPict {
public:
    // No info, an empty text.
    QVDocxRunTextPath();
    ~QVDocxRunTextPath() override;

    // A new path with the same run property and page rotation, a copy of the text and of the
    // info. Owned by the caller.
    QVDocxRunTextPath* copy() override;
    QVDocxRunTextPath* retain() override;
    const char* idClassName() override;
    // "QVDocxRunTextPath".
    const char* className() override;

    void writeWithXMLWriter(QVXMLFileWriter* writer) override;
    // "[", the text, "]"; the flag is not used.
    void writeWithWriter_TXT(QVTextFileWriter* writer, bool flag) override;
    QVRect displayRect() override;
    using QVDocxRunPict::displayRect;
    // Borrowed.
    QVDocxRunPictInfo* getPictInfo() override;

    // Retains info and releases the one held.
    void setPictInfo(QVDocxTextPathInfo* info);
    // Takes a copy of text (empty for null).
    void setText(QVString* text);
    void _writeTextPath(QVXMLFileWriter* writer);

    // Whether a font of that name is installed; the installed-font lookup by default. Tests
    // replace it to fix the answer.
    using FontLookup = bool (*)(QVString* name);
    static void SetFontLookup(FontLookup lookup);

    // One reference; may be null.
    QVDocxTextPathInfo* pictInfo = nullptr;
    // Owned, never null.
    QVString* text = nullptr;
};
