// The children of every property element the writers emit come in the order of the
// WordprocessingML schema (ECMA-376 Part 1, transitional), which strict readers enforce: records
// with every field set are written, parsed back into element trees, and each parent's children
// are checked against the schema sequence of that parent.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "docx/writers/utilities/QVDocxUtilities.h"
#include "foundation/text/QVCharString.h"
#include "tests/docx/writers/utilities/DocxXmlCapture.h"

namespace {

using docxtest::captureXml;

// The rule for one parent element. A child's index in the list is its position, so the order of
// the strings is the rule itself, and an entry in the repeatable set must be spelled exactly as in
// the list, bars included.
struct Sequence {
    const char* parent;
    // Names in schema order; names sharing a position (a choice) are joined by '|'.
    std::vector<std::string> children;
    // Children that may repeat.
    std::set<std::string> repeatable;
};

// The list is static because the test keeps pointers to its entries. It also names children the
// writers do not emit, so a writer that starts using one of them is checked against the right
// place.
const std::vector<Sequence>& schemaSequences()
{
    static const std::vector<Sequence> sequences = {
        {"w:rPr",
         {"w:ins",
          "w:del",
          "w:moveFrom",
          "w:moveTo",
          "w:rStyle",
          "w:rFonts",
          "w:b",
          "w:bCs",
          "w:i",
          "w:iCs",
          "w:caps",
          "w:smallCaps",
          "w:strike",
          "w:dstrike",
          "w:outline",
          "w:shadow",
          "w:emboss",
          "w:imprint",
          "w:noProof",
          "w:snapToGrid",
          "w:vanish",
          "w:webHidden",
          "w:color",
          "w:spacing",
          "w:w",
          "w:kern",
          "w:position",
          "w:sz",
          "w:szCs",
          "w:highlight",
          "w:u",
          "w:effect",
          "w:bdr",
          "w:shd",
          "w:fitText",
          "w:vertAlign",
          "w:rtl",
          "w:cs",
          "w:em",
          "w:lang",
          "w:eastAsianLayout",
          "w:specVanish",
          "w:oMath",
          "w:rPrChange"},
         {}},
        {"w:pPr",
         {"w:pStyle",
          "w:keepNext",
          "w:keepLines",
          "w:pageBreakBefore",
          "w:framePr",
          "w:widowControl",
          "w:numPr",
          "w:suppressLineNumbers",
          "w:pBdr",
          "w:shd",
          "w:tabs",
          "w:suppressAutoHyphens",
          "w:kinsoku",
          "w:wordWrap",
          "w:overflowPunct",
          "w:topLinePunct",
          "w:autoSpaceDE",
          "w:autoSpaceDN",
          "w:bidi",
          "w:adjustRightInd",
          "w:snapToGrid",
          "w:spacing",
          "w:ind",
          "w:contextualSpacing",
          "w:mirrorIndents",
          "w:suppressOverlap",
          "w:jc",
          "w:textDirection",
          "w:textAlignment",
          "w:textboxTightWrap",
          "w:outlineLvl",
          "w:divId",
          "w:cnfStyle",
          "w:rPr",
          "w:sectPr",
          "w:pPrChange"},
         {}},
        {"w:numPr", {"w:ilvl", "w:numId", "w:numberingChange", "w:ins"}, {}},
        {"w:tabs", {"w:tab"}, {"w:tab"}},
        {"w:sectPr",
         {"w:headerReference|w:footerReference",
          "w:footnotePr",
          "w:endnotePr",
          "w:type",
          "w:pgSz",
          "w:pgMar",
          "w:paperSrc",
          "w:pgBorders",
          "w:lnNumType",
          "w:pgNumType",
          "w:cols",
          "w:formProt",
          "w:vAlign",
          "w:noEndnote",
          "w:titlePg",
          "w:textDirection",
          "w:bidi",
          "w:rtlGutter",
          "w:docGrid",
          "w:printerSettings",
          "w:sectPrChange"},
         {"w:headerReference|w:footerReference"}},
        {"w:pgBorders", {"w:top", "w:left", "w:bottom", "w:right"}, {}},
        {"w:cols", {"w:col"}, {"w:col"}},
        {"w:tblPr",
         {"w:tblStyle", "w:tblpPr", "w:tblOverlap", "w:bidiVisual", "w:tblStyleRowBandSize",
          "w:tblStyleColBandSize", "w:tblW", "w:jc", "w:tblCellSpacing", "w:tblInd", "w:tblBorders",
          "w:shd", "w:tblLayout", "w:tblCellMar", "w:tblLook", "w:tblCaption", "w:tblDescription",
          "w:tblPrChange"},
         {}},
        {"w:tblBorders",
         {"w:top", "w:left|w:start", "w:bottom", "w:right|w:end", "w:insideH", "w:insideV"},
         {}},
        {"w:tblCellMar", {"w:top", "w:left|w:start", "w:bottom", "w:right|w:end"}, {}},
        {"w:tblGrid", {"w:gridCol", "w:tblGridChange"}, {"w:gridCol"}},
        // The row's base properties are a choice in the schema; the writer keeps the listed
        // order so that the output never depends on which fields are set.
        {"w:trPr",
         {"w:cnfStyle", "w:divId", "w:gridBefore", "w:gridAfter", "w:wBefore", "w:wAfter",
          "w:cantSplit", "w:trHeight", "w:tblHeader", "w:tblCellSpacing", "w:jc", "w:hidden",
          "w:ins", "w:del", "w:trPrChange"},
         {}},
        {"w:tcPr",
         {"w:cnfStyle", "w:tcW", "w:gridSpan", "w:hMerge", "w:vMerge", "w:tcBorders", "w:shd",
          "w:noWrap", "w:tcMar", "w:textDirection", "w:tcFitText", "w:vAlign", "w:hideMark",
          "w:headers", "w:cellIns|w:cellDel|w:cellMerge", "w:tcPrChange"},
         {}},
        {"w:tcBorders",
         {"w:top", "w:left|w:start", "w:bottom", "w:right|w:end", "w:insideH", "w:insideV",
          "w:tl2br", "w:tr2bl"},
         {}},
        {"w:tcMar", {"w:top", "w:left|w:start", "w:bottom", "w:right|w:end"}, {}},
    };
    return sequences;
}

// Position of `name` in the sequence, or -1.
int positionOf(const Sequence& sequence, const std::string& name)
{
    // Each entry is cut at its bars and the pieces are compared in turn. For w:start in the entry
    // w:left|w:start, the first piece, at 0 to 6, fails; the second begins at 7, runs to the end
    // at 14 and matches. Both names thus answer the same position.
    for (size_t i = 0; i < sequence.children.size(); ++i) {
        const std::string& entry = sequence.children[i];
        for (size_t at = 0; at <= entry.size();) {
            size_t bar = entry.find('|', at);
            if (bar == std::string::npos) {
                bar = entry.size();
            }
            // The whole piece has to equal the name, so w:b is not found in w:bCs.
            if (entry.compare(at, bar - at, name) == 0 && bar - at == name.size()) {
                return static_cast<int>(i);
            }
            at = bar + 1;
        }
    }
    return -1;
}

// Holds the names of direct children only, repeats included, which is what the order check needs;
// grandchildren are listed under their own parent.
struct Element {
    std::string name;
    std::vector<std::string> children;
};

// Every element of a fragment with the names of its direct children, in document order.
// The writers emit only elements and attributes here (no text, comments or '>' in values).
std::vector<Element> parseElements(const std::string& xml)
{
    std::vector<Element> done;
    // A stack of the elements whose end tag has not come yet; the last one is the parent of
    // whatever starts next. An element moves to the finished list when it closes, so inner
    // elements come out before their parents. The caller judges each element alone and does not
    // mind.
    std::vector<Element> open;
    // Fragments joined one after another need no common root: the stack is simply empty again
    // between them.
    for (size_t at = xml.find('<'); at != std::string::npos; at = xml.find('<', at + 1)) {
        const size_t end = xml.find('>', at);
        if (end == std::string::npos) {
            ADD_FAILURE() << "unterminated tag in " << xml;
            break;
        }
        if (xml[at + 1] == '/') {
            if (open.empty()) {
                ADD_FAILURE() << "unbalanced end tag in " << xml;
                break;
            }
            done.push_back(open.back());
            open.pop_back();
            continue;
        }
        // The name ends at a space before attributes, at the slash of an empty element or at the
        // closing bracket, and one of these is present because the end of the tag was found above.
        const size_t nameEnd = xml.find_first_of(" />", at + 1);
        const std::string name = xml.substr(at + 1, nameEnd - at - 1);
        // The child is recorded before the test for an empty element, so that tags such as <w:b/>,
        // which never enter the stack, still count for their parent.
        if (!open.empty()) {
            open.back().children.push_back(name);
        }
        // A slash directly before the bracket marks an empty element. A slash inside an attribute
        // value cannot be taken for it, since the closing quote would stand between them.
        if (xml[end - 1] == '/') {
            done.push_back(Element{name, {}});
        } else {
            open.push_back(Element{name, {}});
        }
    }
    EXPECT_TRUE(open.empty()) << xml;
    return done;
}

// Starts from the visible default line and changes only its style, so two borders made here with
// different codes differ in nothing else.
QVDocx_Border visibleBorder(int32_t style)
{
    QVDocx_Border border = QVDocxUtilities::defaultBorder_SingleLine();
    border.style = style;
    return border;
}

// One run cannot show both w:highlight and w:shd, because the colour decides between them. The
// callers therefore need both values of the flag to reach every child of w:rPr.
QVDocx_RPr fullRun(bool namedHighlight)
{
    QVDocx_RPr rPr = QVDocxUtilities::defaultRProperty();
    rPr.bold = rPr.italic = true;
    rPr.strike = 1;
    rPr.underline = 1;
    rPr.script = QVDocx_RPr_Script_Superscript;
    rPr.characterSpacing = 0.5f;
    rPr.scale = 90.0f;
    rPr.highlighted = true;
    // Yellow has a highlight word; this orange has none and becomes shading.
    rPr.highlightColor =
        namedHighlight ? QVDocx_Color{255, 255, 0, 255} : QVDocx_Color{250, 128, 0, 255};
    return rPr;
}

// Taking the array by reference to exactly two entries keeps it in step with the two counts set
// below. The entries are copied into the result, so the caller's array need not outlive it.
QVDocx_SectPr fullSection(const QVDocx_Col (&columns)[2])
{
    QVDocx_SectPr sectPr = QVDocxUtilities::defaultSectPropertyHidden();
    sectPr.present = 1;
    sectPr.type = QVDocx_PPr_SectType_NextPage;
    sectPr.pageBorderType = 1;
    sectPr.pageBorders = QVDocxUtilities::defaultTableBorders();
    sectPr.columns.count = 2;
    sectPr.columns.separator = true;
    // The widths are listed column by column and the common width stays 0, in contrast to a
    // section of equal columns, so that the w:col children are reached.
    sectPr.columns.equalWidth = 0.0f;
    sectPr.columns.listedCount = 2;
    sectPr.columns.columns[0] = columns[0];
    sectPr.columns.columns[1] = columns[1];
    qv_utf8_copy(sectPr.docGridType, sizeof sectPr.docGridType, "lines");
    sectPr.linePitch = 12.0f;
    return sectPr;
}

// Fragments that together hold every child the property writers can emit.
std::string everyPropertyElement()
{
    std::string xml;
    // The yellow run and the orange run are written as two separate w:rPr elements; the test later
    // merges the children it saw in both.
    for (bool named : {true, false}) {
        xml += captureXml(
            [&](QVXMLFileWriter* w) { QVDocxUtilities::WriteRProperty(fullRun(named), w); });
    }

    // The default paragraph leaves out optional children, so the fields set here bring in
    // numbering, outline level and indent, while the run, section and tabs passed along add their
    // own elements.
    QVDocx_PPr pPr = QVDocxUtilities::defaultPProperty();
    pPr.outlineLevel = 1;
    pPr.numberingId = 2;
    pPr.numberingLevel = 0;
    pPr.rightIndent = 4.0f;
    // QVDocx_Tabs is handed this array with its count, so the array has to live until the writer
    // is done. It does, since captureXml runs the function before it returns.
    QVDocx_Tab stops[2] = {};
    qv_utf8_copy(stops[0].kind, sizeof stops[0].kind, "left");
    qv_utf8_copy(stops[1].kind, sizeof stops[1].kind, "right");
    stops[1].position = 50.0f;
    QVDocx_Col columns[2] = {{200.0f, 10.0f}, {200.0f, 0.0f}};
    xml += captureXml([&](QVXMLFileWriter* w) {
        QVDocxUtilities::WritePProperty(pPr, fullRun(true), fullSection(columns),
                                        QVDocx_Tabs{2, stops}, true, true, 0, w);
    });

    // This record serves twice: it is written as w:tblPr here, and it is passed again with the
    // cell further down, whose borders are compared with the table's. Changing its borders or
    // counts therefore affects both fragments.
    QVDocx_TblPr tblPr = QVDocxUtilities::defaultTblProperty();
    tblPr.position.horzAnchor = 1;
    tblPr.position.tblpX = 100.0f;
    qv_utf8_copy(tblPr.caption, sizeof tblPr.caption, "Caption");
    tblPr.widthType = 2;
    tblPr.width = 300.0f;
    tblPr.indent = 5.0f;
    tblPr.shading.style = 1;
    tblPr.cellSpacingType = 2;
    tblPr.cellSpacing = 1.0f;
    tblPr.colBandSize = 1;
    tblPr.rowBandSize = 1;
    tblPr.rowCount = 3;
    tblPr.columnCount = 3;
    xml += captureXml([&](QVXMLFileWriter* w) { QVDocxUtilities::WriteTblProperty(tblPr, w); });

    QVDocx_TblGrid grid = QVDocxUtilities::defaultTblGridProperty();
    grid.columnCount = 3;
    xml += captureXml([&](QVXMLFileWriter* w) { QVDocxUtilities::WriteTblGridProperty(grid, w); });

    QVDocx_TrPr trPr = QVDocxUtilities::defaultTrProperty();
    trPr.cantSplit = trPr.hidden = trPr.tblHeader = true;
    trPr.justification = 2;
    trPr.heightRule = 1;
    trPr.cellSpacingType = 2;
    trPr.cellSpacing = 1.0f;
    xml += captureXml([&](QVXMLFileWriter* w) { QVDocxUtilities::WriteTrProperty(trPr, w); });

    // Optional children of w:tcPr appear only when their field departs from the default, so a new
    // child in the writer needs its field set here as well.
    QVDocx_TcPr tcPr = QVDocxUtilities::defaultTcProperty();
    tcPr.gridSpan = 2;
    tcPr.hideMark = tcPr.noWrap = tcPr.tcFitText = true;
    tcPr.shading.style = 1;
    tcPr.cellMargins = QVDocxUtilities::defaultMargins();
    tcPr.verticalAlignment = 1;
    tcPr.width = 100.0f;
    tcPr.verticalMerge = 2;
    // Every side differs from the table's, both inside borders and both diagonals are drawn.
    for (QVDocx_Border* side :
         {&tcPr.borders.top, &tcPr.borders.left, &tcPr.borders.bottom, &tcPr.borders.right,
          &tcPr.borders.insideH, &tcPr.borders.insideV, &tcPr.borders.tl2br, &tcPr.borders.tr2bl}) {
        *side = visibleBorder(15);
    }
    xml += captureXml([&](QVXMLFileWriter* w) {
        // Column 1 and row 1, counted from 0, are the middle cell of the 3 x 3 table, so none of
        // its sides lies on the table's outer edge.
        QVDocxUtilities::WriteTcProperty(tcPr, _QVRange{1, 1}, _QVRange{1, 1}, tblPr, w);
    });
    return xml;
}

} // namespace

