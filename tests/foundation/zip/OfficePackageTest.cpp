// A minimal spreadsheet package written with the XML writer and packed with the zip writer must
// open in real readers: unzip's own check and python's openpyxl. The same holds when the process
// runs under a decimal-comma locale.
#include <gtest/gtest.h>

#include <clocale>
#include <fstream>
#include <string>
#include <sys/stat.h>

#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVString.h"
#include "foundation/writers/QVXMLFileWriter.h"
#include "foundation/zip/QVZip.h"
#include "tests/foundation/zip/ZipTestSupport.h"
#include "tests/support/ReadFile.h"

namespace {

// The namespace strings must match exactly, since readers look elements up by namespace and name.
const char* kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char* kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char* kPkgRelNs = "http://schemas.openxmlformats.org/package/2006/relationships";

// Opens a part for writing with its declaration, runs `body`, and answers whether every byte
// reached the file.
template <typename Body> bool writePart(const std::string& path, Body body)
{
    // The writer receives the path before this reference is released, so the string is alive
    // during construction.
    QVString* p = new QVString(static_cast<long>(path.size()), path.c_str());
    QVXMLFileWriter* w = new QVXMLFileWriter(p, true);
    p->release();
    w->writeStartDocumentWithEncodingAndVersion("UTF-8", "1.0", "yes");
    body(w);
    // The result has to be taken before the release below, because it is the only report of
    // whether the part was written in full.
    const bool ok = w->writeEndDocument();
    w->release();
    return ok;
}

// Adds one empty Relationship element to the element that is open in the writer. The caller must
// have started Relationships and must end it afterwards.
void relationship(QVXMLFileWriter* w, const char* id, const char* type, const char* target)
{
    w->writeStartElement("Relationship");
    w->writeAttribute("Id", id);
    w->writeAttribute("Type", type);
    w->writeAttribute("Target", target);
    w->writeEndElement();
}

// Writes the five parts of a one-sheet workbook under root, which must exist already. The parts
// refer to each other by path and id, so renaming one means changing its content type entry and
// the relationship that points to it.
bool writeWorkbookPackage(const std::string& root)
{
    // Parents come before children, since mkdir creates one level only: "xl" has to exist before
    // "xl/_rels".
    for (const char* dir : {"_rels", "xl", "xl/_rels", "xl/worksheets"}) {
        mkdir((root + "/" + dir).c_str(), 0700);
    }

    // Default assigns a type by file extension and Override by part name. The workbook and the
    // sheet both end in .xml, so without their Override entries they would count as plain
    // application/xml.
    bool ok = writePart(root + "/[Content_Types].xml", [](QVXMLFileWriter* w) {
        w->writeStartElement("Types");
        w->writeAttribute("xmlns", "http://schemas.openxmlformats.org/package/2006/content-types");
        w->writeStartElement("Default");
        w->writeAttribute("Extension", "rels");
        w->writeAttribute("ContentType",
                          "application/vnd.openxmlformats-package.relationships+xml");
        w->writeEndElement();
        w->writeStartElement("Default");
        w->writeAttribute("Extension", "xml");
        w->writeAttribute("ContentType", "application/xml");
        w->writeEndElement();
        w->writeStartElement("Override");
        w->writeAttribute("PartName", "/xl/workbook.xml");
        w->writeAttribute(
            "ContentType",
            "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml");
        w->writeEndElement();
        w->writeStartElement("Override");
        w->writeAttribute("PartName", "/xl/worksheets/sheet1.xml");
        w->writeAttribute(
            "ContentType",
            "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml");
        w->writeEndElement();
        w->writeEndElement();
    });
    // The call stands to the left of "&& ok", so each part is still written after an earlier one
    // has failed, while the failure is kept in the result.
    ok = writePart(root + "/_rels/.rels",
                   [](QVXMLFileWriter* w) {
                       w->writeStartElement("Relationships");
                       w->writeAttribute("xmlns", kPkgRelNs);
                       // This is where a reader enters the package: the target is relative to the
                       // package root and leads to the workbook.
                       relationship(w, "rId1",
                                    "http://schemas.openxmlformats.org/officeDocument/2006/"
                                    "relationships/officeDocument",
                                    "xl/workbook.xml");
                       w->writeEndElement();
                   }) &&
         ok;
    ok = writePart(root + "/xl/workbook.xml",
                   [](QVXMLFileWriter* w) {
                       w->writeStartElement("workbook");
                       w->writeAttribute("xmlns", kMainNs);
                       w->writeAttribute("xmlns:r", kRelNs);
                       w->writeStartElement("sheets");
                       w->writeStartElement("sheet");
                       w->writeAttribute("name", "Page 1");
                       w->writeAttribute("sheetId", "1");
                       // The id is looked up in workbook.xml.rels, where rId1 names the worksheet.
                       // It is independent of the rId1 in _rels/.rels, as ids count per
                       // relationship file.
                       w->writeAttribute("r:id", "rId1");
                       w->writeEndElement();
                       w->writeEndElement();
                       w->writeEndElement();
                   }) &&
         ok;
    ok =
        writePart(
            root + "/xl/_rels/workbook.xml.rels",
            [](QVXMLFileWriter* w) {
                w->writeStartElement("Relationships");
                w->writeAttribute("xmlns", kPkgRelNs);
                // The target is relative to the folder of the workbook, so "worksheets/sheet1.xml"
                // means xl/worksheets/sheet1.xml.
                relationship(
                    w, "rId1",
                    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet",
                    "worksheets/sheet1.xml");
                w->writeEndElement();
            }) &&
        ok;
    ok = writePart(root + "/xl/worksheets/sheet1.xml",
                   [](QVXMLFileWriter* w) {
                       w->writeStartElement("worksheet");
                       w->writeAttribute("xmlns", kMainNs);
                       w->writeStartElement("sheetData");
                       w->writeStartElement("row");
                       w->writeAttributeFormat("r", "%d", 1);
                       w->writeStartElement("c");
                       w->writeAttribute("r", "A1");
                       // An inline string keeps the text inside the cell, so the package needs no
                       // shared string table.
                       w->writeAttribute("t", "inlineStr");
                       w->writeStartElement("is");
                       w->writeStartElement("t");
                       w->writeCharacters("Name");
                       w->writeEndElement();
                       w->writeEndElement();
                       w->writeEndElement();
                       w->writeStartElement("c");
                       w->writeAttribute("r", "B1");
                       w->writeStartElement("v");
                       // This is the value the locale run is about: plain printf under de_DE would
                       // give "1234,5", which is no valid number in a sheet. The test expects
                       // "1234.5" in both locales.
                       w->writeCharactersFormat("%g", 1234.5);
                       w->writeEndElement();
                       w->writeEndElement();
                       w->writeEndElement();
                       w->writeEndElement();
                       w->writeEndElement();
                   }) &&
         ok;
    return ok;
}

std::string readAll(const std::string& path)
{
    return testsupport::readFile(path);
}

// The parameter is the name of the locale that is active while the package is written and zipped.
class OfficePackage : public ::testing::TestWithParam<const char*> { };

} // namespace

