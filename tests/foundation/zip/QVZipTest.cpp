#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "foundation/zip/QVZip.h"
#include "tests/foundation/zip/ZipTestSupport.h"
#include "tests/support/LogCapture.h"

using namespace ziptest;

namespace {

using testsupport::LogCapture;

// Reads an archive back with Debian's Python and compares every entry, byte for byte, with the
// files below a folder (names without the UTF-8 flag are taken as the raw bytes they are).
const char* kPythonCompare = R"PY(
import sys, zipfile, os
arc, root = sys.argv[1], sys.argv[2]
pwd = sys.argv[3].encode() if len(sys.argv) > 3 else None
want = {}
for d, _, files in os.walk(root):
    for f in files:
        p = os.path.join(d, f)
        want[os.path.relpath(p, root)] = open(p, 'rb').read()
got = {}
with zipfile.ZipFile(arc) as z:
    for i in z.infolist():
        n = i.filename if i.flag_bits & 0x800 else i.filename.encode('cp437').decode('utf-8')
        got[n] = z.read(i, pwd=pwd)
if got != want:
    print('names in archive:', sorted(got), 'files:', sorted(want))
    sys.exit(1)
)PY";

std::string xmlLikePart(int n)
{
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?><sheetData>";
    for (int i = 0; i < n; i++) {
        s += "<row r=\"" + std::to_string(i + 1) + "\"><c r=\"A" + std::to_string(i + 1) +
             "\" t=\"s\"><v>" + std::to_string(i * 7 % 1000) + "</v></c></row>";
    }
    return s + "</sheetData>";
}

// A folder with nested subfolders, an empty file, UTF-8 names, a hidden file and a stored kind.
void makeSampleFolder(const TempDir& dir, const std::string& root)
{
    ASSERT_EQ(mkdir(root.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((root + "/xl").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((root + "/xl/worksheets").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((root + "/données").c_str(), 0755), 0);
    ASSERT_TRUE(writeFile(root + "/[Content_Types].xml", xmlLikePart(3)));
    ASSERT_TRUE(writeFile(root + "/xl/worksheets/sheet1.xml", xmlLikePart(4000)));
    ASSERT_TRUE(writeFile(root + "/xl/empty.bin", ""));
    ASSERT_TRUE(writeFile(root + "/données/résumé 日本.txt", "naïve café\n"));
    ASSERT_TRUE(writeFile(root + "/.hidden", "dot"));
    ASSERT_TRUE(writeFile(root + "/media.zip", noise(5000, 7)));
    (void)dir;
}

std::string captureZipFolder(const std::string& folder, const std::string& zip, int* result)
{
    LogCapture capture;
    *result = qv_zip_folder(folder.c_str(), zip.c_str());
    return capture.finish();
}

const ParsedEntry* findEntry(const ParsedArchive& a, const std::string& name)
{
    for (const ParsedEntry& e : a.entries) {
        if (e.name == name) {
            return &e;
        }
    }
    return nullptr;
}

struct LimitReset {
    ~LimitReset() { qvZipSetFormatLimitsForTesting(0, 0); }
};

} // namespace

TEST(QVZipFolder, PacksNestedFolderThatUnzipAndPythonReadBack)
{
    TempDir dir;
    const std::string root = dir / "work";
    makeSampleFolder(dir, root);
    const std::string zip = dir / "out.zip";
    int result = -1;
    const std::string err = captureZipFolder(root, zip, &result);
    ASSERT_EQ(result, 0) << err;
    EXPECT_EQ(err, "");

    const ParsedArchive a = parseArchive(readFile(zip));
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(a.entryCount, 6u);
    const ParsedEntry* sheet = findEntry(a, "xl/worksheets/sheet1.xml");
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->method, 8u);
    EXPECT_LT(sheet->compressedSize, sheet->uncompressedSize / 4);
    EXPECT_EQ(entryData(readFile(zip), *sheet), xmlLikePart(4000));
    EXPECT_NE(findEntry(a, "données/résumé 日本.txt"), nullptr);
    EXPECT_NE(findEntry(a, ".hidden"), nullptr);
    for (const ParsedEntry& e : a.entries) {
        EXPECT_NE(e.name.back(), '/') << "no folder entries";
    }

    ASSERT_TRUE(programAvailable("/usr/bin/unzip"))
        << "/usr/bin/unzip is missing; scripts/install-deps installs it";
    const std::string log = dir / "unzip.log";
    EXPECT_EQ(runProgram({"/usr/bin/unzip", "-t", zip}, log), 0) << readFile(log);
    ASSERT_TRUE(programAvailable("/usr/bin/python3"));
    EXPECT_EQ(runProgram({"/usr/bin/python3", "-c", kPythonCompare, zip, root}, log), 0)
        << readFile(log);
}

// Parts of a megabyte and more are deflated ahead on several threads, small ones on the writing
// thread; the archive reads back the same either way.
TEST(QVZipFolder, LargePartsDeflatedAheadReadBackWhole)
{
    TempDir dir;
    const std::string root = dir / "work";
    ASSERT_EQ(mkdir(root.c_str(), 0755), 0);
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(writeFile(root + "/part" + std::to_string(i) + ".xml", xmlLikePart(6000 + i)));
    }
    ASSERT_TRUE(writeFile(root + "/small.xml", xmlLikePart(2)));
    const std::string zip = dir / "out.zip";
    int result = -1;
    const std::string err = captureZipFolder(root, zip, &result);
    ASSERT_EQ(result, 0) << err;
    const std::string bytes = readFile(zip);
    const ParsedArchive a = parseArchive(bytes);
    ASSERT_TRUE(a.ok);
    ASSERT_EQ(a.entryCount, 5u);
    for (int i = 0; i < 4; ++i) {
        const ParsedEntry* part = findEntry(a, "part" + std::to_string(i) + ".xml");
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->method, 8u);
        EXPECT_EQ(entryData(bytes, *part), xmlLikePart(6000 + i));
    }
    const ParsedEntry* small = findEntry(a, "small.xml");
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(entryData(bytes, *small), xmlLikePart(2));
    const std::string log = dir / "unzip.log";
    EXPECT_EQ(runProgram({"/usr/bin/unzip", "-t", zip}, log), 0) << readFile(log);
}

