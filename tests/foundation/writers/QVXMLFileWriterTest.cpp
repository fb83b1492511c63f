#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <unistd.h>

#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVString.h"
#include "foundation/writers/QVXMLFileWriter.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ReadFile.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::LogCapture;

const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>";
const char kBom[] = "\xEF\xBB\xBF";
const char kNsA[] = "http://example.com/a";
const char kNsB[] = "http://example.com/b";
const char kNsC[] = "http://example.com/c";
// Formats the compiler cannot see through, so that its format check lets them pass.
const std::string gEmpty;
#define kNoFormat (gEmpty.empty() ? nullptr : gEmpty.c_str())
#define kEmptyFormat (gEmpty.c_str())

std::string readFile(const std::string& path)
{
    return testsupport::readFile(path);
}

void writeRaw(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Runs /usr/bin/python3 with the arguments (no shell) and answers its standard output; the
// exit status goes to *status.
std::string runPython(const std::vector<std::string>& args, int* status)
{
    std::vector<std::string> argv = {"/usr/bin/python3"};
    argv.insert(argv.end(), args.begin(), args.end());
    const testsupport::RunResult result = testsupport::runProgram(argv);
    *status = result.status;
    return result.out;
}

class QVXMLFileWriterTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder_.ok()); }

    std::string pathFor(const char* name) { return folder_.file(name); }

    // A writer on a new file of the temporary folder, owned by the caller.
    QVXMLFileWriter* newWriter(const std::string& path, bool bom)
    {
        QVString* s = new QVString(-1L, path.c_str());
        QVXMLFileWriter* w = new QVXMLFileWriter(s, bom);
        s->release();
        return w;
    }

    // Runs `body` on a fresh writer without byte order mark and answers the file's bytes.
    std::string produce(const std::function<void(QVXMLFileWriter*)>& body)
    {
        const std::string path = pathFor("out.xml");
        QVXMLFileWriter* w = newWriter(path, false);
        body(w);
        EXPECT_TRUE(w->closeFile());
        w->release();
        return readFile(path);
    }

    testsupport::TempFolder folder_{"qvxmlwriter"};
    std::string dir_ = folder_.path();
};

struct OutputCase {
    const char* name;
    std::function<void(QVXMLFileWriter*)> body;
    std::string expected;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const OutputCase& c, std::ostream* os)
{
    *os << c.name;
}

class QVXMLFileWriterOutputTest : public QVXMLFileWriterTest,
                                  public ::testing::WithParamInterface<OutputCase> { };

