// Pages of real producers (cairo, pdfTeX, LibreOffice) through `vellumcore-cli convert` to DOCX,
// TXT and PPTX, read as a reader sees them: ligature words once and in letters, a word broken at
// a line end joined again, no symbol font's private-use bullet, the number pair's blank kept,
// right-to-left lines in logical order, the same words on the slide as in the document, and
// every run's face declared. The known text of each page is its NAME.json, written by
// tests/fixtures/docx-producers/make_producer_pages.py.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "tests/support/ZipEntries.h"
#include "tests/tools/convert/ConvertTestSupport.h"

using namespace convert;

namespace {

const char* const kFormats[] = {"docx", "txt", "pptx"};

struct ProducerPage {
    const char* stem; // tests/fixtures/docx-producers/STEM.pdf and STEM.json
};

const ProducerPage kPages[] = {{"cairo"}, {"pdflatex"}, {"libreoffice"}};

void PrintTo(const ProducerPage& p, std::ostream* out)
{
    *out << p.stem;
}

std::string pathOf(const ProducerPage& p, const char* extension)
{
    return std::string(VC_FIXTURES_DIR) + "/docx-producers/" + p.stem + extension;
}

// The strings of a JSON array of strings under key (the generator writes no escapes: its texts
// hold no quote, backslash or control character).
std::vector<std::string> jsonStrings(const std::string& json, const std::string& key)
{
    std::vector<std::string> out;
    size_t at = json.find("\"" + key + "\": [");
    if (at == std::string::npos) {
        return out;
    }
    const size_t end = json.find(']', at);
    for (at = json.find('"', json.find('[', at)); at < end; at = json.find('"', at + 1)) {
        const size_t close = json.find('"', at + 1);
        out.push_back(json.substr(at + 1, close - at - 1));
        at = close;
    }
    return out;
}

// The paragraphs' texts (the generator writes one run a paragraph: "runs": [["text", …]]).
std::vector<std::string> jsonParagraphs(const std::string& json)
{
    std::vector<std::string> out;
    const std::string key = "\"runs\": [";
    for (size_t at = json.find(key); at != std::string::npos; at = json.find(key, at + 1)) {
        const size_t open = json.find('"', at + key.size());
        out.push_back(json.substr(open + 1, json.find('"', open + 1) - open - 1));
    }
    return out;
}

std::string unescapeXml(const std::string& s)
{
    static const std::pair<const char*, const char*> kEntities[] = {{"&lt;", "<"},
                                                                    {"&gt;", ">"},
                                                                    {"&quot;", "\""},
                                                                    {"&apos;", "'"},
                                                                    {"&amp;", "&"}};
    std::string out = s;
    for (const auto& [entity, text] : kEntities) {
        for (size_t at = out.find(entity); at != std::string::npos; at = out.find(entity, at + 1)) {
            out.replace(at, std::string(entity).size(), text);
        }
    }
    return out;
}

// The text of an XML part: the contents of its text elements (w:t or a:t), a paragraph (w:p or
// a:p) per line, a tab or a line break as a blank.
std::string partText(const std::string& xml, const std::string& ns)
{
    std::string out;
    const std::string open = "<" + ns + ":t", close = "</" + ns + ":t>";
    const std::string paraEnd = "</" + ns + ":p>";
    size_t at = 0;
    while (at < xml.size()) {
        const size_t t = xml.find(open, at);
        const size_t p = xml.find(paraEnd, at);
        const size_t tab =
            std::min(xml.find("<" + ns + ":tab/>", at), xml.find("<" + ns + ":br", at));
        const size_t next = std::min({t, p, tab});
        if (next == std::string::npos) {
            break;
        }
        if (next == p) {
            out += "\n";
            at = p + paraEnd.size();
        } else if (next == tab) {
            out += " ";
            at = tab + 1;
        } else {
            const size_t gt = xml.find('>', t);
            const char after = xml[t + open.size()];
            if (gt == std::string::npos || (after != '>' && after != ' ' && after != '/')) {
                at = t + open.size(); // another element (w:tab, a:tbl …)
                continue;
            }
            if (xml[gt - 1] == '/') {
                at = gt + 1; // an empty text element
                continue;
            }
            const size_t end = xml.find(close, gt);
            out += unescapeXml(xml.substr(gt + 1, end - gt - 1));
            at = end + close.size();
        }
    }
    return out;
}

// Blanks collapsed to one, lines joined by a blank.
std::string collapsed(const std::string& text)
{
    std::string out;
    for (char c : text) {
        const bool blank = c == ' ' || c == '\n' || c == '\t' || c == '\r';
        if (blank) {
            if (!out.empty() && out.back() != ' ') {
                out += ' ';
            }
        } else {
            out += c;
        }
    }
    if (!out.empty() && out.back() == ' ') {
        out.pop_back();
    }
    return out;
}

std::vector<std::string> slideNames(const std::string& pptx)
{
    std::vector<std::string> slides;
    for (const std::string& name : testsupport::zipNames(pptx)) {
        if (name.rfind("ppt/slides/slide", 0) == 0 && name.find(".xml") == name.size() - 4) {
            slides.push_back(name);
        }
    }
    return slides;
}

// What a reader reads of an output: the document's body, the text file, the slides' texts.
std::string outputText(const std::string& format, const std::string& path)
{
    if (format == "docx") {
        return partText(testsupport::zipPart(path, "word/document.xml"), "w");
    }
    if (format == "pptx") {
        std::string text;
        for (const std::string& slide : slideNames(path)) {
            text += partText(testsupport::zipPart(path, slide.c_str()), "a") + "\n";
        }
        return text;
    }
    return readFile(path);
}

size_t occurrences(const std::string& text, const std::string& word)
{
    size_t count = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        ++count;
    }
    return count;
}

