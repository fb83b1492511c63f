#pragma once
// The defaults of the word-processing property records and their exact WordprocessingML:
// w:rPr, w:pPr, blank paragraphs, w:sectPr, borders and margins, w:tblPr, w:tblGrid, w:trPr and
// w:tcPr. Records are taken by value, the writer last. Every element is in the
// WordprocessingML main namespace under the prefix "w", which the caller has registered on
// the writer; attributes come in a fixed order and children in the order of the schema's
// sequences (ECMA-376 Part 1), which strict readers enforce. Lengths are points in the records and
// twentieths of a point in the output ("%0.0f" of points x 20, in the "C" locale), border
// sizes eighths of a point, font sizes half points, colours "%02X%02X%02X".
//
// A code that has no WordprocessingML word never reaches a part: such a justification is
// written "left", an underline "single", and a section type or vertical alignment is left out.
// Numbers that are not finite are written as 0; huge ones are held to a bound that keeps the
// attribute a valid integer.
//
// Members are spread over sources by concern: QVDocxUtilitiesDefaults.cpp,
// QVDocxUtilitiesNames.cpp (value tables and conversions), QVDocxUtilitiesRuns.cpp (runs and
// paragraphs), QVDocxUtilitiesSections.cpp (sections and borders), QVDocxUtilitiesTables.cpp.
//
// Nothing here keeps state; any thread may call these with its own writer.
#include <cstddef>

#include "docx/writers/properties/QVDocxTableRecords.h"
#include "foundation/containers/QVRange.h"

class QVColor;
class QVString;
class QVXMLFileWriter;

class QVDocxUtilities {
public:
    QVDocxUtilities() = delete;

    // Defaults.
    static QVDocx_RPr defaultRProperty();
    static QVDocx_PPr defaultPProperty();
    static QVDocx_Tabs defaultTabsProperty();
    static QVDocx_Cols defaultColsProperty();
    static QVDocx_PgMar defaultPageMarginProperty();
    // Blank or hidden sections: not present, continuous, 578 x 640 points, top margin 63.
    static QVDocx_SectPr defaultSectPropertyHidden();
    static QVDocx_Borders defaultPageBordersNone();
    static QVDocx_Border defaultBorder_SingleLine();
    static QVDocx_Border defaultBorder_None();
    static QVDocx_Margin defaultMargin();
    static QVDocx_Margins defaultMargins();
    static QVDocx_Shading defaultShading();
    static QVDocx_Borders defaultTableBorders();
    static QVDocx_Borders defaultCellBorders();
    static QVDocx_TblpPr defaultTblpProperty();
    static QVDocx_TblPr defaultTblProperty();
    static QVDocx_TblGrid defaultTblGridProperty();
    static QVDocx_TrPr defaultTrProperty();
    static QVDocx_TcPr defaultTcProperty();

    // Conversions and value tables.
    // Each component x 255, truncated, held to 0..255 (NaN gives 0); null gives 0,0,0,255.
    static QVDocx_Color QVDocxColorFromQVColor(QVColor* color);
    // The highlight word of a colour within 4 of one of the 16 highlight colours, or null.
    static const char* NameFromColorValue(QVDocx_Color color);
    // The local (Chinese) name paired with an English font name, or null.
    static const char* _LocalFontName(const char* englishName);
    // "on" when not 0, else "off".
    static const char* _BOOLValue(int value);
    // 1..5 "continuous" ... "oddPage"; null for any other type (no w:type is written).
    static const char* _sectTypeValue(QVDocx_PPr_SectType type);
    // 1 "single", 2 "double", 4 "dotted", 6 "dash"; "single" for every other code above 0;
    // null for 0 or less.
    static const char* _underlineValue(QVDocx_RPr_UnderlineStyle underline);
    // 0 "baseline", 1 "superscript", 2 "subscript"; null otherwise.
    static const char* _scriptValue(QVDocx_RPr_Script script);
    // "bullet" for any value.
    static const char* _numFmtValue(int value);

