#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "pdf/document/base/GDir.h"
#include "pdf/document/base/GString.h"
#include "pdf/document/base/gfile.h"
#include "tests/pdf/document/ErrorCapture.h"
#include "tests/support/TempFolder.h"

namespace {

std::string take(GString* s)
{
    std::string t(s->getCString(), static_cast<size_t>(s->getLength()));
    delete s;
    return t;
}

// Sets an environment variable for the scope and puts the old value back.
class EnvScope {
public:
    EnvScope(const char* nameA, const char* value) : name(nameA)
    {
        const char* old = std::getenv(name);
        had = old != nullptr;
        if (had) {
            saved = old;
        }
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~EnvScope()
    {
        if (had) {
            setenv(name, saved.c_str(), 1);
        } else {
            unsetenv(name);
        }
    }

private:
    const char* name;
    bool had = false;
    std::string saved;
};

} // namespace

TEST(gfile, AppendToPathTable)
{
    struct Case {
        const char* path;
        const char* name;
        const char* expected;
    } cases[] = {
        {"/tmp/", "x", "/tmp/x"}, {"", "x", "x"},      {"/tmp", "x", "/tmp/x"},
        {"/a", "..", "/"},        {"abc", "..", ".."}, {"a/b/c", "..", "a/b"},
        {"a/b/", "..", "a"},      {"/", "..", "/"},    {"a/b", ".", "a/b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " + " + c.name);
        GString path(c.path);
        appendToPath(&path, c.name);
        EXPECT_STREQ(path.getCString(), c.expected);
    }
}

TEST(gfile, GrabPathAndAbsoluteTest)
{
    char p1[] = "/a/b/c.txt";
    char p2[] = "plain";
    EXPECT_EQ(take(grabPath(p1)), "/a/b");
    EXPECT_EQ(take(grabPath(p2)), "");
    EXPECT_TRUE(isAbsolutePath(p1));
    EXPECT_FALSE(isAbsolutePath(p2));
}

TEST(gfile, MakePathAbsolute)
{
    EnvScope home("HOME", "/home/tester");
    GString tilde("~");
    makePathAbsolute(&tilde);
    EXPECT_STREQ(tilde.getCString(), "/home/tester");
    GString tildeSlash("~/x");
    makePathAbsolute(&tildeSlash);
    EXPECT_STREQ(tildeSlash.getCString(), "/home/tester/x");
    GString unknown("~nosuchuser-vc/x");
    makePathAbsolute(&unknown);
    EXPECT_STREQ(unknown.getCString(), "~nosuchuser-vc/x");
    GString root("~root/x");
    makePathAbsolute(&root);
    EXPECT_STREQ(root.getCString(), "/root/x");

    char cwd[1025];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    ASSERT_EQ(chdir("/tmp"), 0);
    GString rel("a/b");
    makePathAbsolute(&rel);
    GString* current = getCurrentDir();
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_EQ(std::string(rel.getCString()), take(current) + "/a/b");
    GString abs("/x/y");
    makePathAbsolute(&abs);
    EXPECT_STREQ(abs.getCString(), "/x/y");
}

TEST(gfile, HomeDirFallsBackToTheUserDatabase)
{
    EnvScope home("HOME", nullptr);
    EnvScope user("USER", "root");
    EXPECT_EQ(take(getHomeDir()), "/root");
}

TEST(gfile, TempFileIsPrivateAndUnderTmpdir)
{
    testsupport::TempFolder temp("vc-gfile");
    ASSERT_TRUE(temp.ok());
    const char* dirTemplate = temp.path().c_str();
    EnvScope tmpdir("TMPDIR", dirTemplate);
    GString* name = nullptr;
    FILE* f = nullptr;
    ASSERT_TRUE(openTempFile(&name, &f, "wb", ".pdf"));
    std::string n = name->getCString();
    EXPECT_EQ(n.rfind(std::string(dirTemplate) + "/", 0), 0u);
    EXPECT_EQ(n.substr(n.size() - 4), ".pdf");
    struct stat st;
    ASSERT_EQ(stat(n.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::fputs("data", f);
    std::fclose(f);
    EXPECT_TRUE(pathIsFile(n.c_str()));
    EXPECT_FALSE(pathIsDir(n.c_str()));
    EXPECT_TRUE(pathIsDir(dirTemplate));
    EXPECT_GT(getModTime(name->getCString()), 0);
    unlink(n.c_str());
    delete name;

    EnvScope missing("TMPDIR", "/nonexistent-vc-dir");
    EXPECT_FALSE(openTempFile(&name, &f, "wb", nullptr));
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(f, nullptr);
    EXPECT_FALSE(pathIsFile(nullptr));
    EXPECT_FALSE(pathIsDir(""));
    char nothing[] = "/nonexistent-vc-file";
    EXPECT_EQ(getModTime(nothing), 0);
}

TEST(gfile, OpenFileOfAMissingFileReportsOnce)
{
    ErrorCapture capture;
    EXPECT_EQ(openFile("/nonexistent-vc/file.cfg", "rb"), nullptr);
    ASSERT_EQ(capture.count(), 1u);
    EXPECT_EQ(capture.all()[0].text, "Can't open file: /nonexistent-vc/file.cfg");
    EXPECT_EQ(capture.all()[0].category, errSyntaxError);
    EXPECT_EQ(capture.all()[0].pos, -1);
}

TEST(gfile, GetLineKeepsTerminators)
{
    FILE* f = tmpfile();
    ASSERT_NE(f, nullptr);
    std::fwrite("a\rb\r\nc\nlonger line", 1, 18, f);
    std::rewind(f);
    char buf[8];
    EXPECT_STREQ(getLine(buf, sizeof(buf), f), "a\r");
    EXPECT_STREQ(getLine(buf, sizeof(buf), f), "b\r\n");
    EXPECT_STREQ(getLine(buf, sizeof(buf), f), "c\n");
    EXPECT_STREQ(getLine(buf, sizeof(buf), f), "longer ");
    EXPECT_STREQ(getLine(buf, sizeof(buf), f), "line");
    EXPECT_EQ(getLine(buf, sizeof(buf), f), nullptr);
    EXPECT_EQ(getLine(buf, 1, f), nullptr);
    std::fclose(f);
}

TEST(gfile, WcharFromUtf8)
{
    wchar_t* w = xpdf_wchar_from_utf8("A\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w[0], L'A');
    EXPECT_EQ(w[1], 0xe9);
    EXPECT_EQ(w[2], 0x20ac);
    EXPECT_EQ(w[3], 0xd83d);
    EXPECT_EQ(w[4], 0xde00);
    EXPECT_EQ(w[5], 0);
    free(w);
    EXPECT_EQ(xpdf_wchar_from_utf8(nullptr), nullptr);
    EXPECT_EQ(xpdf_wchar_from_utf8("a\x80"), nullptr);
    EXPECT_EQ(xpdf_wchar_from_utf8("a\xf8"), nullptr);
    EXPECT_EQ(xpdf_wchar_from_utf8("\xe2\x82"), nullptr);
}

TEST(GDir, ListsEntriesSkippingDotAndMarksFolders)
{
    testsupport::TempFolder temp("vc-gdir");
    ASSERT_TRUE(temp.ok());
    std::string base = temp.path();
    ASSERT_EQ(mkdir((base + "/sub").c_str(), 0700), 0);
    FILE* f = std::fopen((base + "/file").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);

    GDir dir(base.data(), 1);
    std::set<std::string> seen;
    std::set<std::string> folders;
    while (GDirEntry* e = dir.getNextEntry()) {
        seen.insert(e->getName()->getCString());
        if (e->isDir()) {
            folders.insert(e->getName()->getCString());
        }
        delete e;
    }
    EXPECT_EQ(seen, (std::set<std::string>{"..", "file", "sub"}));
    EXPECT_EQ(folders, (std::set<std::string>{"..", "sub"}));
    dir.rewind();
    GDirEntry* again = dir.getNextEntry();
    EXPECT_NE(again, nullptr);
    delete again;

    char missing[] = "/nonexistent-vc-dir";
    GDir none(missing);
    EXPECT_EQ(none.getNextEntry(), nullptr);
}
