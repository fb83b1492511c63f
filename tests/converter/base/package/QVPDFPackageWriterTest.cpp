// The package base of the office writers: the parts every package has, byte for byte; the
// private work folder; the first failure kept against later ones and other threads; and the
// zip that either leaves a complete archive or nothing.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "converter/base/package/QVPDFPackageWriter.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVString.h"
#include "tests/support/FolderNames.h"
#include "tests/support/ReadFile.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::writeFile;

// Starts with the UTF-8 byte order mark, which the parts must carry too since they are compared
// byte for byte. It is a std::string so that literals can be added to it, and it must stay above
// the case table, which is built from it at start-up in order of definition.
const std::string kHead =
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>";

// Uses lstat, so a link counts as existing even when its target does not. Every lstat error reads
// as absent, not just a missing name.
bool exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

std::string textOf(QVString* s)
{
    // The work folder is null until one has been made; a null character pointer becomes an empty
    // string here, because building a std::string from null is undefined.
    const char* chars = QVString::CharsOf(s);
    return chars != nullptr ? chars : "";
}

// A package writer whose work folder stands beside tmp/relative.
class PackageWriterTest : public ::testing::Test {
protected:
    // A fatal failure here makes the test framework skip the test body, so no test runs with paths
    // based on a folder that was not made.
    void SetUp() override { ASSERT_TRUE(tmp.ok()); }

    // Relative must begin with a slash, as it is simply appended: "/book.xlsx" becomes the
    // temporary folder's path plus "/book.xlsx". The string is autoreleased, so callers do not
    // release it and may use it as long as the fixture's pool lives.
    QVString* path(const std::string& relative)
    {
        const std::string full = tmp.path() + relative;
        auto* s = new QVString(static_cast<long>(full.size()), full.c_str());
        s->autorelease();
        return s;
    }

    // Members are destroyed in reverse order, so the temporary folder goes first and the strings
    // handed out by path() stay valid until after that.
    QVAutoReleasePoolScope pool;
    TempFolder tmp{"vc-package"};
};

// ---------------------------------------------------------------------------------------------
// The parts every package has

struct PartCase {
    // Also becomes part of the generated test's name, so it must be unique in the table and hold
    // only letters, digits and underscores.
    const char* name;
    // Creator, last editor and company, in that order. An empty or null creator or editor leaves
    // its element out of the core part.
    QVPDFDocumentMetadata metadata;
    // Makes the one call under test on a writer that already has its metadata and its work folder;
    // false fails the case.
    std::function<bool(QVPDFPackageWriter&)> write;
    // Path inside the work folder, with a leading slash because it is appended to the folder's
    // path.
    const char* part;
    std::string expected; // "@NOW@" stands for the UTC time of writing
};

// The test framework finds this by argument-dependent lookup and prints the case's name in its
// messages; without it the struct would be shown as raw bytes.
void PrintTo(const PartCase& c, std::ostream* os)
{
    *os << c.name;
}

const char* const kCoreOpen =
    "<cp:coreProperties "
    "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
    "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
    "xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">";
// The marker stands here twice and both places get the same time, so a part whose two dates differ
// fails the comparison.
const char* const kCoreDates =
    "<dcterms:created xsi:type=\"dcterms:W3CDTF\">@NOW@</dcterms:created>"
    "<dcterms:modified xsi:type=\"dcterms:W3CDTF\">@NOW@</dcterms:modified></cp:coreProperties>";
const char* const kAppOpen =
    "<Properties "
    "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\" "
    "xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\">";
// Comes after the company and before the optional version, which is why the closing tag is not
// part of it.
const char* const kAppClose = "<LinksUpToDate>false</LinksUpToDate><SharedDoc>false</SharedDoc>"
                              "<HyperlinksChanged>false</HyperlinksChanged>";