// The words that a text holds a different number of times than the known text does.
std::vector<std::string> miscounted(const std::string& got, const std::string& known,
                                    const std::vector<std::string>& words)
{
    std::vector<std::string> out;
    for (const std::string& word : words) {
        if (occurrences(got, word) != occurrences(known, word)) {
            out.push_back(word);
        }
    }
    return out;
}

// The words of a text that hold a letter or a digit (a bullet or a dash alone is no word).
// A slide keeps the page's lines: a word the page broke at a line end ("admin-" over
// "istration") is joined as a reader joins it, before the slide's words are compared.
std::string joinedLineEndBreaks(const std::string& text)
{
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(at, end - at);
        at = end + 1;
        const bool broken = line.size() >= 2 && line.back() == '-' &&
                            std::isalpha(static_cast<unsigned char>(line[line.size() - 2])) &&
                            at < text.size() && std::islower(static_cast<unsigned char>(text[at]));
        if (broken) {
            line.pop_back();
            out += line;
        } else {
            out += line + "\n";
        }
    }
    return out;
}

std::vector<std::string> words(const std::string& text)
{
    std::vector<std::string> out;
    const std::string flat = collapsed(text);
    size_t at = 0;
    while (at < flat.size()) {
        size_t end = flat.find(' ', at);
        if (end == std::string::npos) {
            end = flat.size();
        }
        const std::string w = flat.substr(at, end - at);
        if (std::any_of(w.begin(), w.end(), [](char c) {
                return std::isalnum(static_cast<unsigned char>(c)) || (c & 0x80);
            })) {
            out.push_back(w);
        }
        at = end + 1;
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Code points of a UTF-8 text in [low, high], as "U+XXXX" each.
std::vector<std::string> codesIn(const std::string& text, char32_t low, char32_t high)
{
    std::vector<std::string> found;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t cp = length == 1 ? c : c & (0x7F >> length);
        for (int k = 1; k < length && i + k < text.size(); ++k) {
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        if (cp >= low && cp <= high) {
            char name[16];
            std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(cp));
            found.push_back(name);
        }
        i += length;
    }
    return found;
}

class ProducerPages : public ::testing::TestWithParam<ProducerPage> {
protected:
    void SetUp() override
    {
        json_ = readFile(pathOf(GetParam(), ".json"));
        ASSERT_FALSE(json_.empty()) << pathOf(GetParam(), ".json");
        known_ = collapsed([&] {
            std::string all;
            for (const std::string& p : jsonParagraphs(json_)) {
                all += p + "\n";
            }
            return all;
        }());
        ASSERT_FALSE(known_.empty());
    }

    // The output's text in format, converted once per process.
    std::string text(const std::string& format)
    {
        const Conversion& c =
            convertOnce(pathOf(GetParam(), ".pdf"), format,
                        std::string("producer-") + GetParam().stem + "." + format);
        EXPECT_EQ(c.run.status, 0) << c.run.err;
        return outputText(format, c.output);
    }

    std::string json_;
    std::string known_;
};

// Actual text replaces the glyphs of its span, once: "office", never "offﬀice".
TEST_P(ProducerPages, ActualText_LigatureWordsReadOnce)
{
    for (const char* format : kFormats) {
        const std::string got = collapsed(text(format));
        EXPECT_EQ(miscounted(got, known_, jsonStrings(json_, "ligatures")),
                  std::vector<std::string>())
            << format << ":\n"
            << got;
    }
}

// The ligature codes U+FB00–U+FB06 are written as their letters.
TEST_P(ProducerPages, LigatureCodes_WrittenAsLetters)
{
    for (const char* format : kFormats) {
        const std::vector<std::string> codes = codesIn(text(format), 0xFB00, 0xFB06);
        EXPECT_TRUE(codes.empty()) << format << ": " << ::testing::PrintToString(codes);
    }
}

// A word the page breaks at a line end with a hyphen reads whole in a paragraph: "every", not
// "ev- ery". Slides keep the page's lines, and with them the break.
TEST_P(ProducerPages, Hyphen_LineEndBreakJoined)
{
    const std::vector<std::string> broken = jsonStrings(json_, "hyphenated");
    for (const char* format : {"docx", "txt"}) {
        const std::string got = collapsed(text(format));
        EXPECT_EQ(miscounted(got, known_, broken), std::vector<std::string>()) << format << ":\n"
                                                                               << got;
    }
}

// A symbol font's private-use bullet (U+F0B7 and its neighbours) reaches no output; in the
// document part neither as text nor as a w:sym.
TEST_P(ProducerPages, Bullet_NoPrivateUseSymbolCode)
{
    for (const char* format : kFormats) {
        const std::vector<std::string> codes = codesIn(text(format), 0xF000, 0xF0FF);
        EXPECT_TRUE(codes.empty()) << format << ": " << ::testing::PrintToString(codes);
    }
    const Conversion& docx = convertOnce(pathOf(GetParam(), ".pdf"), "docx",
                                         std::string("producer-") + GetParam().stem + ".docx");
    const std::string document = testsupport::zipPart(docx.output, "word/document.xml");
    EXPECT_EQ(document.find("w:char=\"F0"), std::string::npos);
    EXPECT_EQ(document.find("w:char=\"f0"), std::string::npos);
}

// "3.14159, −42": the blank between the comma and the minus sign stays.
TEST_P(ProducerPages, Spacing_CommaBeforeMinusKeepsBlank)
{
    for (const std::string& pair : jsonStrings(json_, "numbers")) {
        const std::string head = pair.substr(0, pair.find(',') + 1); // "3.14159,"
        for (const char* format : kFormats) {
            const std::string got = collapsed(text(format));
            const size_t at = got.find(head);
            ASSERT_NE(at, std::string::npos) << format << ":\n" << got;
            EXPECT_EQ(got.substr(at + head.size(), 1), " ") << format << ": " << got.substr(at, 16);
        }
    }
}

// Right-to-left lines read in logical order, their digits and Latin word in place.
TEST_P(ProducerPages, Bidi_RightToLeftLinesInLogicalOrder)
{
    for (const char* format : kFormats) {
        const std::string got = collapsed(text(format));
        std::vector<std::string> missing;
        for (const std::string& line : jsonStrings(json_, "rtl")) {
            if (got.find(line) == std::string::npos) {
                missing.push_back(line);
            }
        }
        EXPECT_EQ(missing, std::vector<std::string>()) << format << ":\n" << got;
    }
}

// The slides put blanks where the document does: the same words, none glued, none split.
TEST_P(ProducerPages, SlideSpacing_SameWordsAsTheDocument)
{
    const std::vector<std::string> document = words(text("docx"));
    const std::vector<std::string> slides = words(joinedLineEndBreaks(text("pptx")));
    std::vector<std::string> onlyDocument, onlySlides;
    std::set_difference(document.begin(), document.end(), slides.begin(), slides.end(),
                        std::back_inserter(onlyDocument));
    std::set_difference(slides.begin(), slides.end(), document.begin(), document.end(),
                        std::back_inserter(onlySlides));
    EXPECT_TRUE(onlyDocument.empty() && onlySlides.empty())
        << "only in the document: " << ::testing::PrintToString(onlyDocument)
        << "\nonly on the slides: " << ::testing::PrintToString(onlySlides);
}

// Every face a run names is declared in the font table with its family class, so that a reader
// without it substitutes within the class.
TEST_P(ProducerPages, Typeface_RunFontsDeclaredWithTheirClass)
{
    const Conversion& docx = convertOnce(pathOf(GetParam(), ".pdf"), "docx",
                                         std::string("producer-") + GetParam().stem + ".docx");
    const std::string document = testsupport::zipPart(docx.output, "word/document.xml");
    const std::string table = testsupport::zipPart(docx.output, "word/fontTable.xml");
    std::set<std::string> names;
    const std::string attr = "w:ascii=\"";
    for (size_t at = document.find(attr); at != std::string::npos;
         at = document.find(attr, at + 1)) {
        const size_t start = at + attr.size();
        names.insert(document.substr(start, document.find('"', start) - start));
    }
    ASSERT_FALSE(names.empty());
    std::vector<std::string> undeclared;
    for (const std::string& name : names) {
        const size_t font = table.find("<w:font w:name=\"" + name + "\"");
        const size_t end = table.find("</w:font>", font);
        if (font == std::string::npos ||
            table.substr(font, end - font).find("<w:family w:val=\"") == std::string::npos) {
            undeclared.push_back(unescapeXml(name));
        }
    }
    EXPECT_EQ(undeclared, std::vector<std::string>()) << table;
}

INSTANTIATE_TEST_SUITE_P(Pages, ProducerPages, ::testing::ValuesIn(kPages),
                         [](const ::testing::TestParamInfo<ProducerPage>& info) {
                             return std::string(info.param.stem);
                         });

} // namespace
