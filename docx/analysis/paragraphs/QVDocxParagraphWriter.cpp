// The WordprocessingML writer of a paragraph: it derives the properties actually written from
// those the page analysis computed (alignment, indents, spacing, tab stops, the paragraph
// mark's run properties), then writes w:pPr, an optional column break and every run.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "docx/analysis/paragraphs/QVDocxParagraph.h"
#include "docx/analysis/paragraphs/QVDocxRunTextLine.h"
#include "docx/analysis/runs/QVDocxRunText.h"
#include "docx/writers/utilities/QVDocxUtilities.h"
#include "foundation/containers/QVArray.h"
#include "foundation/text/QVString.h"
#include "foundation/writers/QVPDFOpenXMLNameSpace.h"
#include "foundation/writers/QVXMLFileWriter.h"

namespace {

// Upper bound of the room added to or taken from one line: a few points at most, so that a
// measuring error never stretches a line visibly.
constexpr float kMaxLineAdjust = 4.0f;
// Runs among which a line's adjustment is shared at the least: short lines spread it thinly.
constexpr int64_t kMinShareRuns = 5;
// The narrowing budget: one point of indent per five points of font size, 1 to 6 points.
constexpr float kNarrowingPerSize = 5.0f;
constexpr int kMinNarrowing = 1;
constexpr int kMaxNarrowing = 6;
// Smallest line spacing a paragraph is written with, points.
constexpr float kMinLineSpacing = 5.0f;

QVArray* lineAt(QVArray* lines, int64_t i)
{
    return dynamic_cast<QVArray*>(lines->objectAtIndex(static_cast<long>(i)));
}

// Round half away from zero.
float roundHalfAway(float v)
{
    return v < 0 ? -std::floor(-v + 0.5f) : std::floor(v + 0.5f);
}

// The room a line is short of (negative) or over (positive) for the paragraph's alignment.
// Right-aligned lines are measured as not short: their ragged side is the left one.
float lineShortfall(QVDocx_PPr_JC align, QVRect line, QVRect content)
{
    switch (align) {
    case QVDocx_PPr_JC_Center:
        return QVRectGetWidth(line) - QVRectGetWidth(content);
    case QVDocx_PPr_JC_Left:
    case QVDocx_PPr_JC_Both:
    case QVDocx_PPr_JC_Distribute:
        return QVRectGetMaxX(line) - QVRectGetMaxX(content);
    default:
        return 0.0f;
    }
}

} // namespace