// Each row pairs one call with the complete text of the part it must write. Spaces, attribute
// order and escaping all count, so a change in the writer's output needs the same change here.
const PartCase kParts[] = {
    {"RootRelationships",
     {},
     [](QVPDFPackageWriter& w) { return w.writeRootRelationships("word/document.xml"); },
     "/_rels/.rels",
     kHead +
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
         "officeDocument\" Target=\"word/document.xml\"/>"
         "<Relationship Id=\"rId2\" "
         "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/"
         "core-properties\" Target=\"docProps/core.xml\"/>"
         "<Relationship Id=\"rId3\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
         "extended-properties\" Target=\"docProps/app.xml\"/></Relationships>"},
    {"RootRelationshipsInTheCallersOrderWithTheirIds",
     {},
     [](QVPDFPackageWriter& w) {
         // A copy of the stock entry with an id of its own. The entries around it have none and
         // are numbered by position, so the third becomes rId3 although just one id was generated
         // before it.
         QVPDFPackageWriter::Relationship core = QVPDFPackageWriter::CorePropertiesRelationship();
         core.id = "core";
         return w.writeRootRelationships(
             {QVPDFPackageWriter::AppPropertiesRelationship(), core,
              QVPDFPackageWriter::OfficeDocumentRelationship("word/document.xml")});
     },
     "/_rels/.rels",
     kHead +
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
         "extended-properties\" Target=\"docProps/app.xml\"/>"
         "<Relationship Id=\"core\" "
         "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/"
         "core-properties\" Target=\"docProps/core.xml\"/>"
         "<Relationship Id=\"rId3\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
         "officeDocument\" Target=\"word/document.xml\"/></Relationships>"},
    {"RelationshipsWithExplicitAndPositionalIds",
     {},
     [](QVPDFPackageWriter& w) {
         // A positional id counts every entry before it, those with their own id too.
         return w.writeRelationships("/word/_rels/document.xml.rels",
                                     {{"urn:t:styles", "styles.xml", "rId_1"},
                                      {"urn:t:image", "media/a&b.png", "rId_Zq4x"},
                                      {"urn:t:settings", "settings.xml"}});
     },
     "/word/_rels/document.xml.rels",
     kHead +
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId_1\" Type=\"urn:t:styles\" Target=\"styles.xml\"/>"
         "<Relationship Id=\"rId_Zq4x\" Type=\"urn:t:image\" Target=\"media/a&amp;b.png\"/>"
         "<Relationship Id=\"rId3\" Type=\"urn:t:settings\" Target=\"settings.xml\"/>"
         "</Relationships>"},
    {"ContentTypesInTheOrderGiven",
     {},
     [](QVPDFPackageWriter& w) {
         using T = QVPDFPackageWriter::ContentType;
         // Overrides and defaults are mixed on purpose: the writer must keep the caller's order
         // and not group the two kinds.
         return w.writeContentTypes(
             {{T::Override, "/word/document.xml", "application/x-main"},
              {T::Default, "rels", QVPDFPackageWriter::kRelationshipsContentType},
              {T::Override, QVPDFPackageWriter::kCorePropertiesPart,
               QVPDFPackageWriter::kCorePropertiesContentType},
              {T::Default, "png", "image/png"}});
     },
     "/[Content_Types].xml",
     kHead + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
             "<Override PartName=\"/word/document.xml\" ContentType=\"application/x-main\"/>"
             "<Default Extension=\"rels\" "
             "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
             "<Override PartName=\"/docProps/core.xml\" "
             "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
             "<Default Extension=\"png\" ContentType=\"image/png\"/></Types>"},
    {"CoreWithEverySetting",
     {"Ann Writer", "Bo <Editor>", "unused here"},
     [](QVPDFPackageWriter& w) { return w.writeCoreProperties("Q&A.xlsx", "3"); },
     "/docProps/core.xml",
     kHead + kCoreOpen +
         "<dc:title>Q&amp;A.xlsx</dc:title><dc:creator>Ann Writer</dc:creator>"
         "<cp:lastModifiedBy>Bo &lt;Editor&gt;</cp:lastModifiedBy><cp:revision>3</cp:revision>" +
         kCoreDates},
    {"CoreWithEmptySettingsHoldsTitleAndDates",
     {"", nullptr, ""},
     [](QVPDFPackageWriter& w) { return w.writeCoreProperties("report.xlsx"); },
     "/docProps/core.xml",
     kHead + kCoreOpen + "<dc:title>report.xlsx</dc:title>" + kCoreDates},
    {"AppWithHeadingsTitlesAndVersion",
     {"", "", "Ledger & Co"},
     [](QVPDFPackageWriter& w) {
         // Each heading pair gives two variants, a label and a count, so two pairs make a vector
         // of size 4. The three titles match the counts 1 + 2. The company comes from the
         // metadata, with its ampersand escaped.
         QVPDFPackageWriter::AppProperties p;
         p.beforeApplication = {{"TotalTime", "7"}};
         p.application = "Slides";
         p.afterApplication = {{"ScaleCrop", "false"}};
         p.headingPairs = {{"Theme", 1}, {"Slide Titles", 2}};
         p.titlesOfParts = {"Office Theme", "Slide 1", "Slide 2"};
         p.appVersion = "12.0000";
         return w.writeAppProperties(p);
     },
     "/docProps/app.xml",
     kHead + kAppOpen +
         "<TotalTime>7</TotalTime><Application>Slides</Application><ScaleCrop>false</ScaleCrop>"
         "<HeadingPairs><vt:vector size=\"4\" baseType=\"variant\">"
         "<vt:variant><vt:lpstr>Theme</vt:lpstr></vt:variant><vt:variant><vt:i4>1</vt:i4></"
         "vt:variant>"
         "<vt:variant><vt:lpstr>Slide Titles</vt:lpstr></vt:variant>"
         "<vt:variant><vt:i4>2</vt:i4></vt:variant></vt:vector></HeadingPairs>"
         "<TitlesOfParts><vt:vector size=\"3\" baseType=\"lpstr\"><vt:lpstr>Office Theme</vt:lpstr>"
         "<vt:lpstr>Slide 1</vt:lpstr><vt:lpstr>Slide 2</vt:lpstr></vt:vector></TitlesOfParts>"
         "<Manager>Microsoft</Manager><Company>Ledger &amp; Co</Company>" +
         kAppClose + "<AppVersion>12.0000</AppVersion></Properties>"},
    {"AppWithItsOwnCompanyAndNoHeadings",
     {"", "", "the setting"},
     [](QVPDFPackageWriter& w) {
         QVPDFPackageWriter::AppProperties p;
         p.application = "Words";
         // With this set, the given company is written in place of the one from the metadata, "the
         // setting". The heading, title and version fields stay empty, and their elements are then
         // missing from the part.
         p.hasCompany = true;
         p.company = "Given";
         return w.writeAppProperties(p);
     },
     "/docProps/app.xml",
     kHead + kAppOpen + "<Application>Words</Application><Manager>Microsoft</Manager>" +
         "<Company>Given</Company>" + kAppClose + "</Properties>"},
};