const OutputCase kOutputCases[] = {
    {"EndElementCollapsesAnOpenStartTag",
     [](QVXMLFileWriter* w) {
         w->writeStartElement("c");
         w->writeAttribute("r", "A1");
         w->writeEndElement();
     },
     "<c r=\"A1\"/>"},
    {"EndElementByNameNeverCollapses",
     [](QVXMLFileWriter* w) {
         w->writeStartElement("c");
         w->writeAttribute("r", "A1");
         w->writeEndElement("c");
     },
     "<c r=\"A1\"></c>"},
    {"NestedElementsWithText",
     [](QVXMLFileWriter* w) {
         w->writeStartElement("row");
         w->writeStartElement("c");
         w->writeCharacters("1");
         w->writeEndElement();
         w->writeStartElement("c");
         w->writeEndElement();
         w->writeEndElement();
     },
     "<row><c>1</c><c/></row>"},
    {"DefaultAndPrefixedNamespacesDeclaredInRegistrationOrder",
     [](QVXMLFileWriter* w) {
         w->setDefaultNamespace(kNsA);
         w->setPrefix("r", kNsB);
         w->writeStartElementWithNamespace(kNsA, "sheet");
         w->writeAttributeWithNamespace(kNsB, "id", "rId1");
         w->writeAttribute("name", "S");
         w->writeEndElement();
     },
     "<sheet xmlns=\"http://example.com/a\" xmlns:r=\"http://example.com/b\" r:id=\"rId1\" "
     "name=\"S\"/>"},
    {"PrefixedOuterUnprefixedInner",
     [](QVXMLFileWriter* w) {
         w->setPrefix("w", kNsA);
         w->writeStartElementWithNamespace(kNsA, "body");
         w->writeCharacters("a");
         w->writeStartElement("t");
         w->writeCharacters("b");
         w->writeEndElement();
         w->writeEndElement();
     },
     "<w:body xmlns:w=\"http://example.com/a\">a<t>b</t></w:body>"},
    {"NamespaceRegisteredForAChildIsDeclaredThereOnly",
     [](QVXMLFileWriter* w) {
         w->setPrefix("a", kNsA);
         w->writeStartElementWithNamespace(kNsA, "root");
         w->setPrefix("c", kNsC);
         w->writeStartElementWithNamespace(kNsC, "kid");
         w->writeEndElement();
         w->writeEmptyElementWithNamespace(kNsA, "after");
         w->writeEndElement();
     },
     "<a:root xmlns:a=\"http://example.com/a\"><c:kid "
     "xmlns:c=\"http://example.com/c\"/><a:after/></a:root>"},
    {"PresetNamespacesAreNeverDeclaredInAFragment",
     [](QVXMLFileWriter* w) {
         w->setPrefix("w", kNsA);
         w->pushNamespaceStack();
         w->writeStartElementWithNamespace(kNsA, "p");
         w->writeStartElementWithNamespace(kNsA, "r");
         w->writeAttributeWithNamespace(kNsA, "val", "1");
         w->writeEndElement();
         w->writeEndElement();
     },
     "<w:p><w:r w:val=\"1\"/></w:p>"},
    {"WriteNamespaceGoesOnTheNextStartTag",
     [](QVXMLFileWriter* w) {
         w->writeStartElement("a");
         w->writeNamespace("x", kNsB);
         w->writeStartElement("b");
         w->writeEndElement();
         w->writeEndElement();
     },
     "<a><b xmlns:x=\"http://example.com/b\"/></a>"},
    {"WriteNamespaceWithoutOpenStartTagIsIgnored",
     [](QVXMLFileWriter* w) {
         w->writeNamespace("x", kNsB);
         w->writeStartElement("a");
         w->writeEndElement();
     },
     "<a/>"},
    {"EmptyElementClosesOpenStartTag",
     [](QVXMLFileWriter* w) {
         w->setPrefix("w", kNsA);
         w->writeStartElement("a");
         w->writeEmptyElementWithNamespace(kNsA, "b");
         w->writeEmptyElement("c");
         w->writeEndElement();
     },
     "<a xmlns:w=\"http://example.com/a\"><w:b/><c/></a>"},
    {"CloseStartElementOnlyWhenOpen",
     [](QVXMLFileWriter* w) {
         w->writeStartElement("a");
         w->writeCloseStartElement();
         w->writeCloseStartElement();
         w->writeEndElement();
     },
     "<a></a>"},
    {"CloseElementWritesWhateverTheState",
     [](QVXMLFileWriter* w) {
         w->writeStartElement("body");
         w->writeCloseElement(false);
         w->writeCloseElement(true);
         w->writeAttribute("lost", "1");
     },
     "<body>/>"},
    {"AttributesWithoutOpenStartTagAreIgnored",
     [](QVXMLFileWriter* w) {
         w->writeAttribute("x", "1");
         w->writeStartElement("a");
         w->writeCharacters("t");
         w->writeAttribute("y", "2");
         w->writeAttributeFormat("z", "%d", 3);
         w->writeEndElement();
     },
     "<a>t</a>"},
    {"NullAttributeValueIsEmpty",
     [](QVXMLFileWriter* w) {
         w->writeStartElement("a");
         w->writeAttribute("x", nullptr);
         w->writeEndElement();
     },
     "<a x=\"\"/>"},
    {"UnregisteredNamespaceOnAttributeWritesBareName",
     [](QVXMLFileWriter* w) {
         w->writeStartElement("a");
         w->writeAttributeWithNamespace(kNsC, "x", "1");
         w->writeEndElement();
     },
     "<a x=\"1\"/>"},
    {"FormattedAttributesAndText",
     [](QVXMLFileWriter* w) {
         w->writeStartElement("c");
         w->writeAttributeFormat("s", "%d", 42);
         w->writeAttributeFormat("w", "%0.2f", 12.5);
         w->writeAttributeFormat("n", "%s", "a&b");
         w->writeAttributeFormat("skip", kNoFormat);
         w->writeAttributeFormat("skip", kEmptyFormat);
         w->writeAttributeFormat("skip", "%s", "");
         w->writeCharactersFormat("%g<%d", 1.25, 2);
         w->writeEndElement();
     },
     "<c s=\"42\" w=\"12.50\" n=\"a&amp;b\" skip=\"\">1.25&lt;2</c>"},
    {"EmptyCharactersFormatDoesNotCloseTheStartTag",
     [](QVXMLFileWriter* w) {
         w->writeStartElement("a");
         w->writeCharactersFormat(kNoFormat);
         w->writeCharactersFormat(kEmptyFormat);
         w->writeEndElement();
     },
     "<a/>"},
    {"CharactersFormatWithEmptyResultClosesTheStartTag",
     [](QVXMLFileWriter* w) {
         w->writeStartElement("a");
         w->writeCharactersFormat("%s", "");
         w->writeEndElement();
     },
     "<a></a>"},
    {"CommentCDataAndProcessingInstructionAreNotEscaped",
     [](QVXMLFileWriter* w) {
         w->writeStartElement("a");
         w->writeComment("x<&y");
         w->writeCData("<b>&");
         w->writeProcessingInstruction("mso-app", "v=\"1\"");
         w->writeEndElement();
     },
     "<a><!--x<&y--><![CDATA[<b>&]]><?mso-app v=\"1\"?></a>"},
    {"RawWritesKeepTheStartTagOpen",
     [](QVXMLFileWriter* w) {
         w->writeStartElement("a");
         w->write(" y=\"<1>\"");
         w->writeNChars(" zzz", 2);
         w->writeNChars("never", 0);
         w->writeNChars(nullptr, 3);
         w->write(static_cast<const char*>(nullptr));
         w->writeLineBreak();
         w->writeIndentation();
         w->writeEndElement();
     },
     "<a y=\"<1>\" z/>"},
    {"EndDocumentEndsEveryOpenElement",
     [](QVXMLFileWriter* w) {
         w->writeStartElement("a");
         w->writeStartElement("b");
         w->writeCharacters("x");
         w->writeStartElement("c");
         EXPECT_EQ(w->depth, 3);
         EXPECT_TRUE(w->writeEndDocument());
         w->writeStartElement("late");
     },
     "<a><b>x<c/></b></a>"},
    {"EndElementWithNothingOpenWritesNothing",
     [](QVXMLFileWriter* w) {
         w->writeEndElement();
         w->depth = 3;
         EXPECT_TRUE(w->writeEndDocument());
         EXPECT_EQ(w->depth, 0);
     },
     ""},
    {"ElementStackBookkeepingWritesNothing",
     [](QVXMLFileWriter* w) {
         w->pushElementStack(nullptr, "outer");
         w->depth = 1;
         w->writeStartElement("a");
         w->writeEndElement();
         w->writeEndElement();
     },
     "<a/></outer>"},
};

} // namespace

