#pragma once
// One paragraph of a slide text body: its paragraph property and its runs in order.
//
// Ownership: reference-counted; the paragraph retains its runs. lastRunText and firstRunText
// answer borrowed runs.
#include <vector>

#include "foundation/core/QVObject.h"
#include "foundation/graphics/QVGeometry.h"
#include "pptx/text/QVPPTXUtilities.h"

class QVPPTXRunText;
class QVXMLFileWriter;

class QVPPTXParagraph : public QVObject {
public:
    // The default paragraph property and no runs.
    QVPPTXParagraph();
    ~QVPPTXParagraph() override;

    QVPPTXParagraph* retain() override;
    const char* idClassName() override;
    // "QVPPTXParagraph".
    const char* className() override;

    // Appends run (retained); null is ignored.
    void addRun(QVPPTXRunText* run);
    const std::vector<QVPPTXRunText*>& runs() const { return runs_; }
    // Borrowed; null without runs.
    QVPPTXRunText* lastRunText() const;
    QVPPTXRunText* firstRunText() const;
    // The sum of the runs' text widths.
    float textWidth() const;
    // The union of the runs' glyph-box frames; the zero rectangle without runs.
    QVRect textFrame() const;

    // a:p with a:pPr (margin, line spacing, space before, tab) and every run; nothing at all
    // for a paragraph without runs. Spacings are kept within ECMA-376's 0..1584 points.
    void writeParagraphWithXMLWriter(QVXMLFileWriter* writer);

    QVPPTX_PPr pProperty;

private:
    std::vector<QVPPTXRunText*> runs_;
};