    // The font name a run writes: fontName, or "Arial" with the style of an unnamed font, with
    // the style words removed. Written into `out` (size bytes, NUL-terminated, cut at a
    // character boundary).
    static void WrittenFontName(const QVDocx_RPr& rPr, char* out, size_t size);
    // The VML text-path style of a run: "font-family:NAME;[font-weight:bold;]
    // [font-style:italic;]font-size:Npt;v-text-kern:t;mso-text-shadow:auto". The name has ';',
    // quotes, backslashes and control characters taken out. At most 1,023 bytes. A new string
    // owned by the caller (release it).
    static QVString* TextPathStyleForRProperty(QVDocx_RPr rPr);

    // Writers.
    static void WriteRProperty(const QVDocx_RPr& rPr, QVXMLFileWriter* writer);
    // w:rPr with the given font name in all four w:rFonts slots and, when spaced, w:spacing
    // with spacingValue; every other child as WriteRProperty writes it.
    static void _WriteRPropertyWith(const QVDocx_RPr& rPr, const char* fontName, bool spaced,
                                    double spacingValue, QVXMLFileWriter* writer);
    // The steps of a w:rPr writer with its own rules: the font name from writtenFontName and,
    // when the run's character spacing is set (not 0, not NaN), w:spacing from spacingValue.
    static void _WriteRPropertyBy(const QVDocx_RPr& rPr,
                                  void (*writtenFontName)(const QVDocx_RPr& rPr, char* out,
                                                          size_t size),
                                  double (*spacingValue)(float spacing), QVXMLFileWriter* writer);
    // The last integer is not used.
    static void WritePProperty(const QVDocx_PPr& pPr, const QVDocx_RPr& rPr,
                               const QVDocx_SectPr& sectPr, const QVDocx_Tabs& tabs,
                               bool noAutoSpaceDN, bool noAutoSpaceDE, int unused,
                               QVXMLFileWriter* writer);
    // How a paragraph-property writer differs: w:wordWrap "0", w:autoSpaceDE "0" and
    // w:autoSpaceDN "0" (in that order, between w:tabs and w:spacing) and the w:rPr writer
    // (the shared WriteRProperty when null).
    struct _PPropertyForm {
        bool noWordWrap = false;
        bool noAutoSpaceDE = false;
        bool noAutoSpaceDN = false;
        void (*writeRProperty)(const QVDocx_RPr& rPr, QVXMLFileWriter* writer) = nullptr;
    };
    // w:pPr in the schema's order, shaped by form.
    static void _WritePPropertyWith(const QVDocx_PPr& pPr, const QVDocx_RPr& rPr,
                                    const QVDocx_SectPr& sectPr, const QVDocx_Tabs& tabs,
                                    const _PPropertyForm& form, QVXMLFileWriter* writer);
    // A w:p holding only its w:pPr (space after 0, no tabs).
    static void Write1BlankParagraphWithProperty(QVDocx_PPr pPr, QVDocx_RPr rPr,
                                                 QVDocx_SectPr sectPr, QVXMLFileWriter* writer);
    static void WriteSectProperty(const QVDocx_SectPr& sectPr, QVXMLFileWriter* writer);
    // An empty element `elementName` ("w:top" ...) with w:val, w:sz, w:space, w:color and
    // w:shadow.
    static void _WriteBorderProperty(QVDocx_Border border, const char* elementName,
                                     QVXMLFileWriter* writer);

    static void WriteTblProperty(QVDocx_TblPr tblPr, QVXMLFileWriter* writer);
    // Nothing for a grid of no columns; at most kQVDocxMaxGridColumns w:gridCol.
    static void WriteTblGridProperty(QVDocx_TblGrid tblGrid, QVXMLFileWriter* writer);
    static void WriteTrProperty(QVDocx_TrPr trPr, QVXMLFileWriter* writer);
    // `columns` and `rows`: the cell's first grid column and row (from 0) and their spans.
    static void WriteTcProperty(QVDocx_TcPr tcPr, _QVRange columns, _QVRange rows,
                                QVDocx_TblPr tblPr, QVXMLFileWriter* writer);
    // True when the cell's outer borders each equal the table border they would repeat, its
    // inside borders are none and its diagonals equal the table's.
    static bool _IsBorderEqualTcProperty(QVDocx_TcPr tcPr, _QVRange columns, _QVRange rows,
                                         QVDocx_TblPr tblPr);
    static void _WriteMarginProperty(QVDocx_Margin margin, const char* elementName,
                                     QVXMLFileWriter* writer);
};