TEST_P(QVXMLFileWriterOutputTest, WritesExactBytes)
{
    const OutputCase& c = GetParam();
    EXPECT_EQ(produce(c.body), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Elements, QVXMLFileWriterOutputTest, ::testing::ValuesIn(kOutputCases),
                         [](const ::testing::TestParamInfo<OutputCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(QVXMLFileWriterTest, PartStartsWithByteOrderMarkThenDeclarationThenRoot)
{
    EXPECT_EQ(std::strlen(kDeclaration), 56u);
    const std::string path = pathFor("part.xml");
    QVXMLFileWriter* w = newWriter(path, true);
    ASSERT_TRUE(w->isOk());
    w->writeStartDocumentWithEncodingAndVersion("UTF-8", "1.0", "yes");
    w->writeStartElement("Types");
    EXPECT_TRUE(w->writeEndDocument());
    EXPECT_FALSE(w->isOk());
    w->release();
    EXPECT_EQ(readFile(path), std::string(kBom) + kDeclaration + "<Types/>");
}

TEST_F(QVXMLFileWriterTest, DeclarationVariants)
{
    struct {
        std::function<void(QVXMLFileWriter*)> call;
        const char* expected;
    } const cases[] = {
        {[](QVXMLFileWriter* w) { w->writeStartDocument(); }, "<?xml version=\"1.0\" ?>"},
        {[](QVXMLFileWriter* w) { w->writeStartDocumentWithVersion("1.1"); },
         "<?xml version=\"1.0\" ?>"},
        {[](QVXMLFileWriter* w) { w->writeStartDocumentWithEncodingAndVersion("UTF-8", "1.0"); },
         "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>"},
        {[](QVXMLFileWriter* w) {
             w->writeStartDocumentWithEncodingAndVersion("UTF-8", "1.0", "yes");
         },
         kDeclaration},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(produce(c.call), c.expected);
    }
}

TEST_F(QVXMLFileWriterTest, FragmentWithoutByteOrderMarkStartsWithMarkup)
{
    EXPECT_EQ(produce([](QVXMLFileWriter* w) { w->writeEmptyElement("w:p"); }), "<w:p/>");
}

TEST_F(QVXMLFileWriterTest, EscapingOfCharacterDataAndAttributes)
{
    // Control characters vanish; bytes that are no UTF-8 (FF, FE, a lone FD) each become one
    // U+FFFD, so the part stays readable by a strict parser.
    const std::string fffd = "\xEF\xBF\xBD";
    const std::string text = std::string("<&\"\"''\t\n\r") + '\x0C' + "\xFF" + "\xFE" + '\x01' +
                             '\x7F' + "\xC3\xA9\xE4\xB8\xAD" + "\xFD" + "\x0B" + ">";
    const std::string expected = std::string("&lt;&amp;&quot;&quot;''\t\n\r") + fffd + fffd +
                                 '\x7F' + "\xC3\xA9\xE4\xB8\xAD" + fffd + "&gt;";
    EXPECT_EQ(produce([&](QVXMLFileWriter* w) {
                  w->writeStartElement("t");
                  w->writeCharacters(text.c_str());
                  w->writeEndElement();
              }),
              "<t>" + expected + "</t>");
    EXPECT_EQ(produce([&](QVXMLFileWriter* w) {
                  w->writeStartElement("t");
                  w->writeAttribute("v", text.c_str());
                  w->writeEndElement();
              }),
              "<t v=\"" + expected + "\"/>");
    // Counted escaping stops at the count, NULs inside included.
    EXPECT_EQ(produce([](QVXMLFileWriter* w) { w->writeEscapeCharacters("a\0b<c", 4); }), "ab&lt;");
    EXPECT_EQ(produce([](QVXMLFileWriter* w) { w->writeEscape("x>y"); }), "x&gt;y");
}

TEST_F(QVXMLFileWriterTest, EveryDroppedControlByteVanishes)
{
    std::string in;
    for (int c = 1; c < 0x20; ++c) {
        in += static_cast<char>(c);
    }
    EXPECT_EQ(produce([&](QVXMLFileWriter* w) { w->writeEscape(in.c_str()); }), "\t\n\r");
}

// Text from a PDF font or OCR is not always UTF-8; a part holding such bytes would be refused
// whole by the office program.
TEST_F(QVXMLFileWriterTest, MalformedTextIsMendedSoThePartStaysReadable)
{
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case {
        const char* name;
        std::string in;
        std::string out;
    } cases[] = {
        {"stray continuation", "a\x80z", "a" + fffd + "z"},
        {"cut at the end", "ab\xE2\x82", "ab" + fffd},
        {"cut before markup", "\xE2\x82<", fffd + "&lt;"},
        {"surrogate as three bytes", "\xED\xA0\x80", fffd},
        {"overlong slash", "\xC0\xAF", fffd},
        {"noncharacter", "\xEF\xBF\xBF", fffd},
        {"valid text untouched", "caf\xC3\xA9 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80"},
    };
    std::string all;
    for (const Case& c : cases) {
        all += c.in;
        EXPECT_EQ(produce([&](QVXMLFileWriter* w) {
                      w->writeStartElement("t");
                      w->writeAttribute("v", c.in.c_str());
                      w->writeCharacters(c.in.c_str());
                      w->writeEndElement();
                  }),
                  "<t v=\"" + c.out + "\">" + c.out + "</t>")
            << c.name;
    }

    // A real parser reads a part written from all of them at once.
    const std::string path = pathFor("mended.xml");
    QVXMLFileWriter* w = newWriter(path, true);
    w->writeStartDocumentWithEncodingAndVersion("UTF-8", "1.0", "yes");
    w->writeStartElement("t");
    w->writeAttribute("v", all.c_str());
    w->writeCharacters(all.c_str());
    EXPECT_TRUE(w->writeEndDocument());
    w->release();
    const char* script = "import sys, xml.etree.ElementTree as ET\n"
                         "root = ET.parse(sys.argv[1]).getroot()\n"
                         "ok = root.get('v') == root.text and root.text.count('\\ufffd') == 6\n"
                         "sys.stdout.write('ok' if ok else 'differs')\n";
    int status = -1;
    EXPECT_EQ(runPython({"-c", script, path}, &status), "ok");
    EXPECT_EQ(status, 0);
}

TEST_F(QVXMLFileWriterTest, FormattedValuesAreCutToTheirBuffers)
{
    const std::string big(20000, 'a');
    EXPECT_EQ(produce([&](QVXMLFileWriter* w) {
                  w->writeStartElement("t");
                  w->writeAttributeFormat("v", "%s", big.c_str());
                  w->writeEndElement();
              }),
              "<t v=\"" + std::string(10238, 'a') + "\"/>");
    EXPECT_EQ(produce([&](QVXMLFileWriter* w) {
                  w->writeStartElement("t");
                  w->writeCharactersFormat("%s", big.c_str());
                  w->writeEndElement();
              }),
              "<t>" + std::string(1022, 'a') + "</t>");
}

TEST_F(QVXMLFileWriterTest, NumbersUseAPointInADecimalCommaLocale)
{
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
        << "the de_DE.UTF-8 locale must be installed";
    char probe[32];
    std::snprintf(probe, sizeof probe, "%0.1f", 1.5);
    const std::string seenByPrintf = probe;
    const std::string out = produce([](QVXMLFileWriter* w) {
        w->writeStartElement("c");
        w->writeAttributeFormat("w", "%0.2f", 12.5);
        w->writeAttributeWithNamespaceFormat(nullptr, "h", "%g", 0.75);
        w->writeCharactersFormat("%0.1f", 3.5);
        w->writeEndElement();
    });
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(seenByPrintf, "1,5") << "the locale switch did not take effect";
    EXPECT_EQ(out, "<c w=\"12.50\" h=\"0.75\">3.5</c>");
}

TEST_F(QVXMLFileWriterTest, NamespacesDeclaredOnAnElementAreForgottenWhenItEnds)
{
    const std::string path = pathFor("ns.xml");
    QVXMLFileWriter* w = newWriter(path, false);
    w->setDefaultNamespace(kNsA);
    w->setPrefix("r", kNsB);
    EXPECT_STREQ(w->getPrefix(kNsB), "r");
    EXPECT_STREQ(w->getPrefix(kNsA), "");
    EXPECT_STREQ(w->getNamespaceURI("r"), kNsB);
    EXPECT_STREQ(w->getPrefix("http://www.w3.org/XML/1998/namespace"), "xml");
    EXPECT_STREQ(w->getNamespaceURI("xmlns"), "http://www.w3.org/2000/xmlns/");
    w->writeStartElementWithNamespace(kNsA, "root");
    EXPECT_STREQ(w->getPrefix(kNsB), "r");
    w->writeEndElement();
    EXPECT_EQ(w->getPrefix(kNsB), nullptr);
    EXPECT_EQ(w->getNamespaceURI("r"), nullptr);
    EXPECT_EQ(w->getPrefix(kNsC), nullptr);
    // The reserved namespaces outlive every element.
    EXPECT_STREQ(w->getPrefix("http://www.w3.org/XML/1998/namespace"), "xml");
    w->release();
}

TEST_F(QVXMLFileWriterTest, InnerRebindingOfAPrefixUncoversTheOuterOneWhenItEnds)
{
    EXPECT_EQ(produce([](QVXMLFileWriter* w) {
                  w->setPrefix("x", kNsA);
                  w->writeStartElementWithNamespace(kNsA, "root");
                  w->setPrefix("x", kNsB);
                  w->writeStartElementWithNamespace(kNsB, "in");
                  w->writeEndElement();
                  EXPECT_STREQ(w->getNamespaceURI("x"), kNsA);
                  w->writeStartElementWithNamespace(kNsA, "again");
                  w->writeEndElement();
                  w->writeEndElement();
              }),
              "<x:root xmlns:x=\"http://example.com/a\"><x:in "
              "xmlns:x=\"http://example.com/b\"/><x:again/></x:root>");
}

TEST_F(QVXMLFileWriterTest, NamespaceLookupComparesTextNotPointers)
{
    const std::string copyOfA = kNsA;
    EXPECT_EQ(produce([&](QVXMLFileWriter* w) {
                  w->setPrefix("a", kNsA);
                  w->writeStartElementWithNamespace(copyOfA.c_str(), "e");
                  w->writeEndElementWithNamespace(copyOfA.c_str(), "e");
              }),
              "<a:e xmlns:a=\"http://example.com/a\"></a:e>");
}

TEST_F(QVXMLFileWriterTest, UnknownNamespaceOnAStartTagFailsThePartAndLogs)
{
    const std::string path = pathFor("unknown.xml");
    QVXMLFileWriter* w = newWriter(path, false);
    LogCapture capture;
    w->writeStartElementWithNamespace(kNsC, "x");
    w->writeEndElement();
    EXPECT_TRUE(w->hasError());
    // The writer goes on (no abort); the part is reported failed when it is closed.
    EXPECT_FALSE(w->closeFile());
    EXPECT_EQ(capture.finish(), "Unknown namespace URI\n");
    w->release();
    EXPECT_EQ(readFile(path), "<x/>");
}

TEST_F(QVXMLFileWriterTest, WriterOnAnUnopenablePathAcceptsEverythingAndReportsFailure)
{
    const std::string fragment = pathFor("frag.xml");
    writeRaw(fragment, "<w:p/>");
    QVXMLFileWriter* w = newWriter(dir_ + "/missing/dir/x.xml", true);
    EXPECT_FALSE(w->isOk());
    EXPECT_TRUE(w->hasError());
    w->writeStartDocumentWithEncodingAndVersion("UTF-8", "1.0", "yes");
    w->setPrefix("w", kNsA);
    w->writeStartElementWithNamespace(kNsA, "document");
    w->writeAttribute("a", "b");
    w->writeCharacters("x");
    EXPECT_EQ(w->depth, 1);
    EXPECT_FALSE(w->writeFile(fragment.c_str()));
    EXPECT_FALSE(w->writeEndDocument());
    EXPECT_EQ(w->depth, 0);
    EXPECT_FALSE(w->closeFile());
    w->release();

    QVXMLFileWriter* none = new QVXMLFileWriter();
    EXPECT_FALSE(none->isOk());
    none->writeStartElement("a");
    EXPECT_FALSE(none->closeFile());
    none->release();
}

TEST_F(QVXMLFileWriterTest, FailedWritesToAFullDeviceAreReportedAtClose)
{
    if (access("/dev/full", W_OK) != 0) {
        GTEST_SKIP() << "/dev/full is not writable here";
    }
    QVString* devFull = new QVString(-1L, "/dev/full");
    QVXMLFileWriter* w = new QVXMLFileWriter(devFull, true);
    devFull->release();
    ASSERT_TRUE(w->isOk());
    w->writeStartDocumentWithEncodingAndVersion("UTF-8", "1.0", "yes");
    w->writeStartElement("sheetData");
    for (int i = 0; i < 10000; ++i) {
        w->writeStartElement("c");
        w->writeAttributeFormat("r", "A%d", i);
        w->writeEndElement();
    }
    EXPECT_FALSE(w->writeEndDocument());
    EXPECT_TRUE(w->hasError());
    EXPECT_FALSE(w->closeFile()); // the flag stays set
    w->release();

    // A small part that only fails when the buffer is pushed out at close.
    devFull = new QVString(-1L, "/dev/full");
    QVXMLFileWriter* small = new QVXMLFileWriter(devFull, false);
    devFull->release();
    small->writeEmptyElement("a");
    EXPECT_FALSE(small->closeFile());
    small->release();
}

// A stream lent by the caller (a spill read back later) is flushed by the writer but stays the
// caller's to use and close.
TEST_F(QVXMLFileWriterTest, BorrowedStreamIsFlushedButStaysOpen)
{
    FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    QVXMLFileWriter* w = new QVXMLFileWriter(stream);
    w->writeStartElement("c");
    w->writeAttribute("r", "A1");
    w->writeCharacters("a&b");
    w->writeEndElement();
    EXPECT_TRUE(w->closeFile());
    QVXMLFileWriter* copy = new QVXMLFileWriter(stream);
    copy->writeEmptyElement("d");
    copy->release(); // never closes the stream, even as its last holder
    w->release();
    EXPECT_EQ(std::fputs("!", stream), 1);
    std::rewind(stream);
    char text[64] = {};
    EXPECT_EQ(std::fread(text, 1, sizeof text - 1, stream), 26u);
    EXPECT_STREQ(text, "<c r=\"A1\">a&amp;b</c><d/>!");
    std::fclose(stream);

    QVXMLFileWriter* none = new QVXMLFileWriter(static_cast<FILE*>(nullptr));
    none->writeEmptyElement("a");
    EXPECT_TRUE(none->hasError());
    EXPECT_FALSE(none->closeFile());
    none->release();
}

TEST_F(QVXMLFileWriterTest, WriteFileSplicesFragmentsUnchanged)
{
    const std::string frag1 = pathFor("page-1.xml");
    const std::string frag2 = pathFor("page-2.xml");
    const std::string empty = pathFor("empty.xml");
    writeRaw(frag1, "<w:p><w:r><w:t>&amp;1</w:t></w:r></w:p>");
    std::string large;
    for (int i = 0; i < 3000; ++i) {
        large += "<w:p>" + std::to_string(i) + "</w:p>";
    }
    writeRaw(frag2, large);
    writeRaw(empty, "");

    const std::string out = produce([&](QVXMLFileWriter* w) {
        w->setPrefix("w", kNsA);
        w->writeStartElementWithNamespace(kNsA, "document");
        w->writeStartElementWithNamespace(kNsA, "body");
        w->writeCloseElement(false);
        EXPECT_TRUE(w->writeFile(frag1.c_str()));
        EXPECT_TRUE(w->writeFile(empty.c_str()));
        EXPECT_TRUE(w->writeFile(frag2.c_str()));
        EXPECT_FALSE(w->writeFile((dir_ + "/absent.xml").c_str()));
        EXPECT_FALSE(w->writeFile(nullptr));
        w->writeEndElementWithNamespace(kNsA, "body");
        w->writeEndElement();
        EXPECT_FALSE(w->hasError());
    });
    EXPECT_EQ(out, "<w:document xmlns:w=\"http://example.com/a\"><w:body>"
                   "<w:p><w:r><w:t>&amp;1</w:t></w:r></w:p>" +
                       large + "</w:body></w:document>");
}

TEST_F(QVXMLFileWriterTest, ChunkCopyOfAStreamWithoutKnownSize)
{
    std::string big(10000, 'q');
    big[9999] = 'z';
    const std::string src = pathFor("src.bin");
    writeRaw(src, big);
    EXPECT_EQ(produce([&](QVXMLFileWriter* w) {
                  FILE* in = std::fopen(src.c_str(), "rb");
                  ASSERT_NE(in, nullptr);
                  EXPECT_TRUE(w->fallbackWriteInChunks(in));
                  std::fclose(in);
              }),
              big);
}

TEST_F(QVXMLFileWriterTest, CopySharesTheStreamAndItsState)
{
    const std::string path = pathFor("copy.xml");
    QVXMLFileWriter* w = newWriter(path, false);
    w->setPrefix("p", kNsA);
    w->writeStartElementWithNamespace(kNsA, "sld");
    QVXMLFileWriter* c = w->copy();
    EXPECT_EQ(c->depth, 1);
    EXPECT_STREQ(c->getPrefix(kNsA), "p");
    c->writeAttribute("x", "1"); // the copy's start tag is open too
    c->writeEndElement();        // and it knows the open element
    EXPECT_EQ(c->depth, 0);
    EXPECT_EQ(w->depth, 1); // the original keeps its own state
    EXPECT_TRUE(c->closeFile());
    EXPECT_FALSE(w->isOk()); // closed for both
    w->writeCharacters("ignored");
    c->release();
    w->release();
    EXPECT_EQ(readFile(path), "<p:sld xmlns:p=\"http://example.com/a\" x=\"1\"/>");

    // The last holder closes a stream nobody closed.
    const std::string path2 = pathFor("copy2.xml");
    QVXMLFileWriter* a = newWriter(path2, false);
    QVXMLFileWriter* b = new QVXMLFileWriter(a);
    a->write("a");
    a->release();
    b->write("b");
    b->release();
    EXPECT_EQ(readFile(path2), "ab");
}

TEST_F(QVXMLFileWriterTest, InitResetsAndInitWithPathReopens)
{
    const std::string first = pathFor("first.xml");
    const std::string second = pathFor("second.xml");
    QVXMLFileWriter* w = newWriter(first, false);
    w->setPrefix("q", kNsA);
    w->writeStartElement("a");
    w->init();
    EXPECT_FALSE(w->isOk());
    EXPECT_EQ(w->depth, 0);
    EXPECT_EQ(w->getPrefix(kNsA), nullptr);
    QVString* p = new QVString(-1L, second.c_str());
    w->initWithPath(p, true);
    p->release();
    EXPECT_TRUE(w->isOk());
    w->writeEmptyElement("b");
    EXPECT_TRUE(w->closeFile());
    w->release();
    EXPECT_EQ(readFile(first), "<a xmlns:q=\"http://example.com/a\"");
    EXPECT_EQ(readFile(second), std::string(kBom) + "<b/>");
}

TEST_F(QVXMLFileWriterTest, WriteStringWritesItsBytes)
{
    EXPECT_EQ(produce([](QVXMLFileWriter* w) {
                  QVString* s = new QVString(-1L, "<raw & \xC3\xA9>");
                  w->write(s);
                  w->write(static_cast<QVString*>(nullptr));
                  s->release();
              }),
              "<raw & \xC3\xA9>");
}

TEST_F(QVXMLFileWriterTest, ClassNames)
{
    QVXMLFileWriter* w = new QVXMLFileWriter();
    QVXMLFileWriter* c = w->copy();
    EXPECT_STREQ(c->className(), "QVXMLFileWriter");
    EXPECT_EQ(w->retain(), w);
    w->release();
    c->release();
    w->release();
}

// A real XML parser reads what the writer made: a main part with a byte order mark, namespaces,
// escaped text and attribute values, and a page fragment (written by its own writer with the
// namespaces preset) spliced into its body.
TEST_F(QVXMLFileWriterTest, ParserReadsAMainPartWithASplicedFragment)
{
    ASSERT_EQ(access("/usr/bin/python3", X_OK), 0)
        << "/usr/bin/python3 is missing; scripts/install-deps installs it";
    const std::string fragment = pathFor("page-1.xml");
    QVXMLFileWriter* page = newWriter(fragment, false);
    page->setPrefix("w", kNsA);
    page->setPrefix("r", kNsB);
    page->pushNamespaceStack();
    page->depth = 2;
    page->writeStartElementWithNamespace(kNsA, "p");
    page->writeStartElementWithNamespace(kNsA, "t");
    page->writeAttribute("xml:space", "preserve");
    page->writeCharacters("A<B & \"C\" 'D' \x01\xE4\xB8\xAD");
    page->writeEndElement();
    page->writeEmptyElementWithNamespace(kNsA, "br");
    page->writeEndElement();
    EXPECT_EQ(page->depth, 2);
    EXPECT_TRUE(page->closeFile());
    page->release();

    const std::string path = pathFor("document.xml");
    QVXMLFileWriter* w = newWriter(path, true);
    w->setPrefix("w", kNsA);
    w->setPrefix("r", kNsB);
    w->writeStartDocumentWithEncodingAndVersion("UTF-8", "1.0", "yes");
    w->writeStartElementWithNamespace(kNsA, "document");
    w->writeAttributeWithNamespace(kNsB, "id", "x\"<>&y");
    w->writeAttributeFormat("n", "%0.1f", 2.5);
    w->writeStartElementWithNamespace(kNsA, "body");
    w->writeCloseElement(false);
    EXPECT_TRUE(w->writeFile(fragment.c_str()));
    w->writeEndElementWithNamespace(kNsA, "body");
    EXPECT_TRUE(w->writeEndDocument());
    w->release();

    const char* script = "import sys, xml.etree.ElementTree as ET\n"
                         "A = '{http://example.com/a}'\n"
                         "B = '{http://example.com/b}'\n"
                         "root = ET.parse(sys.argv[1]).getroot()\n"
                         "t = root.find(A + 'body/' + A + 'p/' + A + 't')\n"
                         "out = [root.tag, root.get(B + 'id'), root.get('n'), t.text,\n"
                         "       t.get('{http://www.w3.org/XML/1998/namespace}space'),\n"
                         "       str(len(root.findall('.//' + A + 'br')))]\n"
                         "sys.stdout.buffer.write('|'.join(out).encode('utf-8'))\n";
    int status = -1;
    const std::string out = runPython({"-c", script, path}, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out,
              "{http://example.com/a}document|x\"<>&y|2.5|A<B & \"C\" 'D' \xE4\xB8\xAD|preserve|1");
}