// Joins the folder and pool of the fixture with one row of the table for each test.
class PackageParts : public PackageWriterTest, public ::testing::WithParamInterface<PartCase> { };

TEST_P(PackageParts, AreWrittenByteForByte)
{
    const PartCase& c = GetParam();
    QVPDFPackageWriter writer;
    writer.setMetadata(c.metadata);
    ASSERT_TRUE(writer.makeWorkFolder(path("/book.xlsx")));
    // The clock is read on both sides of the call, since the writer takes the time somewhere in
    // between and a second may pass during it.
    const time_t before = time(nullptr);
    ASSERT_TRUE(c.write(writer));
    const time_t after = time(nullptr);
    std::string bytes = readFile(textOf(writer.workFolder()) + c.part);

    // Both dates are the same UTC time of the writing, in W3CDTF.
    const std::regex date("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ");
    std::smatch match;
    std::string expected = c.expected;
    if (expected.find("@NOW@") != std::string::npos) {
        // The match refers into bytes, which must therefore stay unchanged until the date has been
        // copied out.
        ASSERT_TRUE(std::regex_search(bytes, match, date)) << bytes;
        const std::string now = match.str();
        std::set<std::string> allowed;
        // Lists every second from before to after in the expected format. A call running from
        // 10:00:00 to 10:00:01 allows two texts, so crossing a second does not fail the test.
        for (time_t t = before; t <= after; ++t) {
            struct tm utc = {};
            char text[32] = {};
            gmtime_r(&t, &utc);
            strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
            allowed.insert(text);
        }
        EXPECT_EQ(allowed.count(now), 1u) << now;
        // Puts the first date found in place of both markers; the comparison below then also
        // proves that the second date is the same.
        expected = std::regex_replace(expected, std::regex("@NOW@"), now);
    }
    EXPECT_EQ(bytes, expected);
    EXPECT_FALSE(writer.hasError());
    writer.removeWorkFolder();
}

