#pragma once
// One run of slide text: UTF-8 text of one run property, with the glyph box of the text
// element that started it and its display width, grown as the page parser appends text.
//
// Ownership: reference-counted; the run owns its text.
#include "foundation/core/QVObject.h"
#include "foundation/graphics/QVTransform.h"
#include "pptx/text/QVPPTXUtilities.h"

class QVString;
class QVXMLFileWriter;

class QVPPTXRunText : public QVObject {
public:
    // Empty text, the default run property, zero geometry.
    QVPPTXRunText();
    ~QVPPTXRunText() override;

    QVPPTXRunText* retain() override;
    const char* idClassName() override;
    // "QVPPTXRunText".
    const char* className() override;
    // The run's fields in one line, for debugging; valid until the next call.
    const char* descriptionN(int level) override;

    // Replaces the text with a copy of text (null: none).
    void setText(const char* text);
    // Appends text (null: nothing).
    void appendText(const char* text);
    // The text, or "" when there is none; borrowed.
    const char* textChars() const;

    // a:r with its a:rPr (size, switches, colour, latin and cs fonts) and a:t.
    void writeRunWithXMLWriter(QVXMLFileWriter* writer);

    // Of the text element that started the run, in display space.
    QVPDFCTMInfo ctmInfo = {};
    // Creation order within the slide.
    int pdfScanIndex = 0;
    // Points.
    float textWidth = 0.0f;
    float spaceWidth = 0.0f;
    QVPPTX_RunPr rProperty;

private:
    // Owned; null while the run holds no text.
    QVString* text_ = nullptr;
    char* description_ = nullptr;
};