TEST(QVZipFolder, EmptyFolderGivesOnlyTheEndRecord)
{
    TempDir dir;
    ASSERT_EQ(mkdir((dir / "empty").c_str(), 0755), 0);
    int result = -1;
    captureZipFolder(dir / "empty", dir / "e.zip", &result);
    ASSERT_EQ(result, 0);
    const std::string expected("PK\x05\x06\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 22);
    EXPECT_EQ(readFile(dir / "e.zip"), expected);
}

TEST(QVZipFolder, EmptyFileIsTheTwoByteDeflateStream)
{
    TempDir dir;
    ASSERT_EQ(mkdir((dir / "f").c_str(), 0755), 0);
    ASSERT_TRUE(writeFile(dir / "f/empty.txt", ""));
    int result = -1;
    captureZipFolder(dir / "f", dir / "e.zip", &result);
    ASSERT_EQ(result, 0);
    const std::string z = readFile(dir / "e.zip");
    const ParsedArchive a = parseArchive(z);
    ASSERT_TRUE(a.ok);
    ASSERT_EQ(a.entries.size(), 1u);
    const ParsedEntry& e = a.entries[0];
    EXPECT_EQ(e.method, 8u);
    EXPECT_EQ(e.flags, 0x0002u);
    EXPECT_EQ(e.localFlags, 0x0002u);
    EXPECT_EQ(e.crc, 0u);
    EXPECT_EQ(e.compressedSize, 2u);
    EXPECT_EQ(e.uncompressedSize, 0u);
    EXPECT_EQ(z.substr(e.dataStart, 2), std::string("\x03\x00", 2));
}

TEST(QVZipFolder, LinksAreFollowedAndLoopsWalkedOnce)
{
    TempDir dir;
    const std::string root = dir / "w";
    ASSERT_EQ(mkdir(root.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((root + "/media").c_str(), 0755), 0);
    ASSERT_TRUE(writeFile(root + "/media/a.txt", "target bytes"));
    ASSERT_EQ(symlink("media/a.txt", (root + "/link.txt").c_str()), 0);
    ASSERT_EQ(symlink("..", (root + "/media/up").c_str()), 0);
    ASSERT_EQ(mkfifo((root + "/pipe").c_str(), 0600), 0);
    int result = -1;
    const std::string err = captureZipFolder(root, dir / "l.zip", &result);
    ASSERT_EQ(result, 0) << err;
    const std::string z = readFile(dir / "l.zip");
    const ParsedArchive a = parseArchive(z);
    ASSERT_TRUE(a.ok);
    std::vector<std::string> names;
    for (const ParsedEntry& e : a.entries) {
        names.push_back(e.name);
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"link.txt", "media/a.txt"}));
    const ParsedEntry* link = findEntry(a, "link.txt");
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(entryData(z, *link), "target bytes");
}

TEST(QVZipFolder, ReplacesAnExistingArchive)
{
    TempDir dir;
    ASSERT_EQ(mkdir((dir / "f").c_str(), 0755), 0);
    ASSERT_TRUE(writeFile(dir / "f/a.txt", "a"));
    ASSERT_TRUE(writeFile(dir / "out.zip", noise(100000, 3)));
    int result = -1;
    captureZipFolder(dir / "f", dir / "out.zip", &result);
    ASSERT_EQ(result, 0);
    const ParsedArchive a = parseArchive(readFile(dir / "out.zip"));
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(a.entryCount, 1u);
}

// Time stamps: the DOS fields come from the modification time in UTC, whatever the zone.
struct ZipTimeCase {
    const char* label;
    time_t mtime;
    uint32_t dosDate;
    uint32_t dosTime;
};

static void PrintTo(const ZipTimeCase& c, std::ostream* os)
{
    *os << c.label;
}

class QVZipTimes : public testing::TestWithParam<ZipTimeCase> { };

