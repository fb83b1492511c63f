/*
 * Drives QVHTMLFileWriter against real files in a temporary folder and compares the result byte
 * for byte with the expected HTML, so every newline, tab and escape counts. Most checks go through
 * the fixture's written(), which creates a writer, runs a lambda on it, closes it and reads the
 * file back; the tests on failures and copies manage their writers by hand. Writers made with new
 * are ended with release(), and the file is read only after the stream has been closed. Together
 * the cases pin down indentation by depth, escaping and UTF-8 repair, length limits of formatted
 * text, locale independence and the return values of closing.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVString.h"
#include "foundation/writers/QVHTMLFileWriter.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Each test gets its own fixture object, and so its own pool and folder. Calls to written() within
// one test reuse the same out.html, so the exact comparisons also rely on a new writer replacing
// the earlier content.
class QVHTMLFileWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp() keeps the test body from running, so no test works with an
        // empty dir.
        ASSERT_TRUE(temp.ok());
        dir = temp.path();
    }

    // The bytes a fresh writer (no byte order mark) leaves after `body` and closeFile().
    std::string written(const std::function<void(QVHTMLFileWriter&)>& body, int32_t depth = 0)
    {
        const std::string path = dir + "/out.html";
        QVHTMLFileWriter* writer = new QVHTMLFileWriter(_QVStringFromChar(path.c_str()), false);
        // Set before body runs, because the first start element already indents by it.
        writer->depth = depth;
        body(*writer);
        // EXPECT rather than ASSERT, since gtest's fatal assertions cannot be used in a function
        // that returns a value. A body may already have ended the document itself; closing again
        // after a successful end must still return true.
        EXPECT_TRUE(writer->closeFile());
        writer->release();
        return read(path);
    }
    static std::string read(const std::string& path)
    {
        // Binary mode keeps newlines untranslated. A file that cannot be opened reads as an empty
        // string, so a missing file shows up as a mismatch and not as an error.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Declared first so that it is constructed before the other members and destroyed after them.
    QVAutoReleasePoolScope pool;
    testsupport::TempFolder temp{"qvhtmlwriter"};
    std::string dir;
};

TEST_F(QVHTMLFileWriterTest, DocumentLayout)
{
    const std::string path = dir + "/index.html";
    QVHTMLFileWriter* writer = new QVHTMLFileWriter(_QVStringFromChar(path.c_str()), true);
    ASSERT_TRUE(writer->isOk());
    writer->writeStartDocument();
    writer->writeStartElement("html");
    writer->writeAttributeWithName("lang", "en");
    writer->writeStartElement("body");
    writer->writeCharacters("Hi & bye", false);
    writer->writeEndElement(false);
    writer->writeEndElement(false);
    EXPECT_TRUE(writer->writeEndDocument());
    // Ending the document also closes the stream, so the writer stops being ok even though
    // everything succeeded.
    EXPECT_FALSE(writer->isOk());
    writer->release();
    EXPECT_EQ(
        read(path),
        "\xEF\xBB\xBF<!DOCTYPE html>\n<html lang=\"en\">\n\t<body>Hi &amp; bye</body>\n</html>");
}

TEST_F(QVHTMLFileWriterTest, ElementCases)
{
    // The body runs on a writer without byte order mark whose depth starts at the given value. A
    // block start element begins with a newline plus one tab per level, which is why most expected
    // strings start with "\n".
    struct Case {
        const char* name;
        std::function<void(QVHTMLFileWriter&)> body;
        int32_t depth;
        std::string expected;
    } cases[] = {
        {"empty element gets an end tag",
         [](QVHTMLFileWriter& w) {
             w.writeStartElement("p");
             w.writeEndElement(false);
         },
         0, "\n<p></p>"},
        {"nested blocks indent",
         [](QVHTMLFileWriter& w) {
             w.writeStartElement("div");
             w.writeStartElement("p");
             // The true flag makes the element inline: no newline or tabs before <span> or
             // </span>. The end tag of p still goes on its own line because p contains an element,
             // unlike a block holding only text.
             w.writeStartElementWithName("span", true);
             w.writeCharacters("x", false);
             w.writeEndElement(true);
             w.writeEndElement(false);
             w.writeEndElement(false);
         },
         0, "\n<div>\n\t<p><span>x</span>\n\t</p>\n</div>"},
        {"fragment preset depth",
         [](QVHTMLFileWriter& w) {
             // With depth 5 the tag is preceded by a newline and five tabs, as needed for a
             // fragment that will be placed inside an outer document.
             w.writeStartElement("div");
             w.writeEndElement(false);
         },
         5, "\n\t\t\t\t\t<div></div>"},
        {"empty attribute value writes nothing",
         [](QVHTMLFileWriter& w) {
             w.writeStartElement("a");
             // An empty value, an empty name and a null value each drop the whole attribute, so
             // only title remains in the output.
             w.writeAttributeWithName("href", "");
             w.writeAttributeWithName("", "x");
             w.writeAttributeWithName("id", nullptr);
             w.writeAttributeWithName("title", "\"q\" <&>");
             w.writeEndElement(false);
         },
         0, "\n<a title=\"&quot;q&quot; &lt;&amp;&gt;\"></a>"},
        {"attribute without open start tag",
         [](QVHTMLFileWriter& w) {
             w.writeStartElement("a");
             // Writing text finishes the start tag with ">", so the attribute that follows has
             // nowhere to go and is dropped without harming the output.
             w.writeCharacters("t", false);
             w.writeAttributeWithName("id", "late");
             w.writeEndElement(false);
         },
         0, "\n<a>t</a>"},
        {"more end elements than start elements",
         [](QVHTMLFileWriter& w) { w.writeEndElement("div", false); }, 0, "</div>"},
        {"text on a new line keeps the end tag on its own line",
         [](QVHTMLFileWriter& w) {
             // The leading true asks for a new line: the text lands at depth 1 as "\n\titem", and
             // the end tag then moves to its own line too.
             w.writeStartElement("ul");
             w.writeCharacters(true, "item", false);
             w.writeEndElement(false);
         },
         0, "\n<ul>\n\titem\n</ul>"},
        {"empty element, comment, CDATA, processing instruction",
         [](QVHTMLFileWriter& w) {
             w.writeStartElement("head");
             w.writeEmptyElement("meta");
             // The comment text is not escaped, so "<" stays as it is. Elements and comments start
             // on a new line here, while CDATA and the processing instruction follow directly.
             w.writeComment("a < b");
             w.writeCData("<raw>");
             w.writeProcessingInstruction("php", "echo 1;");
             w.writeEndElement(false);
         },
         0, "\n<head>\n\t<meta/>\n\t<!--a < b--><![CDATA[<raw>]]><?php echo 1;?></head>"},
        {"raw text, new line indentation and closing calls",
         [](QVHTMLFileWriter& w) {
             w.writeStartElement("p");
             // write() puts its bytes out untouched and does not finish the open start tag, hence
             // "<p<b>" until the explicit writeCloseStartElement() adds ">".
             w.write("<b>");
             w.writeCloseStartElement();
             w.writeCharacters("<i>", true);
             w.writeNewLineIndentation();
             w.writeNChars("abc", 2);
             // A count of zero writes nothing, whatever the text; the call before it takes only
             // "ab" from "abc".
             w.writeNChars("zzz", 0);
             w.writeEndElement(false);
             // With true this writes "/>", even though no element is open any more; the false
             // form, used in the splice test, finishes a start tag with ">".
             w.writeCloseElement(true);
         },
         0, "\n<p<b>><i>\n\tab\n</p>/>"},
        {"end document ends every element",
         [](QVHTMLFileWriter& w) {
             w.writeStartElement("html");
             w.writeStartElement("body");
             w.writeStartElement("div");
             // Closes div, body and html from the inside out, with the same indentation that
             // separate end calls would give.
             w.writeEndDocument();
         },
         0, "\n<html>\n\t<body>\n\t\t<div></div>\n\t</body>\n</html>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(written(c.body, c.depth), c.expected) << c.name;
    }
}

TEST_F(QVHTMLFileWriterTest, EscapingIsTheXMLWritersByteForByte)
{
    // Control characters such as 0x0C and 0x01 vanish, while tab, newline, carriage return and
    // 0x7F stay. Each invalid byte in "\xFF\xFE" becomes its own U+FFFD (EF BF BD). The literals
    // are split because a hex escape would otherwise swallow following hex digits such as the "e".
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {"a<b", "a&lt;b"},
        {"\"x\" & 'y'", "&quot;x&quot; &amp; 'y'"},
        {"t\tn\nr\r", "t\tn\nr\r"},
        {"f\x0C"
         "e\x01"
         "z\x7F",
         "fez\x7F"},
        {"\xFF\xFE"
         "ok",
         "\xEF\xBF\xBD\xEF\xBF\xBD"
         "ok"},
        {"\xC3\xA9\xE4\xB8\xAD", "\xC3\xA9\xE4\xB8\xAD"},
        {"1 > 0", "1 &gt; 0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(written([&](QVHTMLFileWriter& w) { w.writeEscape(c.in.c_str()); }), c.out)
            << c.in;
        EXPECT_EQ(written([&](QVHTMLFileWriter& w) { w.writeCharacters(c.in.c_str(), false); }),
                  c.out)
            << c.in;
        // The true flag means raw: the input comes out unchanged, including markup and invalid
        // UTF-8.
        EXPECT_EQ(written([&](QVHTMLFileWriter& w) { w.writeCharacters(c.in.c_str(), true); }),
                  c.in)
            << c.in;
    }
    // The count applies to input bytes before escaping: three bytes "a&b" become seven.
    EXPECT_EQ(written([](QVHTMLFileWriter& w) { w.writeEscapeCharacters("a&b&c", 3); }), "a&amp;b");
    // Attribute values (a font name from a PDF, say) are mended the same way.
    EXPECT_EQ(written([](QVHTMLFileWriter& w) {
                  w.writeStartElementWithName("span", true);
                  // 0xC3 lacks its continuation byte, so it alone is replaced and "(" survives. ED
                  // A0 80 encodes a surrogate and becomes a single U+FFFD for all three bytes. No
                  // ">" follows, because closing the file does not finish an open start tag.
                  w.writeAttributeWithName("title", "F\xC3(\xED\xA0\x80");
                  w.writeAttributeWithNameFormat("style", "font-family:%s;", "G\xFF");
              }),
              "<span title=\"F\xEF\xBF\xBD(\xEF\xBF\xBD\" style=\"font-family:G\xEF\xBF\xBD;\"");
}

TEST_F(QVHTMLFileWriterTest, FormattedValuesAreCut)
{
    // Longer than both limits checked below: attribute values keep 10238 bytes, formatted text and
    // comments 1022.
    const std::string big(20000, 'v');
    EXPECT_EQ(written([&](QVHTMLFileWriter& w) {
                  w.writeStartElementWithName("i", true);
                  w.writeAttributeWithNameFormat("data", "%s", big.c_str());
              }),
              "<i data=\"" + std::string(10238, 'v') + "\"");
    // The "&" comes after the 20000 letters, so it is lost in the cut and no "&amp;" appears.
    EXPECT_EQ(written([&](QVHTMLFileWriter& w) { w.writeCharactersFormat("%s&", big.c_str()); }),
              std::string(1022, 'v'));
    EXPECT_EQ(written([&](QVHTMLFileWriter& w) { w.writeCommentFormat("%s", big.c_str()); }),
              "\n<!--" + std::string(1022, 'v') + "-->");
    EXPECT_EQ(written([](QVHTMLFileWriter& w) {
                  w.writeStartElementWithName("p", true);
                  w.writeCharactersFormat(true, "%d<%d", 1, 2);
                  // Formatting to an empty string adds nothing to the output.
                  w.writeCharactersFormat(false, "%s", "");
              }),
              "<p>\n\t1&lt;2");
}

TEST_F(QVHTMLFileWriterTest, NumbersUseAPointUnderAGermanLocale)
{
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // Copied because a later setlocale() call may overwrite the string that the returned pointer
    // refers to.
    const std::string saved = previous ? previous : "C";
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
        << "the de_DE.UTF-8 locale is needed for this test";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%0.2f", 1.5);
    // Plain snprintf serves as the control: it must give "1,50", otherwise the test would pass
    // without a decimal comma ever being in play.
    const std::string localised = probe;
    const std::string out = written([](QVHTMLFileWriter& w) {
        w.writeStartElementWithName("div", true);
        w.writeAttributeWithNameFormat("style", "width: %0.2frem; height: %0.3fpt;", 12.25, 7.5);
        w.writeCharactersFormat("%0.2frem", 1.5);
        w.writeCharactersFormat(false, " %g", 0.25);
        w.writeCommentFormat("%0.1f", 2.5);
        w.writeEndElement(true);
    });
    // The locale is process-wide, so it is restored before the expectations and does not leak into
    // other tests.
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(localised, "1,50"); // the locale really uses a decimal comma
    EXPECT_EQ(out,
              "<div style=\"width: 12.25rem; height: 7.500pt;\">1.50rem 0.25\n\t<!--2.5--></div>");
}

TEST_F(QVHTMLFileWriterTest, FailedWritesMakeTheCloseFail)
{
    // On Linux /dev/full opens normally but fails every write as if the disk were full, so isOk()
    // is true at first and the error surfaces by the time the document ends.
    QVHTMLFileWriter* full = new QVHTMLFileWriter(_QVStringFromChar("/dev/full"), true);
    ASSERT_TRUE(full->isOk());
    full->writeStartDocument();
    full->writeStartElement("html");
    full->writeCharacters(std::string(10000, 'x').c_str(), false);
    EXPECT_FALSE(full->writeEndDocument());
    EXPECT_TRUE(full->hasError());
    full->release();

    const std::string missing = dir + "/no/such/folder/index.html";
    QVHTMLFileWriter* unopened = new QVHTMLFileWriter(_QVStringFromChar(missing.c_str()), true);
    EXPECT_FALSE(unopened->isOk());
    // Writing without a stream must be harmless; the failure is reported through the return values
    // of writeFile() and closeFile().
    unopened->writeStartElement("p");
    unopened->writeCharacters("ignored", false);
    EXPECT_FALSE(unopened->writeFile((dir + "/anything").c_str()));
    EXPECT_FALSE(unopened->closeFile());
    unopened->release();
    EXPECT_FALSE(fs::exists(missing));

    QVHTMLFileWriter* noPath = new QVHTMLFileWriter(nullptr, true);
    EXPECT_FALSE(noPath->isOk());
    noPath->writeStartElement("p");
    EXPECT_FALSE(noPath->writeEndDocument());
    noPath->release();

    // A default-constructed writer has no stream either. It lives on the stack, so release() is
    // not called on it.
    QVHTMLFileWriter empty;
    EXPECT_FALSE(empty.isOk());
    empty.writeStartDocument();
    EXPECT_FALSE(empty.closeFile());
}

TEST_F(QVHTMLFileWriterTest, CopiesShareTheStreamAndFragmentsSplice)
{
    const std::string fragment = dir + "/page1.html";
    QVHTMLFileWriter* page = new QVHTMLFileWriter(_QVStringFromChar(fragment.c_str()), false);
    // Matches the level inside the body of the target document plus one, giving two tabs before
    // <section> when the bytes are spliced in.
    page->depth = 2;
    page->writeStartElement("section");
    page->writeCharacters("one", false);
    page->writeEndElement(false);
    EXPECT_TRUE(page->closeFile());
    page->release();

    const std::string path = dir + "/index.html";
    QVHTMLFileWriter* writer = new QVHTMLFileWriter(_QVStringFromChar(path.c_str()), false);
    writer->writeStartElement("body");
    // Finishes "<body" with ">" so that the copied bytes land inside the element and not inside
    // its start tag.
    writer->writeCloseElement(false);
    QVHTMLFileWriter* twin = writer->copy();
    // The copy takes over the current depth, which is 1 after body was opened.
    EXPECT_EQ(twin->depth, 1);
    EXPECT_TRUE(twin->writeFile(fragment.c_str()));
    // A missing source file only makes this call return false; the stream stays usable and the
    // later closeFile() still succeeds.
    EXPECT_FALSE(twin->writeFile((dir + "/missing.html").c_str()));
    twin->release(); // the original still holds the stream
    writer->writeEndElement("body", false);
    EXPECT_TRUE(writer->closeFile());
    // Text written after closing is dropped, as the comparison of the file below shows.
    writer->writeCharacters("after close", false);
    writer->release();
    EXPECT_EQ(read(path), "\n<body>\n\t\t<section>one</section>\n</body>");
}

} // namespace
