#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/files/Plist.h"
#include "tests/support/ReadFile.h"

namespace {

using Plist::dictionary_type;
using Plist::obj_cast;

std::string fixture(const char* name)
{
    return std::string(VC_FIXTURES_DIR) + "/plist/" + name;
}

std::string readFile(const std::string& path)
{
    return testsupport::readFile(path);
}

std::string errorOf(const std::string& bytes)
{
    Plist::Object out;
    try {
        PlistReader::readPlist(bytes.data(), static_cast<long long>(bytes.size()), out);
    } catch (const Plist::Error& e) {
        EXPECT_TRUE(out.empty()) << "output changed by a failed read";
        return e.what();
    }
    return "<no error>";
}

dictionary_type readDict(const std::string& bytes)
{
    dictionary_type dict;
    PlistReader::readPlist(bytes.data(), static_cast<long long>(bytes.size()), dict);
    return dict;
}

std::string xmlPlist(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body +
           "</plist>";
}

std::string deepArrays(int depth)
{
    std::string s;
    for (int i = 0; i < depth; i++) {
        s += "<array>";
    }
    for (int i = 0; i < depth; i++) {
        s += "</array>";
    }
    return s;
}

// The tree that make_plists.py writes in both forms.
void expectSampleTree(const dictionary_type& d)
{
    ASSERT_EQ(d.size(), 14u);
    EXPECT_EQ(obj_cast<std::string>(d.at("name")), "Vellum");
    EXPECT_EQ(obj_cast<std::string>(d.at("greeting")), "Grüße 中文 \xF0\x9F\x98\x80");
    EXPECT_EQ(obj_cast<long long>(d.at("count")), 42);
    EXPECT_EQ(obj_cast<long long>(d.at("negative")), -7);
    EXPECT_EQ(obj_cast<long long>(d.at("big")), 5000000000LL);
    EXPECT_EQ(obj_cast<double>(d.at("ratio")), 2.5);
    EXPECT_TRUE(obj_cast<bool>(d.at("yes")));
    EXPECT_FALSE(obj_cast<bool>(d.at("no")));
    std::vector<char> blob = obj_cast<Plist::data_type>(d.at("blob"));
    EXPECT_EQ(std::string(blob.begin(), blob.end()), std::string("\x00\x01"
                                                                 "binary\xff",
                                                                 9));
    EXPECT_EQ(obj_cast<Plist::Date>(d.at("when")).timeAsEpoch(), 978307200);
    Plist::Date later = obj_cast<Plist::Date>(d.at("later"));
    EXPECT_EQ(later.timeAsXMLConvention(), "2024-02-29T12:34:56Z");
    Plist::array_type list = obj_cast<Plist::array_type>(d.at("list"));
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(obj_cast<long long>(list[0]), 1);
    EXPECT_EQ(obj_cast<std::string>(list[1]), "two");
    EXPECT_EQ(obj_cast<double>(obj_cast<Plist::array_type>(list[2]).at(0)), 3.0);
    EXPECT_EQ(obj_cast<std::string>(obj_cast<dictionary_type>(list[3]).at("k")), "v");
    EXPECT_TRUE(obj_cast<dictionary_type>(d.at("empty")).empty());
    EXPECT_EQ(obj_cast<std::string>(d.at("long")), std::string(40, 'x'));
}

TEST(PlistTest, ReadsXMLAndBinaryFixturesIntoTheSameTree)
{
    for (const char* name : {"sample.xml", "sample.bplist"}) {
        SCOPED_TRACE(name);
        expectSampleTree(readDict(readFile(fixture(name))));
        dictionary_type fromPath;
        PlistReader::readPlist(fixture(name).c_str(), fromPath);
        expectSampleTree(fromPath);
    }
}

TEST(PlistTest, BinaryErrorsHaveTheirMessages)
{
    struct Case {
        const char* file;
        const char* message;
    } cases[] = {
        {"null-byte.bplist", "Plist: null byte encountered, unsure how to parse"},
        {"fill-byte.bplist", "Plist: fill byte encountered, unsure how to parse"},
        {"unknown-header.bplist", "Plist: unknown header \x05"},
        {"unsupported-type.bplist", "This type is not supported"},
        {"key-not-string.bplist", "Error parsing dictionary.  Key can't be parsed as a string"},
        {"string-past-end.bplist", "Out of bounds getRange"},
        {"data-past-end.bplist", "Out of bounds getRange"},
        {"huge-count.bplist", "Out of bounds getRange"},
        {"cycle.bplist", "Plist: object reference cycle"},
        {"self-reference.bplist", "Plist: object reference cycle"},
        {"ref-out-of-range.bplist", "Plist: object reference out of range"},
        {"too-deep.bplist", "Plist: nesting too deep"},
        {"zero-ref-size.bplist", "Plist: bad binary trailer"},
        {"table-past-trailer.bplist", "Plist: bad binary trailer"},
        {"offset-outside.bplist", "Plist: object offset out of range"},
        {"nan-date.bplist", "Plist: date out of range"},
        {"huge-int-size.bplist", "Plist: integer size not supported"},
        {"expansion.bplist", "Plist: too many values"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(errorOf(readFile(fixture(c.file))), c.message) << c.file;
    }
}

TEST(PlistTest, TruncatedBinaryNeverReadsOutside)
{
    // Every prefix of a valid file is refused with an error, never a crash.
    std::string sample = readFile(fixture("sample.bplist"));
    for (size_t n = 8; n < sample.size(); n++) {
        std::string cut = sample.substr(0, n);
        EXPECT_NE(errorOf(cut), "<no error>") << n;
    }
    EXPECT_EQ(errorOf("bplist00"), "Plist: binary data too short");
}

TEST(PlistTest, MutatedBinaryIsReadOrRefused)
{
    // Each byte of a valid file changed to a few telling values: every result is a tree or a
    // Plist::Error, never a crash or an out-of-bounds read.
    std::string sample = readFile(fixture("sample.bplist"));
    const unsigned char values[] = {0x00, 0x0F, 0x1F, 0x5F, 0x7F, 0xAF, 0xDF, 0xFF};
    int refused = 0;
    for (size_t i = 8; i < sample.size(); i++) {
        for (unsigned char v : values) {
            std::string bytes = sample;
            bytes[i] = static_cast<char>(v);
            Plist::Object out;
            try {
                PlistReader::readPlist(bytes.data(), static_cast<long long>(bytes.size()), out);
            } catch (const Plist::Error&) {
                refused++;
            }
        }
    }
    EXPECT_GT(refused, 0);
}

TEST(PlistTest, BinaryScalars)
{
    Plist::Object out;
    struct Case {
        const char* file;
        long long value;
    } ints[] = {{"one-byte-int.bplist", 255}, {"all-ones-int.bplist", -1}};
    for (const auto& c : ints) {
        std::string bytes = readFile(fixture(c.file));
        PlistReader::readPlist(bytes.data(), static_cast<long long>(bytes.size()), out);
        EXPECT_EQ(obj_cast<long long>(out), c.value) << c.file;
    }
    std::string date = readFile(fixture("zero-date.bplist"));
    PlistReader::readPlist(date.data(), static_cast<long long>(date.size()), out);
    EXPECT_EQ(obj_cast<Plist::Date>(out).timeAsEpoch(), 978307200);
    std::string real = readFile(fixture("float-real.bplist"));
    PlistReader::readPlist(real.data(), static_cast<long long>(real.size()), out);
    EXPECT_EQ(obj_cast<double>(out), 1.5);
}

TEST(PlistTest, XMLErrorsHaveTheirMessages)
{
    struct Case {
        std::string xml;
        std::string message;
    } cases[] = {
        {xmlPlist("<dict><string>a</string></dict>"),
         "Plist: XML dictionary key expected but not found"},
        {xmlPlist("<dict><key>A</key></dict>"),
         "Plist: XML dictionary value expected for key Abut not found"},
        {xmlPlist("<dict><key>A</key><key>B</key></dict>"),
         "Plist: XML dictionary value expected for key Abut found another key node"},
        {xmlPlist("<set/>"), "Plist: XML unknown node type set"},
        {"<other/>", "Plist: XML unknown node type "},
        {"<plist><dict>", "Plist: XML parsed with error Start-end tags mismatch"},
        {"1234567", "Plist: XML parsed with error No document element found"},
        {xmlPlist("<date>yesterday</date>"), "Plist::Date::set() date invalid"},
        {xmlPlist(deepArrays(600)), "Plist: nesting too deep"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(errorOf(c.xml), c.message) << c.xml.substr(0, 80);
    }
    EXPECT_EQ(errorOf(""), "Plist: Empty plist data");
    Plist::Object out;
    EXPECT_THROW(PlistReader::readPlist(nullptr, 4, out), Plist::Error);
}

TEST(PlistTest, XMLValues)
{
    dictionary_type d = readDict(
        xmlPlist("<dict><key>A</key><string>x</string><key>A</key><string>y</string>"
                 "<key>s</key><string/><key>i</key><integer/><key>d</key><data/>"
                 "<key>n</key><integer> 42abc</integer><key>r</key><real>1e3</real>"
                 "<key>amp</key><string>a &amp; <![CDATA[b]]></string>"
                 "<key>t</key><true/><key>date</key><date>2001-01-01T00:00:00Z</date></dict>"));
    EXPECT_EQ(obj_cast<std::string>(d.at("A")), "y");
    EXPECT_EQ(obj_cast<std::string>(d.at("s")), "");
    EXPECT_EQ(obj_cast<long long>(d.at("i")), 0);
    EXPECT_TRUE(obj_cast<Plist::data_type>(d.at("d")).empty());
    EXPECT_EQ(obj_cast<long long>(d.at("n")), 42);
    EXPECT_EQ(obj_cast<double>(d.at("r")), 1000.0);
    EXPECT_EQ(obj_cast<std::string>(d.at("amp")), "a & "); // the text of the first child only
    EXPECT_TRUE(obj_cast<bool>(d.at("t")));
    Plist::Date date = obj_cast<Plist::Date>(d.at("date"));
    EXPECT_EQ(date.timeAsEpoch(), 978307200);
    EXPECT_EQ(date.timeAsXMLConvention(), "2001-01-01T00:00:00Z");
    EXPECT_EQ(date.timeAsAppleEpoch(), 0.0);
}

TEST(PlistTest, UTF16XMLIsDetected)
{
    std::string utf8 = xmlPlist("<dict><key>k</key><string>中</string></dict>");
    std::u16string wide;
    // ASCII plus one BMP character: a plain widening gives UTF-16LE.
    for (size_t i = 0; i < utf8.size(); i++) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            wide += static_cast<char16_t>(c);
        } else {
            wide += u'\u4E2D';
            i += 2;
        }
    }
    std::string bytes("\xFF\xFE", 2);
    for (char16_t u : wide) {
        bytes += static_cast<char>(u & 0xFF);
        bytes += static_cast<char>(u >> 8);
    }
    // The declaration says UTF-8 but the byte order mark wins.
    EXPECT_EQ(obj_cast<std::string>(readDict(bytes).at("k")), "中");
}

TEST(PlistTest, NumbersIgnoreTheProcessLocale)
{
    // A decimal-comma locale must not change how reals are read.
    locale_t comma = newlocale(LC_NUMERIC_MASK, "de_DE.UTF-8", static_cast<locale_t>(0));
    ASSERT_NE(comma, static_cast<locale_t>(0)) << "scripts/install-deps makes de_DE.UTF-8";
    locale_t previous = uselocale(comma);
    dictionary_type d = readDict(xmlPlist("<dict><key>r</key><real>2.75</real></dict>"));
    uselocale(previous);
    freelocale(comma);
    EXPECT_EQ(obj_cast<double>(d.at("r")), 2.75);
}

TEST(PlistTest, ObjCastAndTemplateRoots)
{
    Plist::Object number(42LL);
    EXPECT_THROW(obj_cast<std::string>(number), Plist::bad_obj_cast);
    EXPECT_THROW(obj_cast<long long>(Plist::Object()), Plist::bad_obj_cast);
    Plist::Object copy = number;
    copy = std::string("now a string");
    EXPECT_EQ(obj_cast<long long>(number), 42);
    EXPECT_EQ(obj_cast<std::string>(copy), "now a string");

    std::string array = readFile(fixture("array-root.bplist"));
    dictionary_type dict;
    dict["keep"] = Plist::Object(true);
    EXPECT_THROW(PlistReader::readPlist(array.data(), static_cast<long long>(array.size()), dict),
                 Plist::bad_obj_cast);
    EXPECT_EQ(dict.size(), 1u);

    std::istringstream stream(readFile(fixture("sample.xml")));
    dictionary_type fromStream;
    PlistReader::readPlist(stream, fromStream);
    EXPECT_EQ(fromStream.size(), 14u);

    std::istringstream empty("");
    Plist::Object out;
    try {
        PlistReader::readPlist(empty, out);
        ADD_FAILURE() << "empty stream read";
    } catch (const Plist::Error& e) {
        EXPECT_STREQ(e.what(), "Can't read zero length data");
    }
    try {
        PlistReader::readPlist("/nonexistent/none.plist", dict);
        ADD_FAILURE() << "missing file read";
    } catch (const Plist::Error& e) {
        EXPECT_STREQ(e.what(), "Can't open file.");
    }
}

TEST(PlistTest, Base64)
{
    struct Case {
        const char* text;
        std::string bytes;
    } cases[] = {
        {"QUJD", "ABC"}, {"Q U\nJ\tD", "ABC"},      {"QUI=", "AB"}, {"QU==", "A"},
        {"QUI", ""},     {"QUJDQUI=QUJD", "ABCAB"}, {"=QUJD", ""},  {"", ""},
    };
    for (const auto& c : cases) {
        std::vector<char> out = Plist::Base64Helper::base64Decode(c.text);
        EXPECT_EQ(std::string(out.begin(), out.end()), c.bytes) << c.text;
    }
    std::string encoded;
    Plist::Base64Helper::base64Encode(encoded, std::vector<char>{'A', 'B'});
    EXPECT_EQ(encoded, "QUI=");
    Plist::Base64Helper::base64Encode(encoded, std::vector<char>(54, 'a'));
    ASSERT_EQ(encoded.size(), 73u);
    EXPECT_EQ(encoded.back(), '\n');
    std::vector<char> round = Plist::Base64Helper::base64Decode(encoded.c_str());
    EXPECT_EQ(round, std::vector<char>(54, 'a'));
}

TEST(PlistTest, DatesAreUTCWhateverTheZone)
{
    const char* old = getenv("TZ");
    std::string saved = old ? old : "";
    setenv("TZ", "America/New_York", 1);
    tzset();
    Plist::Date date(3, 10, 2024, 2, 30, 0, true); // a local-time gap in New York
    Plist::Date xml;
    xml.setTimeFromXMLConvention("2001-01-01T00:00:00Z");
    if (old) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
    EXPECT_EQ(date.timeAsXMLConvention(), "2024-03-10T02:30:00Z");
    EXPECT_EQ(xml.timeAsEpoch(), 978307200);
    EXPECT_THROW(Plist::Date(1, 1, 1900, 0, 0, 0, true), Plist::Error);
    Plist::Date a(1, 1, 2020, 0, 0, 0, true);
    Plist::Date b(1, 1, 2020, 0, 0, 5, true);
    EXPECT_EQ(b.secondsSinceDate(a), 5);
    EXPECT_TRUE(b > a);
    EXPECT_EQ(Plist::Date::compare(a, b), -1);
    Plist::Date apple;
    apple.setTimeFromAppleEpoch(-0.9);
    EXPECT_EQ(apple.timeAsEpoch(), 978307200);
}

} // namespace