void QVDocxParagraph::writeWithXMLWriter(QVXMLFileWriter* writer)
{
    if (writer == nullptr) {
        return;
    }
    const char* w = gl_namespace_xmlns_w;
    fixOutsideSpacingError();
    writer->writeStartElementWithNamespace(w, "p");

    QVDocx_PPr p = pProperty;
    QVDocx_RPr r = rProperty;
    const int64_t n = writeRunGroupArray->count();

    if (n == 0) {
        if (rProperty.fontSize > p.lineSpacing) {
            r.fontSize = std::floor(p.lineSpacing);
            r.reservedSize = r.fontSize;
        }
    } else if (n == 1) {
        if (isHaveRunTab()) {
            p.justification = QVDocx_PPr_JC_Left;
            pProperty.justification = QVDocx_PPr_JC_Left;
        }
    } else {
        // A paragraph of several lines is written without tab runs and tab stops.
        removeRunTabs();
        const int64_t common = std::min(runTextLineArray->count(), n);
        for (int64_t i = 0; i < common; ++i) {
            auto* line = dynamic_cast<QVDocxRunTextLine*>(
                runTextLineArray->objectAtIndex(static_cast<long>(i)));
            QVArray* runs = lineAt(writeRunGroupArray, i);
            if (line == nullptr || runs == nullptr || runs->count() == 0) {
                continue;
            }
            const float d = lineShortfall(p.justification, line->lineFrame, contentFrame);
            const float s = line->maxRunHeight();
            float room;
            if (d < -s) {
                room = std::min(0.25f * s, kMaxLineAdjust);
            } else if (d < -0.25f * s) {
                room = d;
            } else {
                room = -std::min(0.5f * d, kMaxLineAdjust);
            }
            const int64_t k = runs->count() >= 6 ? runs->count() : kMinShareRuns;
            const float share = room / static_cast<float>(k);
            if (share == 0.0f) {
                continue;
            }
            for (int64_t j = 0; j < runs->count(); ++j) {
                auto* run = dynamic_cast<QVDocxRunText*>(runs->objectAtIndex(static_cast<long>(j)));
                if (run != nullptr) {
                    run->outsideSpacing += share;
                }
            }
        }
    }

    // Alignment and indents.
    const QVRect column = columnFrameA;
    switch (p.justification) {
    case QVDocx_PPr_JC_Both:
    case QVDocx_PPr_JC_Distribute:
        if (n <= 1) {
            p.justification = QVDocx_PPr_JC_Left;
        }
        break;
    case QVDocx_PPr_JC_Right:
        if (n == 1) {
            p.leftIndent = 0;
            p.rightIndent = std::floor(QVRectGetMaxX(column) - QVRectGetMaxX(contentFrame)) - 1;
        } else if (n == 0) {
            p.leftIndent = 0;
            p.rightIndent = 0;
        }
        break;
    case QVDocx_PPr_JC_Center:
        if (n == 1) {
            const float c = contentFrame.origin.x + 0.5f * contentFrame.size.width;
            p.leftIndent = std::floor(c - (QVRectGetMaxX(column) - c) - QVRectGetMinX(column));
            p.rightIndent = 0;
        } else if (n == 0) {
            p.leftIndent = 0;
            p.rightIndent = 0;
        }
        break;
    default:
        break;
    }

    // Narrowing: indents give up a point each round, within a budget grown with the font, so
    // that text measured a little wider than the PDF drew it still fits on one line.
    int budget = static_cast<int>(roundHalfAway(r.fontSize / kNarrowingPerSize));
    budget = std::clamp(budget, kMinNarrowing, kMaxNarrowing);
    while (p.leftIndent > 1 || p.rightIndent > 1) {
        if (p.leftIndent > 1) {
            p.leftIndent -= 1;
            --budget;
        }
        if (p.rightIndent > 1) {
            p.rightIndent -= 1;
            --budget;
        }
        if (budget <= 0) {
            break;
        }
    }

    if (p.spaceBefore > 0 && p.spaceBefore < 0.5f) {
        p.spaceBefore = 0;
    }
    if (paragraphText->byteLength() > 0) {
        if (p.lineSpacing < kMinLineSpacing) {
            p.lineSpacing = kMinLineSpacing;
        }
    } else if (r.fontSize > p.lineSpacing && p.lineSpacing < kMinLineSpacing) {
        r.fontSize = kMinLineSpacing;
        r.reservedSize = kMinLineSpacing;
    }

    // A right-to-left paragraph (w:bidi) measures its indents from the right margin: the
    // start indent is written as w:left and the end indent as w:right, and its alignment is
    // named from its start, so right and left alignment change names.
    const bool rightToLeft = QVDocxRunTextLine::IsRightToLeftWriteRunGroupArray(writeRunGroupArray);
    if (rightToLeft) {
        p.rightToLeft = true;
        r.rightToLeft = true;
        std::swap(p.leftIndent, p.rightIndent);
        if (p.justification == QVDocx_PPr_JC_Right) {
            p.justification = QVDocx_PPr_JC_Left;
        } else if (p.justification == QVDocx_PPr_JC_Left) {
            p.justification = QVDocx_PPr_JC_Right;
        }
    }

    QVDocx_Tabs tabs = createTabsPropertyInParagraph();
    bool noAutoSpaceDN = false;
    bool noAutoSpaceDE = false;
    if (runTextLineArray->count() > 0) {
        auto* last = dynamic_cast<QVDocxRunTextLine*>(runTextLineArray->lastObject());
        if (last != nullptr) {
            const float g = QVRectGetMaxX(column) - QVRectGetMaxX(last->lineFrame);
            noAutoSpaceDN = p.lineSpacing / 5.0f > g;
            noAutoSpaceDE = p.lineSpacing * 0.5f > g;
        }
    }
    // The paragraph mark never carries character spacing.
    r.characterSpacing = 0;
    QVDocxUtilities::WritePProperty(p, r, sectProperty, tabs, noAutoSpaceDN, noAutoSpaceDE,
                                    static_cast<int>(n), writer);
    std::free(tabs.tabs);

    if (isColumnBreak) {
        writer->writeStartElementWithNamespace(w, "r");
        writer->writeStartElementWithNamespace(w, "rPr");
        writer->writeEndElement();
        writer->writeStartElementWithNamespace(w, "br");
        writer->writeAttributeWithNamespace(w, "type", "column");
        writer->writeEndElement();
        writer->writeEndElement();
    }

    for (int64_t i = 0; i < writeRunGroupArray->count(); ++i) {
        QVArray* runs = lineAt(writeRunGroupArray, i);
        // Lines drawn right to left are written in reading order.
        QVArray* logical = QVDocxRunTextLine::NewLogicalOrderWriteRunArray(runs, rightToLeft);
        if (logical != nullptr) {
            runs = logical;
        }
        for (int64_t j = 0; runs != nullptr && j < runs->count(); ++j) {
            auto* object = dynamic_cast<QVDocxObject*>(runs->objectAtIndex(static_cast<long>(j)));
            if (object != nullptr) {
                object->sectionProperty = sectionProperty;
                object->writeWithXMLWriter(writer);
            }
        }
        QVReleaseAndClear(logical);
    }
    writer->writeEndElement();
}
