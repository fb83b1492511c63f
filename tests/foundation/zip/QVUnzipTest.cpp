/*
 * Exercises the unzip functions on archives from the project's own writer, on fixture files and on
 * archives damaged byte by byte. A typical test opens a handle, asks for item -1 to learn the
 * entry count, sets a base folder, extracts by index to a file or to memory, and closes the
 * handle. Handles of the reader and the writer share one type, but each kind has its own close
 * function. Failures that give no result code, such as a null handle from OpenZip, are read
 * through FormatZipMessageU with code 1, which describes the last result, so that call must come
 * before any other zip call.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "foundation/zip/QVUnzip.h"
#include "foundation/zip/QVZip.h"
#include "tests/foundation/zip/ZipTestSupport.h"
#include "tests/support/FolderNames.h"

using namespace ziptest;

namespace {

// VC_FIXTURES_DIR is a macro that the build has to supply.
const std::string kFixtures = std::string(VC_FIXTURES_DIR) + "/zip";

// Builds repetitive markup that deflates well, with n setting the size. The same n gives the same
// text, so results can be compared byte for byte.
std::string xmlLike(int n)
{
    std::string s = "<?xml version=\"1.0\"?><w:body>";
    for (int i = 0; i < n; i++) {
        s += "<w:p><w:r><w:t>Paragraph " + std::to_string(i) + "</w:t></w:r></w:p>";
    }
    return s + "</w:body>";
}

// The whole entry through memory extraction in pieces of the given size.
ZRESULT extractToMemory(HZIP zip, int index, size_t piece, std::string* out, size_t expected)
{
    out->clear();
    std::vector<char> buffer(piece);
    // The cap ends the loop if the reader keeps answering "more data" forever; the caller then
    // sees kZipInternalError.
    for (int guard = 0; guard < 100000; guard++) {
        const ZRESULT r = UnzipItem(zip, index, buffer.data(), static_cast<unsigned>(piece));
        // "More data" means the buffer was filled completely, so the whole piece is taken.
        if (r == kZipMoreData) {
            out->append(buffer.data(), piece);
        } else {
            // The reader does not say how long the last piece is, so the length follows from the
            // expected size. With 2500 bytes in pieces of 1000, two full pieces leave 500 to
            // append. If more than expected has already arrived, the subtraction wraps to a huge
            // value, a full piece is appended and the caller's comparison fails.
            if (r == kZipOK) {
                out->append(buffer.data(),
                            expected - out->size() < piece ? expected - out->size() : piece);
            }
            return r;
        }
    }
    return kZipInternalError;
}

// A small archive from our writer in memory: a deflated entry and a stored one.
std::string writerArchive(const std::vector<std::pair<std::string, std::string>>& entries)
{
    // The archive must fit into this 1 MiB buffer; the results of ZipAdd are not checked here, so
    // larger test data needs a larger buffer.
    std::vector<char> buffer(1 << 20);
    HZIP zip = CreateZip(buffer.data(), static_cast<unsigned>(buffer.size()), nullptr);
    for (const auto& [name, data] : entries) {
        ZipAdd(zip, name.c_str(), const_cast<char*>(data.data()),
               static_cast<unsigned>(data.size()));
    }
    void* mem = nullptr;
    unsigned long len = 0;
    // The length is fetched while the handle is still open. The bytes lie in our own buffer, so
    // they can be copied after the close.
    ZipGetMemory(zip, &mem, &len);
    CloseZipZ(zip);
    return std::string(buffer.data(), len);
}

} // namespace

TEST(QVUnzip, ArchiveOfOurWriterListsAndExtractsByteForByte)
{
    TempDir dir;
    const std::string root = dir / "src";
    ASSERT_EQ(mkdir(root.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((root + "/word").c_str(), 0755), 0);
    const std::string big = xmlLike(5000);
    ASSERT_TRUE(writeFile(root + "/word/document.xml", big));
    ASSERT_TRUE(writeFile(root + "/word/empty.xml", ""));
    ASSERT_TRUE(writeFile(root + "/Übersicht.txt", "grüße"));
    ASSERT_TRUE(writeFile(root + "/media.zip", noise(3000, 4)));
    // utimensat takes the access time first and the modification time second. The two differ so
    // that a mix-up would show.
    const struct timespec times[2] = {{1600000000, 0}, {1700000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (root + "/word/document.xml").c_str(), times, 0), 0);
    ASSERT_EQ(qv_zip_folder(root.c_str(), (dir / "a.zip").c_str()), 0);

    HZIP zip = OpenZip((dir / "a.zip").c_str(), nullptr);
    ASSERT_NE(zip, nullptr);
    EXPECT_TRUE(IsZipHandleU(zip));
    ZIPENTRY ze;
    ASSERT_EQ(GetZipItem(zip, -1, &ze), kZipOK);
    // Item -1 reports the number of entries in index. The four files count, but the folder "word"
    // gets no entry of its own.
    ASSERT_EQ(ze.index, 4);
    // The target folder is not created beforehand; extraction has to make it, and "word" below it.
    const std::string target = dir / "out";
    ASSERT_EQ(SetUnzipBaseDir(zip, target.c_str()), kZipOK);
    std::set<std::string> names;
    for (int i = 0; i < 4; i++) {
        ASSERT_EQ(GetZipItem(zip, i, &ze), kZipOK);
        EXPECT_EQ(ze.index, i);
        names.insert(ze.name);
        const std::string original = readFile(root + "/" + ze.name);
        EXPECT_EQ(ze.uncompressedSize, static_cast<long>(original.size()));
        // Octal 0100644 is a regular file with rw-r--r-- permissions.
        EXPECT_EQ(ze.attr, 0100644u) << ze.name;
        ASSERT_EQ(UnzipItem(zip, i, ze.name), kZipOK) << ze.name;
        EXPECT_EQ(readFile(target + "/" + ze.name), original) << ze.name;
        std::string viaMemory;
        // Extracts the same entry a second time through the same handle, which shows that an entry
        // can be read again after it was finished.
        EXPECT_EQ(extractToMemory(zip, i, 1000, &viaMemory, original.size()), kZipOK);
        EXPECT_EQ(viaMemory, original);
    }
    // Names are compared as a set because the order in which the folder is walked is not fixed.
    EXPECT_EQ(names, (std::set<std::string>{"word/document.xml", "word/empty.xml", "Übersicht.txt",
                                            "media.zip"}));
    int index = -1;
    ASSERT_EQ(FindZipItem(zip, "word/document.xml", false, &index, &ze), kZipOK);
    EXPECT_EQ(ze.mtime, 1700000000);
    EXPECT_EQ(ze.atime, 1600000000);
    struct stat st;
    // The stored modification time must also be put on the extracted file, not just reported in
    // the entry.
    ASSERT_EQ(stat((target + "/word/document.xml").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 1700000000);
    EXPECT_EQ(CloseZipU(zip), kZipOK);
}

TEST(QVUnzip, ArchiveOfDebianZipListsAndExtracts)
{
    FILE* f = std::fopen((kFixtures + "/debian-zip.zip").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // The test opened this FILE and closes it itself after CloseZipU.
    HZIP zip = OpenZipHandle(f, nullptr);
    ASSERT_NE(zip, nullptr);
    TempDir dir;
    ASSERT_EQ(SetUnzipBaseDir(zip, dir.path().c_str()), kZipOK);
    const std::vector<std::string> expected = {
        "readme.txt", "nested/",     "nested/tiny.bin", "nested/deeper/", "nested/deeper/part.xml",
        "empty.txt",  "emptyfolder/"};
    ZIPENTRY ze;
    ASSERT_EQ(GetZipItem(zip, -1, &ze), kZipOK);
    ASSERT_EQ(ze.index, static_cast<int>(expected.size()));
    for (int i = 0; i < ze.index; i++) {
        // A separate entry is used here because ze.index holds the loop bound, which GetZipItem
        // would overwrite.
        ZIPENTRY item;
        ASSERT_EQ(GetZipItem(zip, i, &item), kZipOK);
        EXPECT_EQ(item.name, expected[i]);
        ASSERT_EQ(UnzipItem(zip, i, item.name), kZipOK) << item.name;
        // A trailing slash marks a folder entry. Extracting it must create the folder, even when
        // it is empty like "emptyfolder/".
        if (expected[i].back() == '/') {
            EXPECT_TRUE(S_ISDIR(item.attr));
            struct stat st;
            EXPECT_EQ(stat((dir / expected[i]).c_str(), &st), 0);
            EXPECT_TRUE(S_ISDIR(st.st_mode));
        } else {
            EXPECT_EQ(readFile(dir / expected[i]), readFile(kFixtures + "/source/" + expected[i]))
                << expected[i];
        }
    }
    EXPECT_EQ(CloseZipU(zip), kZipOK);
    std::fclose(f);
}

TEST(QVUnzip, PasswordProtectedEntries)
{
    const std::string readme = readFile(kFixtures + "/source/readme.txt");
    struct Case {
        const char* password;
        ZRESULT result;
    };
    // A missing password and a wrong one give the same result. Opening succeeds in all three
    // cases, since the password matters only when an entry is extracted.
    for (const Case& c : {Case{nullptr, kZipPasswordRequired}, Case{"wrong", kZipPasswordRequired},
                          Case{"secret", kZipOK}}) {
        HZIP zip = OpenZip((kFixtures + "/debian-zip-pw.zip").c_str(), c.password);
        ASSERT_NE(zip, nullptr);
        std::string out;
        EXPECT_EQ(extractToMemory(zip, 0, 4096, &out, readme.size()), c.result);
        if (c.result == kZipOK) {
            EXPECT_EQ(out, readme);
        }
        CloseZipU(zip);
    }
    char text[64];
    FormatZipMessageU(1, text, sizeof text); // the last call closed the handle successfully
    EXPECT_STREQ(text, "Success");
    // The return value is the length of the message without its terminator: "Correct password
    // required" has 25 characters.
    EXPECT_EQ(FormatZipMessageU(kZipPasswordRequired, text, sizeof text), 25u);
    EXPECT_STREQ(text, "Correct password required");

    // Our writer's encrypted entries (data descriptors, time check byte) read back too.
    TempDir dir;
    const std::string data = xmlLike(50);
    HZIP w = CreateZip((dir / "p.zip").c_str(), "pw");
    ASSERT_EQ(
        ZipAdd(w, "d.xml", const_cast<char*>(data.data()), static_cast<unsigned>(data.size())),
        kZipOK);
    ASSERT_EQ(CloseZipZ(w), kZipOK);
    HZIP zip = OpenZip((dir / "p.zip").c_str(), "pw");
    ASSERT_NE(zip, nullptr);
    std::string out;
    // Pieces of 100 bytes make the decryption continue across many calls, so its state has to
    // survive from one to the next.
    EXPECT_EQ(extractToMemory(zip, 0, 100, &out, data.size()), kZipOK);
    EXPECT_EQ(out, data);
    CloseZipU(zip);
}

TEST(QVUnzip, CorruptedCrcIsAnErrorAndLeavesNoFile)
{
    HZIP zip = OpenZip((kFixtures + "/bad-crc.zip").c_str(), nullptr);
    ASSERT_NE(zip, nullptr);
    TempDir dir;
    ASSERT_EQ(SetUnzipBaseDir(zip, dir.path().c_str()), kZipOK);
    // The checksum is known to be wrong only after all data has been unpacked, so the file already
    // begun has to be removed again. The next line checks that.
    EXPECT_EQ(UnzipItem(zip, 0, "data.txt"), kZipCorrupt);
    EXPECT_FALSE(fileExists(dir / "data.txt"));
    std::string out;
    // The same error must come from the other two routes, memory and an open FILE, after the first
    // attempt has already failed.
    EXPECT_EQ(extractToMemory(zip, 0, 64, &out, 400), kZipCorrupt);
    FILE* sink = std::fopen("/dev/null", "wb");
    EXPECT_EQ(UnzipItemHandle(zip, 0, sink), kZipCorrupt);
    std::fclose(sink);
    char text[64];
    FormatZipMessageU(1, text, sizeof text);
    EXPECT_STREQ(text, "Zipfile is corrupt or not a zipfile");
    CloseZipU(zip);
}

TEST(QVUnzip, EntriesThatClimbOutAreRefusedAndNothingIsWrittenOutside)
{
    TempDir dir;
    const std::string target = dir / "target";
    ASSERT_EQ(mkdir(target.c_str(), 0755), 0);
    HZIP zip = OpenZip((kFixtures + "/evil.zip").c_str(), nullptr);
    ASSERT_NE(zip, nullptr);
    ASSERT_EQ(SetUnzipBaseDir(zip, target.c_str()), kZipOK);
    // These are the names as the reader reports them, already stripped of the parts that lead out
    // of the folder.
    const char* cleaned[] = {"evil.txt", "abs.txt", "good.txt"};
    for (int i = 0; i < 3; i++) {
        ZIPENTRY ze;
        ASSERT_EQ(GetZipItem(zip, i, &ze), kZipOK);
        EXPECT_STREQ(ze.name, cleaned[i]);
        // The first two entries are refused even though the name passed in is the cleaned one, so
        // the decision rests on the stored name. Only the third, with an ordinary name, is
        // extracted.
        EXPECT_EQ(UnzipItem(zip, i, ze.name), i < 2 ? kZipCorrupt : kZipOK) << ze.name;
    }
    // Entry 2 itself extracts well, so these refusals concern the destination name given by the
    // caller: a parent step, a parent step further in, a drive prefix and a leading backslash.
    EXPECT_EQ(UnzipItem(zip, 2, "../climbed.txt"), kZipBadArguments);
    EXPECT_EQ(UnzipItem(zip, 2, "a/../../climbed.txt"), kZipBadArguments);
    EXPECT_EQ(UnzipItem(zip, 2, "C:climbed.txt"), kZipBadArguments);
    EXPECT_EQ(UnzipItem(zip, 2, "\\climbed.txt"), kZipBadArguments);
    EXPECT_EQ(testsupport::namesIn(target), std::vector<std::string>{"good.txt"});
    // The parent folder must still hold nothing but "target", which would not be so if
    // "../climbed.txt" had been written.
    EXPECT_EQ(testsupport::namesIn(dir.path()), std::vector<std::string>{"target"});
    EXPECT_EQ(readFile(target + "/good.txt"), "inside\n");
    CloseZipU(zip);
}

struct UnzipNameCase {
    const char* stored;
    const char* returned;
};

static void PrintTo(const UnzipNameCase& c, std::ostream* os)
{
    *os << c.stored;
}

class QVUnzipNames : public testing::TestWithParam<UnzipNameCase> { };

// The writer stores the name as given, and the test looks at what the reader makes of it. Nothing
// is extracted here.
TEST_P(QVUnzipNames, NamesAreCleanedOfWaysOut)
{
    const std::string z = writerArchive({{GetParam().stored, "x"}});
    HZIP zip = OpenZip(const_cast<char*>(z.data()), static_cast<unsigned>(z.size()), nullptr);
    ASSERT_NE(zip, nullptr);
    ZIPENTRY ze;
    ASSERT_EQ(GetZipItem(zip, 0, &ze), kZipOK);
    EXPECT_STREQ(ze.name, GetParam().returned);
    CloseZipU(zip);
}

// Everything up to and including a ".." step is cut, not resolved: "a/b/.." gives an empty name,
// where resolving would give "a". Dots that are only part of a name stay, as in "..a/b..". Leading
// slashes and a drive prefix are dropped, also when combined, so "//C:/../d" becomes "d".
INSTANTIATE_TEST_SUITE_P(
    Cases, QVUnzipNames,
    testing::Values(UnzipNameCase{"../../x.txt", "x.txt"}, UnzipNameCase{"/etc/x", "etc/x"},
                    UnzipNameCase{"C:\\x", "x"}, UnzipNameCase{"a/../b.txt", "b.txt"},
                    UnzipNameCase{"a/b/..", ""}, UnzipNameCase{"..a/b..", "..a/b.."},
                    UnzipNameCase{"//C:/../d", "d"},
                    UnzipNameCase{"plain/name.xml", "plain/name.xml"}));

TEST(QVUnzip, FindsNamesExactlyOrIgnoringCase)
{
    const std::string z = writerArchive({{"README.TXT", "read me"}, {"docs/Guide.md", "guide"}});
    HZIP zip = OpenZip(const_cast<char*>(z.data()), static_cast<unsigned>(z.size()), nullptr);
    ASSERT_NE(zip, nullptr);
    // Starts at a value that is no valid result, so the -1 checked below must have been written by
    // the failed search.
    int index = 7;
    ZIPENTRY ze;
    EXPECT_EQ(FindZipItem(zip, "readme.txt", false, &index, &ze), kZipNotFound);
    EXPECT_EQ(index, -1);
    ASSERT_EQ(FindZipItem(zip, "readme.txt", true, &index, &ze), kZipOK);
    EXPECT_EQ(index, 0);
    EXPECT_STREQ(ze.name, "README.TXT");
    ASSERT_EQ(FindZipItem(zip, "docs/Guide.md", false, &index, &ze), kZipOK);
    EXPECT_EQ(index, 1);
    // A name of 300 characters, far longer than those stored, must simply not be found.
    EXPECT_EQ(FindZipItem(zip, std::string(300, 'a').c_str(), true, &index, &ze), kZipNotFound);
    CloseZipU(zip);
}

TEST(QVUnzip, CommentAfterAndDataBeforeTheArchive)
{
    const std::string data = xmlLike(100);
    const std::string z = writerArchive({{"a.xml", data}, {"b.zip", "stored"}});
    std::string withComment = z;
    // The archive has no comment, so its last two bytes are the comment length, low byte first.
    // 40000 is 0x9C40, which gives 0x40 and then 0x9C. The reader must now search back past 40000
    // bytes to find the end record.
    withComment[withComment.size() - 2] = static_cast<char>(40000 & 0xFF);
    withComment[withComment.size() - 1] = static_cast<char>(40000 >> 8);
    withComment += std::string(40000, 'c');
    // With 1000 bytes in front, each offset stored in the archive is 1000 too small, and the
    // reader has to work out that shift itself.
    const std::string withPrefix = noise(1000, 8) + z;
    for (const std::string* input : std::vector<const std::string*>{&withComment, &withPrefix}) {
        HZIP zip = OpenZip(const_cast<char*>(input->data()), static_cast<unsigned>(input->size()),
                           nullptr);
        ASSERT_NE(zip, nullptr);
        std::string out;
        EXPECT_EQ(extractToMemory(zip, 0, 333, &out, data.size()), kZipOK);
        EXPECT_EQ(out, data);
        EXPECT_EQ(extractToMemory(zip, 1, 333, &out, 6), kZipOK);
        EXPECT_EQ(out, "stored");
        CloseZipU(zip);
    }
}

// Hostile archives: each damage must fail cleanly, never crash, overrun or report success.
struct UnzipDamageCase {
    const char* label;
    // Changes the bytes of a valid archive in place.
    std::function<void(std::string&)> damage;
    // Says whether OpenZip must still succeed. If so, the damage has to show up when the entries
    // are read.
    bool opens;
};

static void PrintTo(const UnzipDamageCase& c, std::ostream* os)
{
    *os << c.label;
}

class QVUnzipHostile : public testing::TestWithParam<UnzipDamageCase> { };

TEST_P(QVUnzipHostile, FailsCleanly)
{
    const std::string deflated = xmlLike(200);
    std::string z = writerArchive({{"a.xml", deflated}, {"b.gz", "stored bytes"}});
    // Makes sure the archive is sound before the damage, so that a later failure comes from the
    // damage alone.
    const ParsedArchive parsed = parseArchive(z);
    ASSERT_TRUE(parsed.ok);
    GetParam().damage(z);
    HZIP zip = OpenZip(z.data(), static_cast<unsigned>(z.size()), nullptr);
    if (!GetParam().opens) {
        EXPECT_EQ(zip, nullptr);
        char text[64];
        FormatZipMessageU(1, text, sizeof text);
        EXPECT_STREQ(text, "Couldn't create/open file");
        return;
    }
    ASSERT_NE(zip, nullptr);
    TempDir dir;
    SetUnzipBaseDir(zip, dir.path().c_str());
    // A case damages one entry or the directory, and the other entry may still extract. The test
    // therefore asks for at least one failure, not two.
    bool anyFailure = false;
    for (int i = 0; i < 2; i++) {
        std::string out;
        ZIPENTRY ze;
        const ZRESULT item = GetZipItem(zip, i, &ze);
        const ZRESULT memory = extractToMemory(zip, i, 64, &out, i == 0 ? deflated.size() : 12);
        const ZRESULT file = UnzipItem(zip, i, i == 0 ? "a.xml" : "b.gz");
        // Extraction to memory and to a file must agree on success for each entry.
        EXPECT_EQ(memory == kZipOK, file == kZipOK);
        if (memory != kZipOK || item != kZipOK) {
            anyFailure = true;
            // An entry that fails must not leave a partial file behind.
            EXPECT_FALSE(fileExists(dir / (i == 0 ? "a.xml" : "b.gz")));
        }
    }
    EXPECT_TRUE(anyFailure);
    CloseZipU(zip);
}

namespace {

size_t endRecord(const std::string& z)
{
    // The end record is 22 bytes long when the archive has no comment, which holds for what
    // writerArchive produces.
    return z.size() - 22;
}
size_t central(const std::string& z, int n)
{
    // Offset 16 of the end record holds the start of the central directory. Each directory header
    // has 46 fixed bytes followed by name, extra field and comment, whose lengths are at 28, 30
    // and 32. Skipping n headers this way needs the earlier ones intact, so a case must look up
    // positions before it changes those lengths.
    size_t p = get32(z, endRecord(z) + 16);
    for (int i = 0; i < n; i++) {
        p += 46 + get16(z, p + 28) + get16(z, p + 30) + get16(z, p + 32);
    }
    return p;
}
size_t local(const std::string& z, int n)
{
    // Offset 42 of a directory header holds the position of the entry's local header.
    return get32(z, central(z, n) + 42);
}
void set16(std::string& z, size_t at, uint32_t v)
{
    // Zip fields are little-endian, so the low byte goes first. The cast drops the higher bits.
    z[at] = static_cast<char>(v);
    z[at + 1] = static_cast<char>(v >> 8);
}
void set32(std::string& z, size_t at, uint32_t v)
{
    set16(z, at, v & 0xFFFF);
    set16(z, at + 2, v >> 16);
}

} // namespace

INSTANTIATE_TEST_SUITE_P(
    Cases, QVUnzipHostile,
    testing::Values(
        UnzipDamageCase{"EntryCountPastTheDirectory",
                        [](std::string& z) {
                            // The end record has two entry counts, for this disk at 8 and in total
                            // at 10. Both are changed alike, so comparing them does not reveal the
                            // damage; the "CountsDisagree" case covers that.
                            set16(z, endRecord(z) + 8, 0xFFFF);
                            set16(z, endRecord(z) + 10, 0xFFFF);
                        },
                        false},
        UnzipDamageCase{"DirectoryOffsetPastTheFile",
                        [](std::string& z) { set32(z, endRecord(z) + 16, 0xFFFFFF00); }, false},
        UnzipDamageCase{"DirectorySizePastTheFile",
                        [](std::string& z) { set32(z, endRecord(z) + 12, 0x7FFFFFFF); }, false},
        UnzipDamageCase{"CountsDisagree", [](std::string& z) { set16(z, endRecord(z) + 8, 1); },
                        false},
        UnzipDamageCase{"NameLengthPastTheDirectory",
                        [](std::string& z) { set16(z, central(z, 0) + 28, 0xFFFF); }, false},
        UnzipDamageCase{"TruncatedFile", [](std::string& z) { z.resize(z.size() / 2); }, false},
        UnzipDamageCase{"NotAnArchive", [](std::string& z) { z = noise(5000, 1); }, false},
        UnzipDamageCase{"SecondHeaderBroken", [](std::string& z) { z[central(z, 1)] = 'X'; }, true},
        UnzipDamageCase{"LocalOffsetPastTheFile",
                        [](std::string& z) { set32(z, central(z, 0) + 42, 0x7FFFFFFF); }, true},
        UnzipDamageCase{"StoredSizePastTheFile",
                        [](std::string& z) {
                            // The sizes are changed in both headers, at 20 and 24 in the directory
                            // and at 18 and 22 in the local header, so they still agree. The value
                            // is close to the 32-bit limit: added to an offset of 16 or more it
                            // would wrap around and look small in 32-bit arithmetic.
                            set32(z, central(z, 1) + 20, 0xFFFFFFF0);
                            set32(z, central(z, 1) + 24, 0xFFFFFFF0);
                            set32(z, local(z, 1) + 18, 0xFFFFFFF0);
                            set32(z, local(z, 1) + 22, 0xFFFFFFF0);
                        },
                        true},
        UnzipDamageCase{"InflatesBeyondItsDeclaredSize",
                        [](std::string& z) {
                            // Only the unpacked size is lowered, to 10, while the data still
                            // inflates to the full text. The reader has to stop and report an
                            // error instead of accepting the first 10 bytes.
                            set32(z, central(z, 0) + 24, 10);
                            set32(z, local(z, 0) + 22, 10);
                        },
                        true},
        UnzipDamageCase{"DeclaresMoreThanItInflates",
                        [](std::string& z) {
                            // 1 << 24 is 16 MiB, far more than the text really unpacks to, so the
                            // data ends before the declared size is reached.
                            set32(z, central(z, 0) + 24, 1 << 24);
                            set32(z, local(z, 0) + 22, 1 << 24);
                        },
                        true},
        UnzipDamageCase{"CompressedSizeCutShort",
                        [](std::string& z) {
                            // The compressed size is cut to 40 bytes, so the deflate stream breaks
                            // off in the middle.
                            set32(z, central(z, 0) + 20, 40);
                            set32(z, local(z, 0) + 18, 40);
                        },
                        true},
        UnzipDamageCase{"DeflateDataGarbled",
                        [](std::string& z) {
                            // The data begins after the local header: 30 fixed bytes, 5 for the
                            // name "a.xml" and 17 more. A different entry name or writer layout
                            // would move this position.
                            const size_t data = local(z, 0) + 30 + 5 + 17;
                            for (size_t i = 0; i < 60; i++) {
                                // Overwrites 60 bytes with values from 0xFF down to 0xC4. The
                                // first three bytes of the data stay, so the stream begins as
                                // before and goes wrong further in.
                                z[data + 3 + i] = static_cast<char>(0xFF - i);
                            }
                        },
                        true},
        UnzipDamageCase{"UnknownMethod", [](std::string& z) { set16(z, central(z, 0) + 10, 12); },
                        true}),
    [](const testing::TestParamInfo<UnzipDamageCase>& i) { return std::string(i.param.label); });

TEST(QVUnzip, CallerErrors)
{
    ZIPENTRY ze;
    EXPECT_EQ(GetZipItem(nullptr, 0, &ze), kZipBadArguments);
    std::vector<char> buffer(256);
    HZIP writer = CreateZip(buffer.data(), 256, nullptr);
    // Reader calls must recognise a writer's handle and refuse it.
    EXPECT_EQ(GetZipItem(writer, 0, &ze), kZipWrongHandleKind);
    EXPECT_EQ(CloseZipU(writer), kZipWrongHandleKind);
    EXPECT_FALSE(IsZipHandleU(writer));
    // The refused CloseZipU must have left the writer open, or this close would not succeed.
    EXPECT_EQ(CloseZipZ(writer), kZipOK);

    const std::string z = writerArchive({{"one.txt", "1"}});
    HZIP zip = OpenZip(const_cast<char*>(z.data()), static_cast<unsigned>(z.size()), nullptr);
    ASSERT_NE(zip, nullptr);
    EXPECT_EQ(ZipAdd(zip, "x", "y"), kZipWrongHandleKind);
    // The archive has one entry, so index 1 is the first one past the end. Below zero only -1 has
    // a meaning, and -2 is refused.
    EXPECT_EQ(GetZipItem(zip, 1, &ze), kZipBadArguments);
    EXPECT_EQ(GetZipItem(zip, -2, &ze), kZipBadArguments);
    EXPECT_EQ(UnzipItem(zip, 1, "x"), kZipBadArguments);
    char one[1];
    EXPECT_EQ(UnzipItem(zip, 0, one, 0), kZipBadArguments);
    // A buffer of exactly the entry's size gets the final result at once, without a "more data"
    // answer first.
    EXPECT_EQ(UnzipItem(zip, 0, one, 1), kZipOK);
    EXPECT_EQ(one[0], '1');
    CloseZipU(zip);

    EXPECT_EQ(OpenZip("/nonexistent/archive.zip", nullptr), nullptr);
    char text[64];
    FormatZipMessageU(1, text, sizeof text);
    EXPECT_STREQ(text, "Couldn't create/open file");
    int fds[2];
    // A pipe cannot seek, and reading an archive starts from its end, so opening must fail with
    // its own message.
    ASSERT_EQ(pipe(fds), 0);
    FILE* r = fdopen(fds[0], "rb");
    EXPECT_EQ(OpenZipHandle(r, nullptr), nullptr);
    FormatZipMessageU(1, text, sizeof text);
    EXPECT_STREQ(text, "Zip-bug: trying to seek the unseekable");
    // The failed open leaves the FILE with the caller. fclose also closes fds[0], so only the
    // write end remains to be closed.
    std::fclose(r);
    close(fds[1]);
}