// Two checks work together: the order of the children inside each element, and then that the
// records reached the children listed. The first would pass on empty output, so it needs the
// second.
TEST(QVDocxSchemaOrderTest, EveryPropertyChildIsInSchemaOrder)
{
    std::map<std::string, const Sequence*> byParent;
    for (const Sequence& sequence : schemaSequences()) {
        byParent[sequence.parent] = &sequence;
    }
    const std::string xml = everyPropertyElement();
    std::map<std::string, std::set<std::string>> seen;
    for (const Element& element : parseElements(xml)) {
        // Elements without a sequence, such as w:jc or w:sz, have no child order to check and are
        // passed over.
        const auto found = byParent.find(element.name);
        if (found == byParent.end()) {
            continue;
        }
        const Sequence& sequence = *found->second;
        // Starts below the first valid position, so that a child at position 0 is accepted.
        int last = -1;
        std::string lastName;
        for (const std::string& child : element.children) {
            const int position = positionOf(sequence, child);
            // This has to stop the test, because the position is used as an index into the list on
            // the next lines.
            ASSERT_GE(position, 0) << child << " is not a child of " << element.name;
            const bool repeat =
                position == last && sequence.repeatable.count(sequence.children[position]) > 0;
            // Positions must rise strictly, except that a repeatable child may follow itself. Two
            // w:tab in w:tabs both have position 0 and pass; a second w:jc in w:pPr would fail, as
            // would w:b after w:i in w:rPr.
            EXPECT_TRUE(position > last || repeat)
                << child << " after " << lastName << " in " << element.name;
            last = position;
            lastName = child;
            // Children are gathered by parent name over all fragments, so w:highlight from one run
            // and w:shd from the other land in the same set.
            seen[element.name].insert(child);
        }
    }

    // The records above must really reach every child the writers know, or the check proves
    // nothing about the ones they miss.
    const std::map<std::string, std::set<std::string>> expected = {
        {"w:rPr",
         {"w:rFonts", "w:b", "w:bCs", "w:i", "w:strike", "w:noProof", "w:color", "w:spacing", "w:w",
          "w:sz", "w:szCs", "w:highlight", "w:u", "w:shd", "w:vertAlign"}},
        {"w:pPr",
         {"w:numPr", "w:tabs", "w:autoSpaceDE", "w:autoSpaceDN", "w:spacing", "w:ind", "w:jc",
          "w:outlineLvl", "w:rPr", "w:sectPr"}},
        {"w:sectPr", {"w:type", "w:pgSz", "w:pgMar", "w:pgBorders", "w:cols", "w:docGrid"}},
        {"w:tblPr",
         {"w:tblStyle", "w:tblpPr", "w:tblStyleRowBandSize", "w:tblStyleColBandSize", "w:tblW",
          "w:jc", "w:tblCellSpacing", "w:tblInd", "w:tblBorders", "w:shd", "w:tblLayout",
          "w:tblCellMar", "w:tblLook", "w:tblCaption"}},
        {"w:tblGrid", {"w:gridCol"}},
        {"w:trPr",
         {"w:cantSplit", "w:trHeight", "w:tblHeader", "w:tblCellSpacing", "w:jc", "w:hidden"}},
        {"w:tcPr",
         {"w:tcW", "w:gridSpan", "w:vMerge", "w:tcBorders", "w:shd", "w:noWrap", "w:tcMar",
          "w:tcFitText", "w:vAlign", "w:hideMark"}},
        {"w:tcBorders",
         {"w:top", "w:left", "w:bottom", "w:right", "w:insideH", "w:insideV", "w:tl2br",
          "w:tr2bl"}},
    };
    // Whole sets are compared, so an unexpected child fails just as a missing one does, and a
    // writer that gains an element needs an entry above. A parent that was never written yields an
    // empty set and fails too.
    for (const auto& [parent, children] : expected) {
        EXPECT_EQ(seen[parent], children) << parent;
    }
}
