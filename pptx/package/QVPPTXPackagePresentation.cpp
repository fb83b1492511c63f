// The presentation part of a presentation package: master, slide list, slide size and the
// default text style.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "converter/base/package/QVPDFPackageWriter.h"
#include "foundation/writers/QVPDFOpenXMLNameSpace.h"
#include "foundation/writers/QVXMLFileWriter.h"
#include "pptx/package/QVPPTXPackageParts.h"
#include "pptx/package/QVPPTXPartPaths.h"
#include "pptx/text/QVPPTXUtilities.h"

namespace {

// The first slide id; ECMA-376 ST_SlideId starts at 256.
constexpr int kFirstSlideId = 256;
// The presentation relationships before the slides' (master, properties, theme, styles).
constexpr int kRelationshipsBeforeSlides = 5;

// Adds one balanced element to the p:presentation element the caller holds open: a:defPPr first,
// then the nine level elements in rising order, the sequence the schema fixes. Attributes go out
// straight after their start element, before any child, because a start tag cannot take more once
// its content has begun.
void writeDefaultTextStyle(QVXMLFileWriter* w)
{
    w->writeStartElement("p:defaultTextStyle");
    w->writeStartElement("a:defPPr");
    w->writeStartElement("a:defRPr");
    w->writeAttribute("lang", "en-US");
    w->writeEndElement();
    w->writeEndElement();
    for (int level = 1; level <= 9; ++level) {
        const std::string name = "a:lvl" + std::to_string(level) + "pPr";
        w->writeStartElement(name.c_str());
        // Each level is indented half an inch (457200 EMU) further than the one above: level 1
        // gets 0, level 3 gets 914400 and level 9 gets 3657600.
        w->writeAttributeFormat("marL", "%d", (level - 1) * 457200);
        w->writeAttribute("algn", "l");
        w->writeAttribute("defTabSz", "914400");
        w->writeAttribute("rtl", "0");
        w->writeAttribute("eaLnBrk", "1");
        w->writeAttribute("latinLnBrk", "0");
        w->writeAttribute("hangingPunct", "1");
        w->writeStartElement("a:defRPr");
        // Sizes are in hundredths of a point, so 1800 is 18 points, and kern 1200 turns kerning on
        // from 12 points upward.
        w->writeAttribute("sz", "1800");
        w->writeAttribute("kern", "1200");
        w->writeStartElement("a:solidFill");
        w->writeStartElement("a:schemeClr");
        w->writeAttribute("val", "tx1");
        w->writeEndElement();
        w->writeEndElement();
        // The +mn- names refer to the theme's minor fonts for Latin, East Asian and complex
        // scripts, so default text follows the theme part instead of naming a font here.
        for (const auto& [element, face] :
             {std::pair{"a:latin", "+mn-lt"}, std::pair{"a:ea", "+mn-ea"},
              std::pair{"a:cs", "+mn-cs"}}) {
            w->writeStartElement(element);
            w->writeAttribute("typeface", face);
            w->writeEndElement();
        }
        w->writeEndElement();
        w->writeEndElement();
    }
    w->writeEndElement();
}

} // namespace

// Converts one page side from points to EMU. At 12700 EMU to the point, 720 points give 9144000. A
// side that yields no whole EMU takes the fallback; any other is held between the two side limits.
long QVPPTXPackageParts::SlideSideEmu(float points, long fallback)
{
    // Single-precision product truncated, as the slide's shapes are placed.
    const float emu = points * static_cast<float>(QVPPTXUtilities::kEmuPerPoint);
    // Written as a negated test so that NaN takes the fallback too, along with zero and negative
    // sides; "emu < 1" would let NaN through to the integer conversion. Infinity passes here and
    // is cut to the maximum below.
    if (!(emu >= 1.0f)) {
        return fallback;
    }
    // Bounded before the conversion: a page under an inch or over 56 inches would make a
    // presentation that readers refuse.
    const double bounded = std::clamp(static_cast<double>(emu), static_cast<double>(kMinSlideSide),
                                      static_cast<double>(kMaxSlideSide));
    return static_cast<long>(bounded);
}

// The children follow the schema's sequence: master list, slide list, slide size, notes size,
// default text style. Only the number of slides matters here, not the page numbers in the vector.
bool QVPPTXPackageParts::WritePresentation(QVPDFPackageWriter& package,
                                           const std::vector<int>& slides, QVSize largestPage)
{
    QVXMLFileWriter* w = package.openPart(QVPPTXPartPaths::kPresentation);
    w->writeStartElement("p:presentation");
    w->writeAttribute("xmlns:a", QVPDFOpenXMLNameSpace::nameSpace_a());
    w->writeAttribute("xmlns:r", QVPDFOpenXMLNameSpace::nameSpace_r());
    w->writeAttribute("xmlns:p", QVPDFOpenXMLNameSpace::nameSpace_p());
    w->writeAttribute("saveSubsetFonts", "1");
    w->writeStartElement("p:sldMasterIdLst");
    w->writeStartElement("p:sldMasterId");
    w->writeAttribute("id", "2147483648");
    // rId1 stands for the slide master, which therefore has to stay first in the list of
    // WritePresentationRelationships.
    w->writeAttribute("r:id", "rId1");
    w->writeEndElement();
    w->writeEndElement();
    // With no slides the list element is left out altogether rather than written empty.
    if (!slides.empty()) {
        w->writeStartElement("p:sldIdLst");
        for (size_t i = 0; i < slides.size(); ++i) {
            w->writeStartElement("p:sldId");
            // Ids count positions, not page numbers: slides {4, 9} get ids 256 and 257 with rId6
            // and rId7. WritePresentationRelationships must be given the same vector in the same
            // order, or the ids would point at other slides.
            w->writeAttributeFormat("id", "%d", kFirstSlideId + static_cast<int>(i));
            w->writeAttributeFormat("r:id", "rId%d",
                                    kRelationshipsBeforeSlides + 1 + static_cast<int>(i));
            w->writeEndElement();
        }
        w->writeEndElement();
    }
    w->writeStartElement("p:sldSz");
    // Each side falls back on its own, so a page with a usable width and a zero height keeps its
    // width and takes the default height.
    w->writeAttributeFormat("cx", "%ld", SlideSideEmu(largestPage.width, kDefaultSlideWidth));
    w->writeAttributeFormat("cy", "%ld", SlideSideEmu(largestPage.height, kDefaultSlideHeight));
    w->writeAttribute("type", "screen4x3");
    w->writeEndElement();
    w->writeStartElement("p:notesSz");
    w->writeAttribute("cx", "6858000");
    w->writeAttribute("cy", "9144000");
    w->writeEndElement();
    writeDefaultTextStyle(w);
    w->writeEndElement();
    // The part is finished through a static call that knows only the writer, so the failure has to
    // be recorded on the package separately.
    if (!QVPDFPackageWriter::finishPart(w)) {
        package.failWrite("The presentation part could not be written");
        return false;
    }
    return true;
}