TEST_P(OfficePackage, OpensInRealReaders)
{
    ASSERT_TRUE(ziptest::programAvailable("/usr/bin/unzip") &&
                ziptest::programAvailable("/usr/bin/python3"))
        << "unzip or /usr/bin/python3 is missing; scripts/install-deps installs them";

    // A null locale only queries the current setting. The answer is copied into a string because a
    // later setlocale call may overwrite the buffer it points to.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    // The result is null when the locale is not installed, and the test then fails instead of
    // silently repeating the "C" run.
    ASSERT_NE(std::setlocale(LC_ALL, GetParam()), nullptr) << "cannot switch to " << GetParam();

    QVAutoReleasePoolScope pool;
    ziptest::TempDir tmp;
    ASSERT_FALSE(tmp.path().empty());
    const std::string parts = tmp / "parts";
    ASSERT_EQ(mkdir(parts.c_str(), 0700), 0);
    // Both results are only stored here and asserted after the locale is restored, so a failed
    // write or zip does not leave the later tests running under de_DE.
    const bool written = writeWorkbookPackage(parts);
    const std::string xlsx = tmp / "book.xlsx";
    const int zipped = qv_zip_folder(parts.c_str(), xlsx.c_str());
    std::setlocale(LC_ALL, saved.c_str());

    ASSERT_TRUE(written);
    ASSERT_EQ(zipped, 0);
    // Looks at the raw part first, which tells a wrong number format in the writer apart from a
    // problem in the zip or in a reader.
    EXPECT_NE(readAll(parts + "/xl/worksheets/sheet1.xml").find("<v>1234.5</v>"),
              std::string::npos);

    // With -t unzip extracts every entry in memory and compares its CRC, without writing files.
    EXPECT_EQ(ziptest::runProgram({"/usr/bin/unzip", "-t", "-q", xlsx}), 0);

    const std::string out = tmp / "cells.txt";
    // %r prints the Python representation, so the output shows types as well as values: 'Name' in
    // quotes is a string, and 1234.5 without quotes is a number. A number read as text would
    // appear as '1234.5' and fail the comparison.
    const std::string script =
        "import sys, openpyxl\n"
        "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
        "open(sys.argv[2], 'w').write('%r %r\\n' % (ws['A1'].value, ws['B1'].value))\n";
    ASSERT_EQ(ziptest::runProgram({"/usr/bin/python3", "-c", script, xlsx, out}), 0);
    EXPECT_EQ(readAll(out), "'Name' 1234.5\n");
}

// Test names may hold only letters, digits and underscores, so "de_DE.UTF-8" is shortened to
// "de_DE".
INSTANTIATE_TEST_SUITE_P(Locales, OfficePackage, ::testing::Values("C", "de_DE.UTF-8"),
                         [](const auto& info) {
                             return std::string(info.param[0] == 'C' ? "C" : "de_DE");
                         });
