#pragma once
// Hand-built word-processing page models for the tests of the analysis model and the writers:
// text runs, lines, paragraphs, sections and pages, and the exact XML a model object writes.
// Hand-built lines take runs as runtest::RunSpec (text, x, baseline, width, height, scan, show,
// text index, space width); runs with consecutive text indices on one baseline merge.
#include <cstdio>
#include <string>
#include <vector>

#include "docx/analysis/page/QVDocxPage.h"
#include "docx/analysis/paragraphs/QVDocxParagraph.h"
#include "docx/analysis/paragraphs/QVDocxRunTextLine.h"
#include "docx/analysis/runs/QVDocxRunText.h"
#include "docx/analysis/sections/QVDocxPageSection.h"
#include "docx/writers/model/QVDocxProperty.h"
#include "docx/writers/utilities/QVDocxUtilities.h"
#include "foundation/containers/QVArray.h"
#include "foundation/text/QVString.h"
#include "foundation/writers/QVPDFOpenXMLNameSpace.h"
#include "foundation/writers/QVTextFileWriter.h"
#include "foundation/writers/QVXMLFileWriter.h"
#include "tests/docx/analysis/support/RunTextBuilder.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempFolder.h"

namespace docxtest {

inline QVString* newString(const std::string& text)
{
    return new QVString(static_cast<long>(text.size()), text.c_str());
}

// A text run (owned by the caller) with its glyph box at (x, y, width, height).
inline QVDocxRunText* newRun(const std::string& text, float x = 0, float y = 0, float width = 10,
                             float height = 12)
{
    auto* run = new QVDocxRunText();
    run->setRunTextChars(text.c_str());
    run->ctmInfo.frame = {{x, y}, {width, height}};
    run->ctmInfo.xLeft = x;
    run->ctmInfo.xRight = x + width;
    run->ctmInfo.yBase = y + height;
    run->textWidth = width;
    return run;
}

// An array (owned by the caller) of the objects, retained.
inline QVArray* arrayOf(std::initializer_list<QVObject*> objects)
{
    auto* array = new QVArray();
    for (QVObject* object : objects) {
        array->addObject(object);
    }
    return array;
}

// A line (owned by the caller) of the runs, built as the page builds it (merged, ordered,
// spaced).
inline QVDocxRunTextLine* newLine(std::initializer_list<runtest::RunSpec> specs)
{
    runtest::Runs runs(specs);
    return new QVDocxRunTextLine(runs.array());
}

// A line (owned by the caller) holding exactly the runs, in this order, with its frame and
// baseline measured but nothing merged or respaced.
inline QVDocxRunTextLine* newRawLine(std::initializer_list<runtest::RunSpec> specs)
{
    runtest::Runs runs(specs);
    auto* line = new QVDocxRunTextLine();
    line->setRunTextArray(runs.array());
    return line;
}

// An array (owned by the caller) that takes over the lines (consumes one reference each).
inline QVArray* takeLines(std::initializer_list<QVDocxRunTextLine*> lines)
{
    auto* array = new QVArray();
    for (QVDocxRunTextLine* line : lines) {
        array->addObject(line);
        line->release();
    }
    return array;
}

// New array (caller owns it) of lines made from the runs gathered by baseline (within 1 of
// the highest baseline left), top to bottom: the lines a page's runs make before the layout
// merges or splits them.
inline QVArray* newLinesOfRuns(QVArray* runs)
{
    auto* left = new QVArray(runs);
    auto* lines = new QVArray();
    while (left->count() > 0) {
        QVDocxRunText* top = QVDocxRunText::FindMinBaseLineRunText(left);
        auto* seeded = new QVArray();
        seeded->addObject(top);
        for (int64_t i = 0; i < left->count(); ++i) {
            if (left->objectAtIndex(static_cast<long>(i)) != top) {
                seeded->addObject(left->objectAtIndex(static_cast<long>(i)));
            }
        }
        QVArray* same = QVDocxRunText::CollectSameBaseLineRunTexts(seeded);
        seeded->release();
        auto* line = new QVDocxRunTextLine(same);
        lines->addObject(line);
        line->release();
        left->removeObjectsInArray(same);
        same->release();
    }
    left->release();
    return lines;
}

// The texts of the runs of every line of an array of lines, in order.
inline std::vector<std::string> lineRunTexts(QVArray* lines)
{
    std::vector<std::string> out;
    for (int64_t i = 0; lines != nullptr && i < lines->count(); ++i) {
        auto* line = lines->objectAtIndexAs<QVDocxRunTextLine>(i);
        for (const std::string& text : runtest::textsOf(line->runTextArray)) {
            out.push_back(text);
        }
    }
    return out;
}

// Adds a write line of runs to the paragraph, with a text line of its text runs whose frame
// is lineFrame (the runs' union when zero). The runs are retained, not consumed.
inline void addLine(QVDocxParagraph* paragraph, std::initializer_list<QVObject*> runs,
                    QVRect lineFrame = {{0, 0}, {0, 0}})
{
    QVArray* writeLine = arrayOf(runs);
    paragraph->writeRunGroupArray->addObject(writeLine);
    auto* texts = new QVArray();
    for (QVObject* run : runs) {
        if (dynamic_cast<QVDocxRunText*>(run) != nullptr) {
            texts->addObject(run);
        }
    }
    auto* line = new QVDocxRunTextLine(texts);
    if (lineFrame.size.width != 0 || lineFrame.size.height != 0) {
        line->lineFrame = lineFrame;
    }
    std::string text;
    for (int64_t i = 0; i < texts->count(); ++i) {
        if (const char* c =
                QVString::CharsOf(dynamic_cast<QVDocxRunText*>(texts->objectAtIndex(i))->Text)) {
            text += c;
        }
    }
    line->lineText->release();
    line->lineText = newString(text);
    paragraph->runTextLineArray->addObject(line);
    QVString* all = newString(std::string(QVString::CharsOf(paragraph->paragraphText)
                                              ? QVString::CharsOf(paragraph->paragraphText)
                                              : "") +
                              text);
    paragraph->paragraphText->release();
    paragraph->paragraphText = all;
    line->release();
    texts->release();
    writeLine->release();
}

// A one-line paragraph (owned by the caller) of one run of text, line spacing 14.
inline QVDocxParagraph* newTextParagraph(const std::string& text)
{
    auto* paragraph = new QVDocxParagraph();
    QVDocxRunText* run = newRun(text, 72, 72, 6.0f * static_cast<float>(text.size()), 12);
    addLine(paragraph, {run});
    paragraph->pProperty.lineSpacing = 14;
    paragraph->columnFrameA = {{72, 72}, {468, 600}};
    paragraph->contentFrame = run->ctmInfo.frame;
    run->release();
    return paragraph;
}

// A page (owned by the caller) of one section whose write list holds one paragraph per text;
// with endSection, the section's own record closes it (the body's w:sectPr), at size.
inline QVDocxPage* newPage(int ordinal, const std::vector<std::string>& texts,
                           bool endSection = false, QVSize size = {612, 792})
{
    auto* page = new QVDocxPage(size, QVTransformIdentity, ordinal, ordinal, ordinal == 1,
                                endSection, nullptr);
    auto* section = new QVDocxPageSection();
    section->sectProperty = page->sectProperty;
    for (const std::string& text : texts) {
        QVDocxParagraph* paragraph = newTextParagraph(text);
        section->addWriteObject(paragraph);
        paragraph->release();
    }
    if (endSection) {
        QVDocx_SectPr record = page->sectProperty;
        record.type = 0;
        QVDocxProperty* closing = QVDocxProperty::NewWriteSectProperty(record);
        section->addWriteObject(closing);
        closing->release();
    }
    page->pageSectionArray->addObject(section);
    section->release();
    return page;
}

// The WordprocessingML an object writes, as a fragment (no declaration, no namespace
// declarations: the prefixes count as declared outside).
template <typename Write> std::string xmlOf(Write&& write)
{
    testsupport::TempFolder folder("vc-docx-xml");
    const std::string path = folder.path() + "/fragment.xml";
    QVString* pathString = newString(path);
    auto* writer = new QVXMLFileWriter(pathString, false);
    pathString->release();
    for (auto [prefix, uri] : {std::pair{"w", gl_namespace_xmlns_w},
                               {"v", gl_namespace_xmlns_v},
                               {"r", gl_namespace_xmlns_r},
                               {"o", gl_namespace_xmlns_o},
                               {"wp", gl_namespace_xmlns_wp},
                               {"w10", gl_namespace_xmlns_w10}}) {
        writer->setPrefix(prefix, uri);
    }
    writer->pushNamespaceStack();
    write(writer);
    writer->closeFile();
    writer->release();
    return testsupport::readFile(path);
}

// The plain text an object writes.
template <typename Write> std::string textOf(Write&& write)
{
    testsupport::TempFolder folder("vc-docx-txt");
    const std::string path = folder.path() + "/fragment.txt";
    QVString* pathString = newString(path);
    auto* writer = new QVTextFileWriter(pathString, false);
    pathString->release();
    write(writer);
    writer->closeFile();
    writer->release();
    return testsupport::readFile(path);
}

} // namespace docxtest
