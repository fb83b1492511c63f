// The write-list markers: property objects write a section break or one blank paragraph in
// DOCX and line breaks in TXT; separators and the bases write nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "docx/writers/model/QVDocxObject.h"
#include "docx/writers/model/QVDocxProperty.h"
#include "docx/writers/model/QVDocxRun.h"
#include "docx/writers/model/QVDocxSeparator.h"
#include "docx/writers/utilities/QVDocxUtilities.h"
#include "foundation/writers/QVTextFileWriter.h"
#include "tests/docx/writers/utilities/DocxXmlCapture.h"

namespace {

using docxtest::captureXml;

std::string captureText(const std::function<void(QVTextFileWriter*)>& write)
{
    testsupport::TempFolder folder("docx-writers");
    const std::string path = folder.file("page.txt");
    QVAutoReleasePoolScope pool;
    auto* pathText = new QVString(-1, path.c_str());
    auto* writer = new QVTextFileWriter(pathText, false);
    pathText->release();
    write(writer);
    writer->closeFile();
    writer->release();
    return testsupport::readFile(path);
}

size_t occurrences(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

} // namespace

TEST(QVDocxPropertyTest, KindsInXmlAndText)
{
    QVDocx_SectPr sectPr = QVDocxUtilities::defaultSectPropertyHidden();
    sectPr.present = 1;
    sectPr.pageWidth = 612.0f;
    QVDocx_PPr pPr = QVDocxUtilities::defaultPProperty();
    pPr.spaceAfter = 9.0f;
    QVDocx_RPr rPr = QVDocxUtilities::defaultRProperty();
    rPr.bold = true;

    QVDocxProperty* sect = QVDocxProperty::NewWriteSectProperty(sectPr);
    QVDocxProperty* blank = QVDocxProperty::NewWrite1BlankParagraphWithProperty(pPr, rPr, sectPr);
    QVDocxProperty* none = new QVDocxProperty();
    struct Case {
        const char* name;
        QVDocxProperty* property;
        std::string xml;
        std::string text;
    } cases[] = {
        {"section", sect,
         captureXml([&](QVXMLFileWriter* w) { QVDocxUtilities::WriteSectProperty(sectPr, w); }),
         "\n"},
        {"blank paragraph", blank, captureXml([&](QVXMLFileWriter* w) {
             QVDocxUtilities::Write1BlankParagraphWithProperty(pPr, rPr, sectPr, w);
         }),
         "\n\n"},
        {"kind 0", none, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(captureXml([&](QVXMLFileWriter* w) { c.property->writeWithXMLWriter(w); }), c.xml)
            << c.name;
        EXPECT_EQ(
            captureText([&](QVTextFileWriter* w) { c.property->writeWithWriter_TXT(w, true); }),
            c.text)
            << c.name;
    }
    const std::string sectXml = cases[0].xml;
    EXPECT_EQ(occurrences(sectXml, "<w:sectPr>"), 1u);
    EXPECT_EQ(occurrences(sectXml, "<w:p>"), 0u);
    EXPECT_NE(sectXml.find("w:w=\"12240\""), std::string::npos);
    const std::string blankXml = cases[1].xml;
    EXPECT_EQ(occurrences(blankXml, "<w:p>"), 1u);
    EXPECT_EQ(occurrences(blankXml, "<w:sectPr>"), 1u) << "a present section rides in the mark";
    EXPECT_NE(blankXml.find("w:after=\"0\""), std::string::npos);
    EXPECT_NE(blankXml.find("<w:b/>"), std::string::npos);

    none->kind = 7;
    EXPECT_EQ(captureXml([&](QVXMLFileWriter* w) { none->writeWithXMLWriter(w); }), "");

    // A copy carries the kind and the records, not the object fields.
    blank->sectionProperty = &sectPr;
    QVDocxProperty* copy = blank->copy();
    EXPECT_EQ(copy->kind, 2);
    EXPECT_EQ(copy->pProperty.spaceAfter, 9.0f);
    EXPECT_TRUE(copy->rProperty.bold);
    EXPECT_EQ(copy->sectProperty.pageWidth, 612.0f);
    EXPECT_EQ(copy->sectionProperty, nullptr);
    EXPECT_STREQ(copy->className(), "QVDocxProperty");
    copy->release();

    // A new property holds the stated defaults.
    QVDocxProperty fresh;
    EXPECT_EQ(fresh.kind, 0);
    EXPECT_EQ(fresh.sectProperty.pageWidth, 578.0f);
    EXPECT_STREQ(fresh.rProperty.fontName, "Times New Roman");
    EXPECT_STREQ(fresh.pProperty.lineRule, "exact");

    sect->release();
    blank->release();
    none->release();
}

TEST(QVDocxPropertyTest, SeparatorsAndBasesWriteNothing)
{
    QVDocxSeparator* separator = QVDocxSeparator::NewDocxSeparator(QVDocxSeparatorTypeColumnsBegin);
    QVDocxRun* run = new QVDocxRun();
    QVDocxObject* object = new QVDocxObject();
    for (QVDocxObject* o :
         {static_cast<QVDocxObject*>(separator), static_cast<QVDocxObject*>(run), object}) {
        EXPECT_EQ(captureXml([&](QVXMLFileWriter* w) { o->writeWithXMLWriter(w); }), "")
            << o->className();
        EXPECT_EQ(captureText([&](QVTextFileWriter* w) { o->writeWithWriter_TXT(w, false); }), "")
            << o->className();
    }
    EXPECT_EQ(separator->separatorType, 3);
    EXPECT_STREQ(separator->className(), "QVDocxSeparator");
    EXPECT_STREQ(object->className(), "QVDocxObject");
    EXPECT_EQ(run->displayRect().size.width, 0.0f);

    separator->containerFrame = QVRectMake(1, 1, 1, 1);
    QVDocxSeparator* copy = separator->copy();
    EXPECT_EQ(copy->separatorType, 3);
    EXPECT_EQ(copy->containerFrame.size.width, 0.0f);
    EXPECT_TRUE(copy->isKindOfClass(typeid(QVDocxSeparator)));
    copy->release();

    QVDocx_SectPr section = {};
    object->sectionProperty = &section;
    object->containerFrame = QVRectMake(0, 0, 10, 20);
    QVDocxObject* objectCopy = object->copy();
    EXPECT_EQ(objectCopy->sectionProperty, &section);
    EXPECT_EQ(objectCopy->containerFrame.size.height, 20.0f);
    objectCopy->release();

    separator->release();
    run->release();
    object->release();
}