TEST_P(QVZipTimes, DosFieldsAndExtendedStampsFollowTheModificationTime)
{
    const ZipTimeCase& c = GetParam();
    TempDir dir;
    ASSERT_EQ(mkdir((dir / "f").c_str(), 0755), 0);
    const std::string file = dir / "f/t.xml";
    ASSERT_TRUE(writeFile(file, "<t/>"));
    const struct timespec times[2] = {{c.mtime - 10, 0}, {c.mtime, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);

    const char* oldTz = std::getenv("TZ");
    const std::string savedTz = oldTz ? oldTz : "";
    setenv("TZ", "Asia/Kolkata", 1);
    tzset();
    int result = -1;
    captureZipFolder(dir / "f", dir / "t.zip", &result);
    if (oldTz) {
        setenv("TZ", savedTz.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
    ASSERT_EQ(result, 0);

    const ParsedArchive a = parseArchive(readFile(dir / "t.zip"));
    ASSERT_TRUE(a.ok);
    ASSERT_EQ(a.entries.size(), 1u);
    const ParsedEntry& e = a.entries[0];
    EXPECT_EQ(e.dosDate, c.dosDate) << std::hex << e.dosDate;
    EXPECT_EQ(e.dosTime, c.dosTime) << std::hex << e.dosTime;
    ASSERT_EQ(e.localExtra.size(), 17u);
    EXPECT_EQ(get16(e.localExtra, 0), 0x5455u);
    EXPECT_EQ(get16(e.localExtra, 2), 13u);
    EXPECT_EQ(uint8_t(e.localExtra[4]), 7u);
    EXPECT_EQ(get32(e.localExtra, 5), static_cast<uint32_t>(c.mtime));
    EXPECT_EQ(get32(e.localExtra, 9), static_cast<uint32_t>(c.mtime - 10));
    ASSERT_EQ(e.centralExtra.size(), 9u);
    EXPECT_EQ(e.centralExtra.substr(0, 5), std::string("UT\x05\x00\x07", 5));
    EXPECT_EQ(get32(e.centralExtra, 5), static_cast<uint32_t>(c.mtime));
}

INSTANTIATE_TEST_SUITE_P(Cases, QVZipTimes,
                         testing::Values(ZipTimeCase{"Spring2024", 1710498031, 0x586F, 0x528F},
                                         ZipTimeCase{"Start1980", 315532800, 0x0021, 0x0000},
                                         ZipTimeCase{"End2107", 4354819198, 0xFF9F, 0xBF7D},
                                         ZipTimeCase{"Before1980Wraps", 315532798, 0xFF9F, 0xBF7D}),
                         [](const testing::TestParamInfo<ZipTimeCase>& i) {
                             return std::string(i.param.label);
                         });

// Entry names decide the method; backslashes become slashes.
struct ZipNameCase {
    const char* given;
    const char* written;
    uint32_t method;
    uint32_t flags;
};

static void PrintTo(const ZipNameCase& c, std::ostream* os)
{
    *os << c.given;
}

class QVZipNames : public testing::TestWithParam<ZipNameCase> { };

TEST_P(QVZipNames, MethodFlagsAndNameFollowTheEntryName)
{
    const ZipNameCase& c = GetParam();
    std::vector<char> buffer(4096);
    HZIP zip = CreateZip(buffer.data(), static_cast<unsigned>(buffer.size()), nullptr);
    ASSERT_NE(zip, nullptr);
    std::string data = xmlLikePart(5);
    ASSERT_EQ(ZipAdd(zip, c.given, data.data(), static_cast<unsigned>(data.size())), kZipOK);
    void* mem = nullptr;
    unsigned long len = 0;
    ASSERT_EQ(ZipGetMemory(zip, &mem, &len), kZipOK);
    EXPECT_EQ(mem, buffer.data());
    const std::string z(buffer.data(), len);
    EXPECT_EQ(CloseZipZ(zip), kZipOK);

    const ParsedArchive a = parseArchive(z);
    ASSERT_TRUE(a.ok);
    ASSERT_EQ(a.entries.size(), 1u);
    const ParsedEntry& e = a.entries[0];
    EXPECT_EQ(e.name, c.written);
    EXPECT_EQ(e.method, c.method);
    EXPECT_EQ(e.localMethod, c.method);
    EXPECT_EQ(e.flags, c.flags);
    EXPECT_EQ(e.localFlags, c.flags);
    EXPECT_EQ(e.versionMadeBy, 0x0B17u);
    EXPECT_EQ(e.crc, crcOf(data));
    EXPECT_EQ(e.localCrc, e.crc);
    EXPECT_EQ(e.localCompressed, e.compressedSize);
    EXPECT_EQ(e.localUncompressed, data.size());
    EXPECT_EQ(e.externalAttributes, 0x80000000u);
    EXPECT_EQ(e.offset, 0u);
    if (c.method == 0) {
        EXPECT_EQ(e.compressedSize, data.size());
    }
    EXPECT_EQ(entryData(z, e), data);
}

INSTANTIATE_TEST_SUITE_P(Cases, QVZipNames,
                         testing::Values(ZipNameCase{"image.PNG", "image.PNG", 8, 2},
                                         ZipNameCase{"sheet.xml", "sheet.xml", 8, 2},
                                         ZipNameCase{"data.ZIP", "data.ZIP", 0, 0},
                                         ZipNameCase{"archive.tgz", "archive.tgz", 0, 0},
                                         ZipNameCase{"x.Z", "x.Z", 0, 0},
                                         ZipNameCase{"x.z", "x.z", 0, 0},
                                         ZipNameCase{"a.gz.txt", "a.gz.txt", 8, 2},
                                         ZipNameCase{"noext", "noext", 8, 2},
                                         ZipNameCase{"dir.zip/file", "dir.zip/file", 8, 2},
                                         ZipNameCase{"a\\b.txt", "a/b.txt", 8, 2}));

struct ZipModeCase {
    mode_t mode;
    uint32_t attributes;
};

static void PrintTo(const ZipModeCase& c, std::ostream* os)
{
    *os << std::oct << c.mode << std::dec;
}

class QVZipModes : public testing::TestWithParam<ZipModeCase> { };

TEST_P(QVZipModes, ExternalAttributesHoldTheWholeMode)
{
    TempDir dir;
    ASSERT_EQ(mkdir((dir / "f").c_str(), 0755), 0);
    ASSERT_TRUE(writeFile(dir / "f/m.txt", "m"));
    ASSERT_EQ(chmod((dir / "f/m.txt").c_str(), GetParam().mode), 0);
    int result = -1;
    captureZipFolder(dir / "f", dir / "m.zip", &result);
    ASSERT_EQ(result, 0);
    const ParsedArchive a = parseArchive(readFile(dir / "m.zip"));
    ASSERT_TRUE(a.ok);
    ASSERT_EQ(a.entries.size(), 1u);
    EXPECT_EQ(a.entries[0].externalAttributes, GetParam().attributes);
}

INSTANTIATE_TEST_SUITE_P(Cases, QVZipModes,
                         testing::Values(ZipModeCase{0644, 0x81A40000u},
                                         ZipModeCase{0444, 0x81240001u},
                                         ZipModeCase{0600, 0x81800000u}));

// Every wrapper failure: its result and its exact message.
struct ZipWrapperErrorCase {
    const char* label;
    int (*call)(const std::string& dir);
    int result;
    const char* message; // %s stands for the temporary folder
};

static void PrintTo(const ZipWrapperErrorCase& c, std::ostream* os)
{
    *os << c.label;
}

class QVZipWrapperErrors : public testing::TestWithParam<ZipWrapperErrorCase> { };

TEST_P(QVZipWrapperErrors, ReturnCodeAndMessage)
{
    const ZipWrapperErrorCase& c = GetParam();
    TempDir dir;
    ASSERT_TRUE(writeFile(dir / "plain.txt", "x"));
    LogCapture capture;
    const int result = c.call(dir.path());
    const std::string err = capture.finish();
    EXPECT_EQ(result, c.result);
    std::string expected = c.message;
    const size_t at = expected.find("%s");
    if (at != std::string::npos) {
        expected.replace(at, 2, dir.path());
    }
    EXPECT_EQ(err, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QVZipWrapperErrors,
    testing::Values(
        ZipWrapperErrorCase{"FolderNull",
                            [](const std::string&) { return qv_zip_folder(nullptr, "/x.zip"); },
                            0x10000, "Error: null parameter in qv_zip_folder\n"},
        ZipWrapperErrorCase{"FolderMissing",
                            [](const std::string& d) {
                                return qv_zip_folder((d + "/none").c_str(), (d + "/o.zip").c_str());
                            },
                            0x5000000, "Error accessing path: %s/none\n"},
        ZipWrapperErrorCase{"FolderIsAFile",
                            [](const std::string& d) {
                                return qv_zip_folder((d + "/plain.txt").c_str(),
                                                     (d + "/o.zip").c_str());
                            },
                            0x5000000, "Error: not a directory: %s/plain.txt\n"},
        ZipWrapperErrorCase{"ArchiveFolderMissing",
                            [](const std::string& d) {
                                return qv_zip_folder(d.c_str(), (d + "/no/o.zip").c_str());
                            },
                            0x5000000, "Error: failed to create zip file: %s/no/o.zip\n"},
        ZipWrapperErrorCase{"FilesNull",
                            [](const std::string&) { return qv_zip_files(nullptr, nullptr, 0); },
                            0x10000,
                            "Error: invalid argument to qv_zip_files (zip_path=(nil), "
                            "file_paths=(nil), count=0)\n"},
        ZipWrapperErrorCase{"FilesNoneAdded",
                            [](const std::string& d) {
                                const char* paths[] = {nullptr, d.c_str()};
                                return qv_zip_files((d + "/o.zip").c_str(), paths, 2);
                            },
                            0x5000000,
                            "Warning: null file path at index 0, skipping...\nWarning: not a "
                            "regular file, skipped: %s\n"
                            "Error: no files were added to the archive.\n"},
        ZipWrapperErrorCase{"FolderWideNull",
                            [](const std::string&) { return qv_zip_folder_w(nullptr, L"x"); },
                            0x5000000, "Error: null parameter in qv_zip_folder_w\n"},
        ZipWrapperErrorCase{"FolderWideSurrogate",
                            [](const std::string&) {
                                const wchar_t bad[] = {L'a', static_cast<wchar_t>(0xD800), 0};
                                return qv_zip_folder_w(bad, L"x.zip");
                            },
                            0x5000000, "Error: null parameter in qv_zip_folder_w\n"},
        ZipWrapperErrorCase{"FilesWideCount",
                            [](const std::string&) { return qv_zip_files_w(L"x.zip", nullptr, 0); },
                            0x10000, "Error: invalid input parameters to qv_zip_files_w\n"},
        ZipWrapperErrorCase{"AddFolderNull",
                            [](const std::string&) { return _addFolderToZip(nullptr, "x", ""); },
                            0x10000, "Error: invalid arguments to _addFolderToZip\n"},
        ZipWrapperErrorCase{"AddFolderWideNull",
                            [](const std::string&) { return _addFolderToZipW(nullptr, L"x", L""); },
                            0x10000, "Error: invalid arguments to _addFolderToZip\n"},
        ZipWrapperErrorCase{"AddFileNull",
                            [](const std::string&) { return _addFileToZip(nullptr, "x", "x"); },
                            0x10000, "Error: null parameter in _addFileToZip\n"},
        ZipWrapperErrorCase{"AddFileWideNull",
                            [](const std::string&) { return _addFileToZipW(nullptr, L"x", L"x"); },
                            0x10000, "Error: null parameter in _addFileToZip\n"}),
    [](const testing::TestParamInfo<ZipWrapperErrorCase>& i) {
        return std::string(i.param.label);
    });

TEST(QVZipFolder, DanglingLinkFailsTheWholeArchive)
{
    TempDir dir;
    ASSERT_EQ(mkdir((dir / "f").c_str(), 0755), 0);
    ASSERT_EQ(symlink("gone.txt", (dir / "f/vanished.txt").c_str()), 0);
    int result = -1;
    const std::string err = captureZipFolder(dir / "f", dir / "o.zip", &result);
    EXPECT_EQ(result, 0x5000000);
    EXPECT_EQ(err, "Error getting file status: " + (dir / "f") +
                       "/vanished.txt\nError: failed to add folder to zip: " + (dir / "f") + "\n");
}

TEST(QVZipFolder, PathsTooLongAreRefusedNotCut)
{
    TempDir dir;
    std::string path = dir / "f";
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    const std::string root = path;
    for (int i = 0; i < 5; i++) {
        path += "/" + std::string(200, static_cast<char>('a' + i));
        ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    }
    ASSERT_TRUE(writeFile(path + "/deep.txt", "deep"));
    int result = -1;
    const std::string err = captureZipFolder(root, dir / "o.zip", &result);
    EXPECT_EQ(result, 0x5000000);
    EXPECT_EQ(err.rfind("Error getting file status: " + root + "/", 0), 0u) << err;
}

TEST(QVZipFolder, WriteFailureIsReportedNotSuccess)
{
    TempDir dir;
    ASSERT_EQ(mkdir((dir / "f").c_str(), 0755), 0);
    ASSERT_TRUE(writeFile(dir / "f/big.bin", noise(200000, 11)));
    const std::string folder = dir / "f", zip = dir / "o.zip", root = dir.path();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The file-size limit makes the disk refuse the archive part way through.
    auto zipUnderLimit = [&]() {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit;
        limit.rlim_cur = limit.rlim_max = 50000;
        setrlimit(RLIMIT_FSIZE, &limit);
        // The child shows its log on standard error, where the death test reads it.
        QVLogSetHandler([](void*, const char* line) { std::fprintf(stderr, "%s\n", line); },
                        nullptr);
        const int result = qv_zip_folder(folder.c_str(), zip.c_str());
        // The child made its own folder and leaves without running destructors.
        testsupport::removeTree(root);
        _exit(result == 0x5000000 ? 3 : 4);
    };
    EXPECT_EXIT(zipUnderLimit(), testing::ExitedWithCode(3), "Error adding file to zip");
}

TEST(QVZipHandle, FullDeviceMakesCloseFail)
{
    if (!fileExists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    HZIP zip = CreateZip("/dev/full", nullptr);
    ASSERT_NE(zip, nullptr);
    std::string data = noise(100000, 5);
    const ZRESULT add = ZipAdd(zip, "n.bin", data.data(), static_cast<unsigned>(data.size()));
    const ZRESULT close = CloseZipZ(zip);
    EXPECT_TRUE(add != kZipOK || close != kZipOK);
    EXPECT_NE(close, kZipOK);
}

TEST(QVZipHandle, UnreadableInputFailsTheEntryAndKeepsTheArchiveWhole)
{
    TempDir dir;
    ASSERT_EQ(mkdir((dir / "sub").c_str(), 0755), 0);
    const std::string zipPath = dir / "h.zip";
    HZIP zip = CreateZip(zipPath.c_str(), nullptr);
    ASSERT_NE(zip, nullptr);
    std::string first = "first entry";
    ASSERT_EQ(ZipAdd(zip, "a.txt", first.data(), static_cast<unsigned>(first.size())), kZipOK);
    FILE* folderStream = std::fopen((dir / "sub").c_str(), "rb"); // reading it fails with EISDIR
    ASSERT_NE(folderStream, nullptr);
    EXPECT_EQ(ZipAddHandle(zip, "b.txt", folderStream), kZipReadFailed);
    std::fclose(folderStream);
    EXPECT_EQ(ZipAdd(zip, "c.txt", (dir / "missing").c_str()), kZipCannotOpen);
    std::string last = "last entry";
    ASSERT_EQ(ZipAdd(zip, "d.txt", last.data(), static_cast<unsigned>(last.size())), kZipOK);
    ASSERT_EQ(CloseZipZ(zip), kZipOK);
    const std::string z = readFile(zipPath);
    const ParsedArchive a = parseArchive(z);
    ASSERT_TRUE(a.ok);
    ASSERT_EQ(a.entries.size(), 2u);
    EXPECT_EQ(a.entries[0].name, "a.txt");
    EXPECT_EQ(entryData(z, a.entries[1]), last);
}

TEST(QVZipHandle, EntryCountLimitRefusesTheNextEntry)
{
    LimitReset reset;
    qvZipSetFormatLimitsForTesting(3, 0);
    TempDir dir;
    ASSERT_EQ(mkdir((dir / "f").c_str(), 0755), 0);
    for (int i = 0; i < 4; i++) {
        ASSERT_TRUE(writeFile(dir / ("f/" + std::to_string(i) + ".txt"), "x"));
    }
    int result = -1;
    const std::string err = captureZipFolder(dir / "f", dir / "o.zip", &result);
    EXPECT_EQ(result, 0x5000000);
    EXPECT_NE(err.find("Error: failed to add folder to zip"), std::string::npos) << err;
    // What was written before the refusal is still a whole archive.
    const ParsedArchive a = parseArchive(readFile(dir / "o.zip"));
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(a.entryCount, 3u);
}

TEST(QVZipHandle, SizeLimitRefusesStoredAndDeflatedEntries)
{
    LimitReset reset;
    qvZipSetFormatLimitsForTesting(0, 8192);
    TempDir dir;
    const std::string zipPath = dir / "s.zip";
    HZIP zip = CreateZip(zipPath.c_str(), nullptr);
    ASSERT_NE(zip, nullptr);
    std::string small = noise(3000, 1), big = noise(10000, 2), mid = noise(6000, 3);
    EXPECT_EQ(ZipAdd(zip, "small.bin", small.data(), static_cast<unsigned>(small.size())), kZipOK);
    EXPECT_EQ(ZipAdd(zip, "big.zip", big.data(), static_cast<unsigned>(big.size())),
              kZipWriteFailed);
    // Deflated: only found too large once compressed, then taken back out.
    EXPECT_EQ(ZipAdd(zip, "mid.bin", mid.data(), static_cast<unsigned>(mid.size())),
              kZipWriteFailed);
    ASSERT_EQ(CloseZipZ(zip), kZipOK);
    const std::string z = readFile(zipPath);
    const ParsedArchive a = parseArchive(z);
    ASSERT_TRUE(a.ok);
    ASSERT_EQ(a.entries.size(), 1u);
    EXPECT_EQ(entryData(z, a.entries[0]), small);
    EXPECT_LE(z.size(), 8192u);
}

TEST(QVZipHandle, UnseekableOutputUsesDataDescriptors)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    FILE* w = fdopen(fds[1], "wb");
    ASSERT_NE(w, nullptr);
    HZIP zip = CreateZipHandle(w, nullptr);
    ASSERT_NE(zip, nullptr);
    std::string deflated = xmlLikePart(20), stored = "stored bytes";
    ASSERT_EQ(ZipAdd(zip, "p.xml", deflated.data(), static_cast<unsigned>(deflated.size())),
              kZipOK);
    ASSERT_EQ(ZipAdd(zip, "s.zip", stored.data(), static_cast<unsigned>(stored.size())), kZipOK);
    ASSERT_EQ(CloseZipZ(zip), kZipOK);
    std::fclose(w);
    std::string z;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) {
        z.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    const ParsedArchive a = parseArchive(z);
    ASSERT_TRUE(a.ok);
    ASSERT_EQ(a.entries.size(), 2u);
    for (const ParsedEntry& e : a.entries) {
        EXPECT_EQ(e.flags, 8u);
        EXPECT_EQ(e.localFlags, 8u);
        const size_t descriptor = e.dataStart + e.compressedSize;
        EXPECT_EQ(get32(z, descriptor), 0x08074b50u);
        EXPECT_EQ(get32(z, descriptor + 4), e.crc);
        EXPECT_EQ(get32(z, descriptor + 8), e.compressedSize);
    }
    EXPECT_EQ(a.entries[0].localCompressed, 0u);
    EXPECT_EQ(a.entries[1].localCompressed, stored.size());
    EXPECT_EQ(entryData(z, a.entries[0]), deflated);
    EXPECT_EQ(entryData(z, a.entries[1]), stored);
}

TEST(QVZipHandle, PasswordEntriesDecryptWithPython)
{
    ASSERT_TRUE(programAvailable("/usr/bin/python3"))
        << "/usr/bin/python3 is missing; scripts/install-deps installs it";
    TempDir dir;
    const std::string root = dir / "src";
    ASSERT_EQ(mkdir(root.c_str(), 0755), 0);
    ASSERT_TRUE(writeFile(root + "/doc.xml", xmlLikePart(300)));
    ASSERT_TRUE(writeFile(root + "/keep.gz", noise(700, 9)));
    const std::string zipPath = dir / "p.zip";
    HZIP zip = CreateZip(zipPath.c_str(), "s3cret");
    ASSERT_NE(zip, nullptr);
    ASSERT_EQ(ZipAdd(zip, "doc.xml", (root + "/doc.xml").c_str()), kZipOK);
    ASSERT_EQ(ZipAdd(zip, "keep.gz", (root + "/keep.gz").c_str()), kZipOK);
    ASSERT_EQ(CloseZipZ(zip), kZipOK);
    const ParsedArchive a = parseArchive(readFile(zipPath));
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(a.entries[0].flags, 9u);
    EXPECT_EQ(a.entries[1].compressedSize, 700u + 12u);
    const std::string log = dir / "py.log";
    EXPECT_EQ(runProgram({"/usr/bin/python3", "-c", kPythonCompare, zipPath, root, "s3cret"}, log),
              0)
        << readFile(log);
}

TEST(QVZipHandle, CallerErrors)
{
    EXPECT_EQ(ZipAdd(nullptr, "a", "b"), kZipBadArguments);
    QVZipHandle reader{kZipHandleReader, nullptr};
    EXPECT_EQ(ZipAdd(&reader, "a", "b"), kZipWrongHandleKind);
    EXPECT_EQ(CloseZipZ(&reader), kZipWrongHandleKind);
    EXPECT_FALSE(IsZipHandleZ(&reader));

    EXPECT_EQ(CreateZip(static_cast<void*>(nullptr), 10, nullptr), nullptr);
    EXPECT_EQ(FormatZipMessageZ(1, nullptr, 0), std::strlen("Caller: faulty arguments"));
    char scratch[8];
    EXPECT_EQ(CreateZip(scratch, 0, nullptr), nullptr);
    char text[128];
    FormatZipMessageZ(1, text, sizeof text);
    EXPECT_STREQ(text, "Caller: not enough space allocated for memory zipfile");

    std::vector<char> buffer(1024);
    HZIP zip = CreateZip(buffer.data(), 1024, nullptr);
    ASSERT_NE(zip, nullptr);
    EXPECT_TRUE(IsZipHandleZ(zip));
    EXPECT_EQ(ZipAdd(zip, "", buffer.data(), 4), kZipBadArguments);
    EXPECT_EQ(ZipAdd(zip, "n", buffer.data(), 0), kZipBadArguments);
    void* mem = nullptr;
    unsigned long len = 0;
    ASSERT_EQ(ZipGetMemory(zip, &mem, &len), kZipOK);
    EXPECT_EQ(len, 22u);
    EXPECT_EQ(ZipAdd(zip, "late", buffer.data(), 4), kZipAlreadyEnded);
    EXPECT_EQ(CloseZipZ(zip), kZipOK);

    TempDir dir;
    HZIP fileZip = CreateZip((dir / "f.zip").c_str(), nullptr);
    ASSERT_NE(fileZip, nullptr);
    EXPECT_EQ(ZipGetMemory(fileZip, &mem, &len), kZipNotMemoryArchive);
    EXPECT_EQ(mem, nullptr);
    EXPECT_EQ(len, 22u);
    EXPECT_EQ(CloseZipZ(fileZip), kZipOK);
    mem = &len;
    EXPECT_EQ(ZipGetMemory(nullptr, &mem, &len), kZipBadArguments);
    EXPECT_EQ(mem, nullptr);
    EXPECT_EQ(len, 0u);
}

TEST(QVZipHandle, MemoryArchiveNeverUsesTheLastByte)
{
    // A folder entry "d/" needs 30+2+17 local, 46+2+9 central and 22 end bytes: 128 in all.
    for (unsigned size : {128u, 129u}) {
        std::vector<char> buffer(size, '\x5A');
        HZIP zip = CreateZip(buffer.data(), size, nullptr);
        ASSERT_NE(zip, nullptr);
        EXPECT_EQ(ZipAddFolder(zip, "d"), kZipOK);
        void* mem = nullptr;
        unsigned long len = 0;
        const ZRESULT r = ZipGetMemory(zip, &mem, &len);
        if (size == 128) {
            EXPECT_EQ(r, kZipMemoryTooSmall);
            EXPECT_EQ(ZipAddFolder(zip, "e"), kZipPreviousError); // the failure stays latched
            EXPECT_EQ(CloseZipZ(zip), kZipMemoryTooSmall);
        } else {
            EXPECT_EQ(CloseZipZ(zip), kZipOK);
            ASSERT_EQ(r, kZipOK);
            EXPECT_EQ(len, 128u);
            EXPECT_EQ(buffer[128], '\x5A');
            const ParsedArchive a = parseArchive(std::string(buffer.data(), len));
            ASSERT_TRUE(a.ok);
            EXPECT_EQ(a.entries[0].name, "d/");
            EXPECT_EQ(a.entries[0].externalAttributes, 0x41C00010u);
            EXPECT_EQ(a.entries[0].flags, 0u);
        }
    }
}

struct ZipMessageCase {
    ZRESULT code;
    const char* text;
};

static void PrintTo(const ZipMessageCase& c, std::ostream* os)
{
    *os << c.text;
}

class QVZipMessages : public testing::TestWithParam<ZipMessageCase> { };

TEST_P(QVZipMessages, FixedTextPerCode)
{
    char text[128];
    const unsigned n = FormatZipMessageZ(GetParam().code, text, sizeof text);
    EXPECT_STREQ(text, GetParam().text);
    EXPECT_EQ(n, std::strlen(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QVZipMessages,
    testing::Values(ZipMessageCase{0x0, "Success"},
                    ZipMessageCase{0x100, "Culdn't duplicate handle"},
                    ZipMessageCase{0x200, "Couldn't create/open file"},
                    ZipMessageCase{0x300, "Failed to allocate memory"},
                    ZipMessageCase{0x400, "Error writing to file"},
                    ZipMessageCase{0x500, "File not found in the zipfile"},
                    ZipMessageCase{0x600, "Still more data to unzip"},
                    ZipMessageCase{0x700, "Zipfile is corrupt or not a zipfile"},
                    ZipMessageCase{0x800, "Error reading file"},
                    ZipMessageCase{0x1000, "unknown zip result code"},
                    ZipMessageCase{0x10000, "Caller: faulty arguments"},
                    ZipMessageCase{0x20000, "Caller: can only get memory of a memory zipfile"},
                    ZipMessageCase{0x30000,
                                   "Caller: not enough space allocated for memory zipfile"},
                    ZipMessageCase{0x40000, "Caller: there was a previous error"},
                    ZipMessageCase{0x50000, "Caller: additions to the zip have already been ended"},
                    ZipMessageCase{0x60000, "Zip-bug: the anticipated size turned out wrong"},
                    ZipMessageCase{0x70000, "Caller: the file had already been partially unzipped"},
                    ZipMessageCase{0x80000, "Caller: mixing creation and opening of zip"},
                    ZipMessageCase{0x1000000, "Zip-bug: internal initialisation not completed"},
                    ZipMessageCase{0x2000000, "Zip-bug: trying to seek the unseekable"},
                    ZipMessageCase{0x4000000, "Zip-bug: tried to change mind, but not allowed"},
                    ZipMessageCase{0x5000000, "Zip-bug: an internal error during flation"},
                    ZipMessageCase{0x12345, "unknown zip result code"}));

TEST(QVZipMessages, CutToTheGivenSizeAndNeverPastIt)
{
    char text[8];
    std::memset(text, '#', sizeof text);
    EXPECT_EQ(FormatZipMessageZ(0x0, text, 5), 7u);
    EXPECT_STREQ(text, "Succ");
    EXPECT_EQ(text[5], '#');
    EXPECT_EQ(FormatZipMessageZ(0x0, text, 0), 7u);
    EXPECT_EQ(text[5], '#');
    EXPECT_EQ(FormatZipMessageZ(0x400, text, 1), 21u);
    EXPECT_EQ(text[0], '\0');
    EXPECT_EQ(text[1], 'u');
}

TEST(QVZipFiles, BaseNamesSkipsAndFailures)
{
    TempDir dir;
    ASSERT_EQ(mkdir((dir / "a").c_str(), 0755), 0);
    ASSERT_TRUE(writeFile(dir / "a/one.txt", "one"));
    ASSERT_TRUE(writeFile(dir / "two.csv", "2,2"));
    const std::string one = dir / "a/one.txt", two = dir / "two.csv", folder = dir / "a";
    const std::string zip = dir / "f.zip";
    {
        const char* paths[] = {one.c_str(), folder.c_str(), two.c_str()};
        LogCapture capture;
        EXPECT_EQ(qv_zip_files(zip.c_str(), paths, 3), 0);
        EXPECT_EQ(capture.finish(), "Warning: not a regular file, skipped: " + folder + "\n");
        const std::string z = readFile(zip);
        const ParsedArchive a = parseArchive(z);
        ASSERT_TRUE(a.ok);
        ASSERT_EQ(a.entries.size(), 2u);
        EXPECT_EQ(a.entries[0].name, "one.txt");
        EXPECT_EQ(a.entries[1].name, "two.csv");
        EXPECT_EQ(entryData(z, a.entries[1]), "2,2");
    }
    {
        // A listed file that cannot be read fails the call; no partial archive is left.
        const std::string missing = dir / "gone.txt";
        const char* paths[] = {one.c_str(), missing.c_str()};
        LogCapture capture;
        EXPECT_EQ(qv_zip_files(zip.c_str(), paths, 2), 0x5000000);
        EXPECT_EQ(capture.finish(), "Error: file not found or inaccessible: " + missing +
                                        " (errno: No such file or directory)\n");
        EXPECT_FALSE(fileExists(zip));
    }
}

TEST(QVZipWide, WidePathsAreConvertedWithoutTheLocale)
{
    TempDir dir;
    const std::string root = dir / "données";
    ASSERT_EQ(mkdir(root.c_str(), 0755), 0);
    ASSERT_TRUE(writeFile(root + "/日本.txt", "wide"));
    std::wstring wroot, wzip;
    for (const char32_t c : std::u32string(U"/données")) {
        wroot += static_cast<wchar_t>(c);
    }
    for (const char32_t c : std::u32string(U"/résumé.zip")) {
        wzip += static_cast<wchar_t>(c);
    }
    std::wstring base;
    for (char c : dir.path()) {
        base += static_cast<wchar_t>(static_cast<unsigned char>(c));
    }
    EXPECT_EQ(qv_zip_folder_w((base + wroot).c_str(), (base + wzip).c_str()), 0);
    const std::string z = readFile(dir / "résumé.zip");
    const ParsedArchive a = parseArchive(z);
    ASSERT_TRUE(a.ok);
    ASSERT_EQ(a.entries.size(), 1u);
    EXPECT_EQ(a.entries[0].name, "日本.txt");

    const std::wstring wfile =
        base + wroot + L"/" + static_cast<wchar_t>(0x65E5) + static_cast<wchar_t>(0x672C) + L".txt";
    const wchar_t* files[] = {wfile.c_str()};
    EXPECT_EQ(qv_zip_files_w((base + L"/w.zip").c_str(), files, 1), 0);
    const ParsedArchive b = parseArchive(readFile(dir / "w.zip"));
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(b.entries[0].name, "日本.txt");
}

TEST(QVZipHandle, EntriesDeflatedAheadEqualTheOnesDeflatedWhileWriting)
{
    TempDir dir;
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty.xml", ""},
        {"small.xml", xmlLikePart(2)},
        {"chunk-edge.xml", std::string(16384, 'a')},
        {"sheet.xml", xmlLikePart(20000)},
        {"noise.bin", noise(70000, 3)},
    };
    const std::string plain = dir / "plain.zip";
    const std::string ahead = dir / "ahead.zip";
    HZIP a = CreateZip(plain.c_str(), nullptr);
    HZIP b = CreateZip(ahead.c_str(), nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir / c.name;
        ASSERT_TRUE(writeFile(path, c.bytes));
        ASSERT_EQ(ZipAdd(a, c.name, path.c_str()), kZipOK);
        ZipDeflatedFile deflated;
        ASSERT_TRUE(ZipDeflateFile(path.c_str(), 8u << 20, &deflated));
        EXPECT_EQ(deflated.size, c.bytes.size());
        EXPECT_EQ(ZipAddDeflated(b, c.name, deflated), kZipOK);
    }
    ASSERT_EQ(CloseZipZ(a), kZipOK);
    ASSERT_EQ(CloseZipZ(b), kZipOK);
    // Entry for entry the same header fields and the same compressed bytes (only the access
    // time in the extra field may differ: the file was read in between).
    const std::string aheadBytes = readFile(ahead);
    const std::string plainBytes = readFile(plain);
    const ParsedArchive got = parseArchive(aheadBytes);
    const ParsedArchive want = parseArchive(plainBytes);
    ASSERT_TRUE(got.ok);
    ASSERT_TRUE(want.ok);
    ASSERT_EQ(got.entries.size(), std::size(cases));
    ASSERT_EQ(want.entries.size(), std::size(cases));
    for (size_t i = 0; i < got.entries.size(); ++i) {
        const ParsedEntry& g = got.entries[i];
        const ParsedEntry& w = want.entries[i];
        SCOPED_TRACE(g.name);
        EXPECT_EQ(g.name, w.name);
        EXPECT_EQ(g.method, w.method);
        EXPECT_EQ(g.flags, w.flags);
        EXPECT_EQ(g.localFlags, w.localFlags);
        EXPECT_EQ(g.crc, w.crc);
        EXPECT_EQ(g.compressedSize, w.compressedSize);
        EXPECT_EQ(g.uncompressedSize, w.uncompressedSize);
        EXPECT_EQ(g.dosTime, w.dosTime);
        EXPECT_EQ(g.dosDate, w.dosDate);
        EXPECT_EQ(g.externalAttributes, w.externalAttributes);
        EXPECT_EQ(g.offset, w.offset);
        EXPECT_EQ(aheadBytes.substr(g.dataStart, g.compressedSize),
                  plainBytes.substr(w.dataStart, w.compressedSize));
        EXPECT_EQ(entryData(aheadBytes, g), cases[i].bytes);
    }
    ASSERT_TRUE(programAvailable("/usr/bin/unzip"));
    EXPECT_EQ(runProgram({"/usr/bin/unzip", "-tq", ahead}), 0);
}

TEST(QVZipHandle, DeflatedAheadRefusals)
{
    TempDir dir;
    const std::string path = dir / "part.xml";
    ASSERT_TRUE(writeFile(path, xmlLikePart(50)));
    ZipDeflatedFile deflated;
    // Larger than allowed, or not there: nothing deflated.
    EXPECT_FALSE(ZipDeflateFile(path.c_str(), 100, &deflated));
    EXPECT_FALSE(deflated.ok);
    EXPECT_FALSE(ZipDeflateFile((dir / "absent.xml").c_str(), 1u << 20, &deflated));
    ASSERT_TRUE(ZipDeflateFile(path.c_str(), 1u << 20, &deflated));

    const std::string zip = dir / "out.zip";
    HZIP z = CreateZip(zip.c_str(), nullptr);
    ASSERT_NE(z, nullptr);
    // Names the writer stores, and data that was not deflated, are refused.
    EXPECT_EQ(ZipAddDeflated(z, "inner.zip", deflated), kZipBadArguments);
    EXPECT_EQ(ZipAddDeflated(z, "part.xml", ZipDeflatedFile()), kZipBadArguments);
    EXPECT_EQ(ZipAddDeflated(z, "part.xml", deflated), kZipOK);
    ASSERT_EQ(CloseZipZ(z), kZipOK);
    const ParsedArchive parsed = parseArchive(readFile(zip));
    ASSERT_TRUE(parsed.ok);
    EXPECT_EQ(parsed.entryCount, 1u);

    HZIP locked = CreateZip((dir / "locked.zip").c_str(), "secret");
    ASSERT_NE(locked, nullptr);
    EXPECT_EQ(ZipAddDeflated(locked, "part.xml", deflated), kZipBadArguments);
    CloseZipZ(locked);
}