// Turns each row of the table into a test of its own, named after the row, so one can be run or
// fail alone.
INSTANTIATE_TEST_SUITE_P(Parts, PackageParts, ::testing::ValuesIn(kParts),
                         [](const ::testing::TestParamInfo<PartCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(PackageWriterTest, MetadataBelongsToTheWriterItWasGiven)
{
    QVPDFPackageWriter given;
    given.setMetadata({"Ann Writer", "Bo Editor", "Ledger & Co"});
    QVPDFPackageWriter other;
    ASSERT_TRUE(given.makeWorkFolder(path("/given.xlsx")));
    // Both writers are alive at once and their calls are interleaved, so metadata kept in shared
    // state would show up in the wrong package.
    ASSERT_TRUE(other.makeWorkFolder(path("/other.xlsx")));
    ASSERT_TRUE(given.writeCoreProperties("given") && given.writeAppProperties({}));
    ASSERT_TRUE(other.writeCoreProperties("other") && other.writeAppProperties({}));
    const std::string givenCore = readFile(textOf(given.workFolder()) + "/docProps/core.xml");
    const std::string otherCore = readFile(textOf(other.workFolder()) + "/docProps/core.xml");
    EXPECT_NE(givenCore.find("<dc:creator>Ann Writer</dc:creator>"), std::string::npos);
    EXPECT_NE(readFile(textOf(given.workFolder()) + "/docProps/app.xml")
                  .find("<Company>Ledger &amp; Co</Company>"),
              std::string::npos);
    // The other writer was given nothing: the empty defaults.
    EXPECT_EQ(otherCore.find("dc:creator"), std::string::npos) << otherCore;
    EXPECT_EQ(otherCore.find("cp:lastModifiedBy"), std::string::npos) << otherCore;
    // Unlike the creator and the last editor, an empty company keeps its element and just has no
    // text.
    EXPECT_NE(
        readFile(textOf(other.workFolder()) + "/docProps/app.xml").find("<Company></Company>"),
        std::string::npos);
    given.removeWorkFolder();
    other.removeWorkFolder();
}

TEST_F(PackageWriterTest, APartThatCannotBeWrittenAnswersFalse)
{
    QVPDFPackageWriter writer;
    ASSERT_TRUE(writer.makeWorkFolder(path("/book.xlsx")));
    // A file where the part's folder belongs.
    ASSERT_TRUE(writeFile(textOf(writer.workFolder()) + "/docProps", "x"));
    // The file named docProps stands where both property parts need a folder, so both calls fail.
    EXPECT_FALSE(writer.writeCoreProperties("book.xlsx"));
    EXPECT_FALSE(writer.writeAppProperties({}));
    // This part goes into another folder and still succeeds: a part that could not be written does
    // not block the ones after it.
    EXPECT_TRUE(writer.writeRootRelationships("xl/workbook.xml"));
    writer.removeWorkFolder();
}

TEST_F(PackageWriterTest, ARepeatedRelationshipIdFailsAndWritesNothing)
{
    using R = QVPDFPackageWriter::Relationship;
    // In the second case the entry without an id stands second and would be called rId2, which the
    // first has taken. In the third the first entry becomes rId1 by position, and the explicit
    // rId1 after it clashes.
    struct Case {
        const char* name;
        std::vector<R> list;
        const char* id;
    } cases[] = {
        {"two explicit", {{"urn:a", "a.xml", "rId_7"}, {"urn:b", "b.xml", "rId_7"}}, "rId_7"},
        {"explicit then positional", {{"urn:a", "a.xml", "rId2"}, {"urn:b", "b.xml"}}, "rId2"},
        {"positional then explicit", {{"urn:a", "a.xml"}, {"urn:b", "b.xml", "rId1"}}, "rId1"},
    };
    for (const Case& c : cases) {
        QVPDFPackageWriter writer;
        ASSERT_TRUE(writer.makeWorkFolder(path("/book.xlsx")));
        // The ids are checked across the whole list, generated ones included, and a clash is
        // recorded as the package's failure.
        EXPECT_FALSE(writer.writeRootRelationships(c.list)) << c.name;
        ASSERT_NE(writer.endFailureMessage(), nullptr) << c.name;
        EXPECT_EQ(std::string(writer.endFailureMessage()),
                  std::string("The relationships part /_rels/.rels would name the id ") + c.id +
                      " twice.")
            << c.name;
        // Not even the _rels folder exists, so the check must come before anything is made on
        // disk.
        EXPECT_TRUE(testsupport::namesIn(textOf(writer.workFolder())).empty()) << c.name;
        writer.removeWorkFolder();
    }
}

// ---------------------------------------------------------------------------------------------
// Work folder

TEST_F(PackageWriterTest, WorkFolderIsPrivateAndTakesAFreeName)
{
    // The work folder's first choice: the destination's name with a dot before it, in the same
    // folder.
    const std::string base = tmp.path() + "/.book.xlsx";
    struct Case {
        const char* name;
        // A fatal assertion inside one of these lambdas leaves the lambda alone, not the test, so
        // the checks after the call still run.
        std::function<void()> occupy;
        std::string expected;
    } cases[] = {
        {"free", [] {}, base},
        {"taken by a file", [&] { ASSERT_TRUE(writeFile(base, "keep")); }, base + "-2"},
        {"taken by a folder and a dangling link",
         [&] {
             ASSERT_EQ(mkdir(base.c_str(), 0755), 0);
             // The link's target does not exist. A check that follows links would take -2 for
             // free, while the right answer is to go on to -3.
             ASSERT_EQ(symlink((tmp.path() + "/nowhere").c_str(), (base + "-2").c_str()), 0);
         },
         base + "-3"},
    };
    for (const Case& c : cases) {
        // Clears what the case before put on these two names. The folder the writer made itself is
        // removed by the writer at the end of each round.
        testsupport::removeTree(base);
        testsupport::removeTree(base + "-2");
        c.occupy();
        QVPDFPackageWriter writer;
        ASSERT_TRUE(writer.makeWorkFolder(path("/book.xlsx"))) << c.name;
        EXPECT_EQ(textOf(writer.workFolder()), c.expected) << c.name;
        EXPECT_TRUE(writer.ownsWorkFolder()) << c.name;
        struct stat st;
        ASSERT_EQ(lstat(c.expected.c_str(), &st), 0) << c.name;
        EXPECT_TRUE(S_ISDIR(st.st_mode)) << c.name;
        // No access for group or others while the document's parts lie there unpacked.
        EXPECT_EQ(st.st_mode & 0777, 0700u) << c.name;
        writer.removeWorkFolder();
        EXPECT_FALSE(exists(c.expected)) << c.name;
        // What held the name before is not this run's and stays.
        if (c.expected != base) {
            // When the first choice was taken, removing the work folder must not touch the file or
            // folder that held that name.
            EXPECT_TRUE(exists(base)) << c.name;
        }
    }
}

TEST_F(PackageWriterTest, WorkFolderThatCannotBeMadeIsTheFailure)
{
    // The first destination ends in a slash and so has no last name; the second has one, but its
    // parent folder is missing. The two give different messages.
    struct Case {
        const char* destination;
        std::string message;
    } cases[] = {
        {"/", "The destination has no file name."},
        {"/missing/book.xlsx", "The work folder beside " + tmp.path() +
                                   "/missing/book.xlsx could not be created: No such file or "
                                   "directory."},
    };
    for (const Case& c : cases) {
        QVPDFPackageWriter writer;
        EXPECT_FALSE(writer.makeWorkFolder(path(c.destination))) << c.destination;
        // The folder stays null after a failure, so callers must check the result before building
        // part paths from it.
        EXPECT_EQ(writer.workFolder(), nullptr);
        ASSERT_NE(writer.endFailureMessage(), nullptr);
        EXPECT_EQ(std::string(writer.endFailureMessage()), c.message);
    }
}

TEST_F(PackageWriterTest, AFolderThatBecameTheOutputIsNeverRemoved)
{
    QVPDFPackageWriter writer;
    ASSERT_TRUE(writer.makeWorkFolder(path("/sheets")));
    // Copied before the writer gives the folder up, so the check below does not depend on what the
    // writer still holds.
    const std::string work = textOf(writer.workFolder());
    writer.disownWorkFolder();
    // After disowning, this call must leave the disk alone: the folder is now the finished output.
    writer.removeWorkFolder();
    EXPECT_TRUE(exists(work));
}

// ---------------------------------------------------------------------------------------------
// First failure

TEST_F(PackageWriterTest, FirstFailureWinsAndFailWriteNamesFolderAndReason)
{
    QVPDFPackageWriter writer;
    EXPECT_FALSE(writer.hasError());
    // Null, not an empty text, means that nothing has failed.
    EXPECT_EQ(writer.endFailureMessage(), nullptr);
    ASSERT_TRUE(writer.makeWorkFolder(path("/book.xlsx")));
    // Set by hand because failWrite takes its reason from errno. Another library call between this
    // line and the next could change the value and with it the expected text.
    errno = ENOSPC;
    writer.failWrite("The styles could not be written");
    const char* first = writer.endFailureMessage();
    writer.fail("A later failure.");
    writer.failWrite("Another part");
    EXPECT_TRUE(writer.hasError());
    // Both sides are character pointers, so this compares addresses: later failures must not
    // replace or rebuild the stored text, and a pointer fetched earlier stays usable.
    EXPECT_EQ(writer.endFailureMessage(), first);
    EXPECT_EQ(std::string(first), "The styles could not be written in " + tmp.path() +
                                      "/.book.xlsx: No space left on device.");
    writer.removeWorkFolder();
}

TEST_F(PackageWriterTest, ConcurrentFailuresKeepExactlyOneWholeMessage)
{
    QVPDFPackageWriter writer;
    constexpr int kThreads = 8;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&writer, t] {
            // One letter per thread, 200 times: thread 0 sends only a's, thread 1 only b's. A
            // message mixed from two threads would hold two letters, and a cut one would be
            // shorter.
            const std::string message(200, static_cast<char>('a' + t));
            for (int i = 0; i < 200; ++i) {
                // Repeated so that the threads overlap; one call each could easily run one after
                // the other and hide a race.
                writer.fail(message);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    ASSERT_TRUE(writer.hasError());
    ASSERT_NE(writer.endFailureMessage(), nullptr);
    const std::string kept = writer.endFailureMessage();
    ASSERT_EQ(kept.size(), 200u);
    // Which thread wins is open, so the text is compared with its own first letter repeated.
    EXPECT_EQ(kept, std::string(200, kept[0]));
    writer.fail("after the threads");
    EXPECT_EQ(std::string(writer.endFailureMessage()), kept);
}

// ---------------------------------------------------------------------------------------------
// Zip or fail

TEST_F(PackageWriterTest, ZipThatCannotBeWrittenFailsLeavesNoArchiveAndKeepsTheWork)
{
    ASSERT_TRUE(writeFile(tmp.path() + "/plain", "a file, not a folder"));
    // An archive is built beside this one, then cannot take the folder's name.
    ASSERT_EQ(mkdir((tmp.path() + "/taken.xlsx").c_str(), 0700), 0);
    ASSERT_TRUE(writeFile(tmp.path() + "/taken.xlsx/keep", "x"));
    // Four ways to fail: a missing parent folder, a file as the parent, a place where the system
    // allows no new file, and a name held by a folder that is not empty.
    const std::string destinations[] = {tmp.path() + "/missing/book.xlsx",
                                        tmp.path() + "/plain/book.xlsx",
                                        "/proc/vc-package-test.xlsx", tmp.path() + "/taken.xlsx"};
    for (const std::string& destination : destinations) {
        QVPDFPackageWriter writer;
        // The work folder belongs to a destination that does work, so the failure comes from the
        // zip step alone.
        ASSERT_TRUE(writer.makeWorkFolder(path("/book.xlsx")));
        const std::string work = textOf(writer.workFolder());
        ASSERT_TRUE(writer.writeRootRelationships("xl/workbook.xml"));
        // These paths are already complete, so path(), which would put the temporary folder before
        // them, is not used. The string is the test's own and is released after the call.
        auto* target = new QVString(static_cast<long>(destination.size()), destination.c_str());
        EXPECT_FALSE(writer.zipWorkFolderInto(target, "The workbook could not be written to"))
            << destination;
        target->release();
        // The parts survive a failed zip; removing them is left to the caller, as done at the end
        // of this loop.
        EXPECT_TRUE(exists(work + "/_rels/.rels")) << destination;
        ASSERT_NE(writer.endFailureMessage(), nullptr);
        // Searching backwards from position 0 is a test for a prefix. The reason after the colon
        // differs between destinations and is not compared.
        EXPECT_EQ(std::string(writer.endFailureMessage())
                      .rfind("The workbook could not be written to " + destination + ": ", 0),
                  0u)
            << writer.endFailureMessage();
        writer.removeWorkFolder();
        // Nothing half-written is left anywhere: only what was there before.
        EXPECT_EQ(testsupport::namesIn(tmp.path()),
                  (std::vector<std::string>{"plain", "taken.xlsx"}))
            << destination;
        // The folder in the way keeps its content, so the archive did not replace it or land
        // inside it.
        EXPECT_EQ(testsupport::namesIn(tmp.path() + "/taken.xlsx"),
                  std::vector<std::string>{"keep"});
    }
}

TEST_F(PackageWriterTest, ZipReplacesAnEarlierFileAndRemovesTheWork)
{
    const std::string destination = tmp.path() + "/book.xlsx";
    ASSERT_TRUE(writeFile(destination, "an earlier output"));
    QVPDFPackageWriter writer;
    ASSERT_TRUE(writer.makeWorkFolder(path("/book.xlsx")));
    // Taken before the zip, because a successful zip removes the work folder.
    const std::string work = textOf(writer.workFolder());
    ASSERT_TRUE(writer.writeRootRelationships("xl/workbook.xml"));
    ASSERT_TRUE(writer.writeCoreProperties("book.xlsx"));
    EXPECT_TRUE(
        writer.zipWorkFolderInto(path("/book.xlsx"), "The workbook could not be written to"));
    EXPECT_FALSE(writer.hasError());
    // Success cleans up by itself, so no removeWorkFolder call is needed here, in contrast to the
    // failing case above.
    EXPECT_FALSE(exists(work));

    // An independent program reads the archive back and checks each entry's checksum. The test
    // therefore needs unzip on the machine.
    const testsupport::RunResult test = testsupport::runProgram({"unzip", "-t", destination});
    EXPECT_EQ(test.status, 0) << test.out << test.err;
    EXPECT_NE(test.out.find("_rels/.rels"), std::string::npos) << test.out;
    EXPECT_NE(test.out.find("docProps/core.xml"), std::string::npos) << test.out;
}

// ---------------------------------------------------------------------------------------------
// Files put into the package as they are

TEST_F(PackageWriterTest, AResourceIsCopiedByteForByteAndAMissingOneIsTheFailure)
{
    // A resource root of the test's own: the bytes of the part are those of the bundled file.
    const std::string root = tmp.path() + "/root";
    // Holds a carriage return, a zero byte and a byte that is not valid UTF-8, so treating the
    // file as text or as a C string would show. The zero is added as a single character because a
    // literal would end at it.
    const std::string bytes = std::string("<a:theme name=\"T\">\r\n") + '\0' + "\xFF</a:theme>";
    // Parents come before their children, as mkdir makes one level at a time; the empty entry
    // makes the root itself.
    for (const char* folder : {"", "/Resources.bundle", "/Resources.bundle/Test.bundle"}) {
        ASSERT_EQ(mkdir((root + folder).c_str(), 0700), 0) << folder;
    }
    ASSERT_TRUE(writeFile(root + "/Resources.bundle/Test.bundle/theme1.xml", bytes));
    // A folder with a file's name, for the case below where the path exists but is not a regular
    // file.
    ASSERT_EQ(mkdir((root + "/Resources.bundle/Test.bundle/folder.xml").c_str(), 0700), 0);
    // Points the resource lookup at the test's root, so it has to stand before the first copy.
    testsupport::ScopedEnvironment resources("VELLUMCORE_RESOURCE_ROOT", root.c_str());

    QVPDFPackageWriter writer;
    ASSERT_TRUE(writer.makeWorkFolder(path("/book.xlsx")));
    const std::string work = textOf(writer.workFolder());
    // The last two arguments are the failure texts: one for a resource that is missing, one for a
    // part that cannot be written.
    EXPECT_TRUE(writer.copyResource("/Resources.bundle/Test.bundle/theme1.xml",
                                    "/xl/theme/theme1.xml", "missing", "unwritten"));
    EXPECT_EQ(readFile(work + "/xl/theme/theme1.xml"), bytes);
    EXPECT_FALSE(writer.hasError());

    // Neither a missing file nor a folder of that name is a resource; nothing is written.
    for (const char* resource :
         {"/Resources.bundle/Test.bundle/gone.xml", "/Resources.bundle/Test.bundle/folder.xml"}) {
        // A new writer for each case, because a writer keeps its first failure and would answer
        // the second case with the text of the first.
        QVPDFPackageWriter missing;
        ASSERT_TRUE(missing.makeWorkFolder(path("/other.xlsx")));
        EXPECT_FALSE(missing.copyResource(resource, "/ppt/theme/theme1.xml",
                                          "The resource gone.xml is missing.", "unwritten"))
            << resource;
        ASSERT_NE(missing.endFailureMessage(), nullptr) << resource;
        EXPECT_EQ(std::string(missing.endFailureMessage()), "The resource gone.xml is missing.");
        // The part's folder is not made either, so the resource is checked before anything is
        // created.
        EXPECT_TRUE(testsupport::namesIn(textOf(missing.workFolder())).empty()) << resource;
        missing.removeWorkFolder();
    }

    // A part that cannot be written: a file where its folder belongs.
    ASSERT_TRUE(writeFile(work + "/word", "x"));
    // Clears what earlier calls may have left, so that the reason after the colon does not come
    // from one of them.
    errno = 0;
    // The resource is there, so the second text is used, followed by the work folder and a reason.
    // The writer had no failure so far, so this one is kept.
    EXPECT_FALSE(writer.copyResource("/Resources.bundle/Test.bundle/theme1.xml", "/word/theme1.xml",
                                     "missing", "The theme could not be copied"));
    ASSERT_NE(writer.endFailureMessage(), nullptr);
    EXPECT_EQ(std::string(writer.endFailureMessage())
                  .rfind("The theme could not be copied in " + work + ": ", 0),
              0u)
        << writer.endFailureMessage();
    writer.removeWorkFolder();
}

TEST_F(PackageWriterTest, MediaGoIntoTheirFolderOneFileAName)
{
    const std::string scanned = tmp.path() + "/scanned";
    ASSERT_EQ(mkdir(scanned.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((scanned + "/p2").c_str(), 0700), 0);
    ASSERT_TRUE(writeFile(scanned + "/a.png", "first a"));
    // The same name in another folder with other content, so the checks can tell which of the two
    // files was used.
    ASSERT_TRUE(writeFile(scanned + "/p2/a.png", "second a"));
    ASSERT_TRUE(writeFile(scanned + "/b.jpeg", "b"));
    QVPDFPackageWriter writer;
    ASSERT_TRUE(writer.makeWorkFolder(path("/doc.docx")));
    const std::string work = textOf(writer.workFolder());
    // Two files of one name give one part, the first one's: the parts name the picture by it.
    // An entry without a file is passed over.
    EXPECT_TRUE(writer.moveMedia("/word/media", {{scanned + "/a.png", "a.png"},
                                                 {"", "c.png"},
                                                 {scanned + "/p2/a.png", "a.png"},
                                                 {scanned + "/b.jpeg", "b.jpeg"}}));
    EXPECT_FALSE(writer.hasError());
    EXPECT_EQ(testsupport::namesIn(work + "/word/media"),
              (std::vector<std::string>{"a.png", "b.jpeg"}));
    EXPECT_EQ(readFile(work + "/word/media/a.png"), "first a");
    EXPECT_EQ(readFile(work + "/word/media/b.jpeg"), "b");
    // The pictures are moved, not copied: a.png and b.jpeg have left the source folder.
    EXPECT_EQ(testsupport::namesIn(scanned), (std::vector<std::string>{"p2"}));
    // The passed-over duplicate is neither moved nor deleted and stays with whoever made it.
    EXPECT_EQ(readFile(scanned + "/p2/a.png"), "second a");

    // Nothing to move makes no folder.
    EXPECT_TRUE(writer.moveMedia("/ppt/media", {}));
    // The target folder is made when there is something to put in it, so an empty list leaves no
    // empty folder in the package.
    EXPECT_FALSE(exists(work + "/ppt"));

    // A file that is gone fails the package with its name.
    EXPECT_FALSE(writer.moveMedia("/ppt/media", {{scanned + "/gone.png", "gone.png"}}));
    ASSERT_NE(writer.endFailureMessage(), nullptr);
    // Only the beginning is compared: the message gives the full source path and the work folder,
    // and the system's reason after them is left open.
    EXPECT_EQ(std::string(writer.endFailureMessage())
                  .rfind("The picture " + scanned + "/gone.png could not be moved in " + work, 0),
              0u)
        << writer.endFailureMessage();
    writer.removeWorkFolder();
}

} // namespace
