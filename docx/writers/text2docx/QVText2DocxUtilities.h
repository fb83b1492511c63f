#pragma once
// The property functions of the text-to-DOCX tool. Defaults, value mappers and the section,
// border and table writers are those of QVDocxUtilities; three writers have the tool's own
// form:
//   WritePProperty   always carries w:wordWrap "0" (after w:numPr and w:tabs, before
//                    w:spacing) and never w:autoSpaceDE / w:autoSpaceDN;
//   WriteRProperty   the font name is the run's own (or "Arial" when empty), losing only the
//                    exact words " Bold" (bold runs), " Italic" and " Oblique" (italic runs);
//                    character spacing is points x 20 without clamping;
//   Write1BlankParagraphWithProperty keeps the paragraph's space after.
// Children come in the schema order of the shared writers. Nothing here keeps state.
#include <cstddef>

#include "docx/writers/utilities/QVDocxUtilities.h"

class QVText2DocxUtilities : public QVDocxUtilities {
public:
    QVText2DocxUtilities() = delete;

    // The integer is not used.
    static void WritePProperty(const QVDocx_PPr& pPr, const QVDocx_RPr& rPr,
                               const QVDocx_SectPr& sectPr, const QVDocx_Tabs& tabs, int unused,
                               QVXMLFileWriter* writer);
    static void WriteRProperty(const QVDocx_RPr& rPr, QVXMLFileWriter* writer);
    // One w:p holding only its w:pPr, written with the paragraph property unchanged.
    static void Write1BlankParagraphWithProperty(QVDocx_PPr pPr, QVDocx_RPr rPr,
                                                 QVDocx_SectPr sectPr, QVXMLFileWriter* writer);

    // The font name a run writes (see above) into `out` (size bytes, NUL-terminated).
    static void WrittenFontName(const QVDocx_RPr& rPr, char* out, size_t size);
    // w:spacing's value for a character spacing in points: x 20, down when negative, half away
    // from zero otherwise.
    static double CharacterSpacingValue(float spacing);

    // No resources of the main writer are used by the tool.
    static const char* PathInLibBundleForResource(const char*) { return nullptr; }
    static bool CreatWordInfoFromCSV(const char*) { return false; }
};
