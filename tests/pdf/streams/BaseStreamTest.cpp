#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "pdf/document/objects/Dict.h"
#include "pdf/streams/BufStream.h"
#include "pdf/streams/EOFStream.h"
#include "pdf/streams/EmbedStream.h"
#include "pdf/streams/FileStream.h"
#include "pdf/streams/MemStream.h"
#include "tests/pdf/document/ErrorCapture.h"

namespace {

// A temporary file holding the given bytes; closed and removed at the end of the scope.
class TempFile {
public:
    explicit TempFile(const std::string& bytes)
    {
        f = tmpfile();
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::rewind(f);
    }
    ~TempFile() { std::fclose(f); }
    FILE* get() { return f; }

private:
    FILE* f;
};

std::string readAll(Stream* s)
{
    std::string out;
    int c;
    while ((c = s->getChar()) != EOF) {
        out.push_back(static_cast<char>(c));
    }
    return out;
}

std::string numbered(int n)
{
    std::string s;
    for (int i = 0; i < n; ++i) {
        s.push_back(static_cast<char>('a' + i % 26));
    }
    return s;
}

} // namespace

TEST(FileStream, LimitedRangeDeliversExactlyItsLength)
{
    std::string data = numbered(600);
    TempFile file(data);
    FileStream base(file.get(), 0, false, 0, nullptr);
    struct Case {
        unsigned int start;
        unsigned int length;
        std::string expected;
    } cases[] = {
        {10, 100, data.substr(10, 100)}, // ends inside the first buffer
        {0, 300, data.substr(0, 300)},   // crosses a buffer refill
        {550, 200, data.substr(550)},    // runs past the end of the file
        {700, 10, ""},                   // entirely beyond the end
        {5, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        Stream* sub = base.makeSubStream(c.start, true, c.length, nullptr);
        sub->reset();
        EXPECT_EQ(readAll(sub), c.expected);
        EXPECT_EQ(sub->getChar(), EOF);
        EXPECT_EQ(sub->lookChar(), EOF);
        sub->reset();
        std::vector<char> block(1000);
        int n = sub->getBlock(block.data(), 1000);
        EXPECT_EQ(std::string(block.data(), static_cast<size_t>(n)), c.expected);
        delete sub;
    }
}

TEST(FileStream, ResetAndCloseRestoreTheSharedFilePosition)
{
    std::string data = numbered(100);
    TempFile file(data);
    std::fseek(file.get(), 42, SEEK_SET);
    Stream* sub = FileStream(file.get(), 0, false, 0, nullptr).makeSubStream(10, true, 5, nullptr);
    sub->reset();
    EXPECT_EQ(readAll(sub), data.substr(10, 5));
    EXPECT_EQ(sub->getPos(), 15u);
    sub->close();
    EXPECT_EQ(std::ftell(file.get()), 42);
    sub->reset();
    sub->getChar();
    delete sub; // the destructor restores as well
    EXPECT_EQ(std::ftell(file.get()), 42);
}

TEST(FileStream, SeeksInsideAndOutsideTheWindow)
{
    // Longer than two windows, so that reads cross refills and seeks leave the window.
    const unsigned int size = 3 * FileStream::kBufSize + 123;
    std::string data = numbered(static_cast<int>(size));
    for (size_t i = 0; i < data.size(); i += 7) {
        data[i] = static_cast<char>('0' + (i / 7) % 10);
    }
    TempFile file(data);
    FileStream s(file.get(), 0, false, 0, nullptr);
    s.reset();
    const unsigned int w = FileStream::kBufSize;
    struct Step {
        const char* label;
        unsigned int pos;
        int dir;
        unsigned int expectedPos; // where the stream stands after the seek
    } steps[] = {
        {"forward inside the first window", 100, 0, 100},
        {"back inside it", 3, 0, 3},
        {"its last byte", w - 1, 0, w - 1},
        {"just past it", w, 0, w},
        {"back into the first window", 10, 0, 10},
        {"the third window", 2 * w + 5, 0, 2 * w + 5},
        {"from the end", 10, -1, size - 10},
        {"back inside the last window", size - 50, 0, size - 50},
        {"the very end", size, 0, size},
        {"past the end", size + 1000, 0, size + 1000},
        {"the beginning again", 0, 0, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.label);
        s.setPos(step.pos, step.dir);
        EXPECT_EQ(s.getPos(), step.expectedPos);
        const unsigned int at = step.expectedPos;
        const std::string want = at < size ? data.substr(at, 300) : "";
        EXPECT_EQ(s.lookChar(), want.empty() ? EOF : (want[0] & 0xff));
        char block[300];
        const int n = s.getBlock(block, 300);
        EXPECT_EQ(std::string(block, static_cast<size_t>(n)), want);
        EXPECT_EQ(s.getPos(), at + static_cast<unsigned int>(want.size()));
    }
    // A limited sub-stream seeks inside its range and never reads past it.
    Stream* sub = s.makeSubStream(w - 10, true, 40, nullptr);
    sub->reset();
    EXPECT_EQ(readAll(sub), data.substr(w - 10, 40));
    sub->setPos(w + 5);
    EXPECT_EQ(readAll(sub), data.substr(w + 5, 25));
    sub->setPos(w - 10);
    EXPECT_EQ(readAll(sub), data.substr(w - 10, 40));
    delete sub;
}

TEST(FileStream, SetPosFromTheEndAndMoveStart)
{
    std::string data = numbered(600);
    TempFile file(data);
    FileStream s(file.get(), 0, false, 0, nullptr);
    s.reset();
    s.setPos(1024, -1); // longer than the file: the beginning
    EXPECT_EQ(s.getPos(), 0u);
    EXPECT_EQ(s.getChar(), 'a');
    s.setPos(10, -1);
    EXPECT_EQ(s.getPos(), 590u);
    EXPECT_EQ(s.getChar(), data[590]);
    s.setPos(300);
    EXPECT_EQ(s.getPos(), 300u);
    EXPECT_EQ(s.getChar(), data[300]);

    s.moveStart(7);
    EXPECT_EQ(s.getStart(), 7u);
    s.reset();
    EXPECT_EQ(s.getPos(), 7u);
    EXPECT_EQ(s.getChar(), data[7]);
    EXPECT_EQ(s.getPos(), 8u);
    EXPECT_EQ(s.getKind(), strFile);
    EXPECT_EQ(s.getFileName(), nullptr);
    s.close();
}

TEST(Stream, GetLineTable)
{
    struct Case {
        std::string bytes;
        int size;
        std::vector<std::string> lines;
    } cases[] = {
        {"ab\r\ncd", 256, {"ab", "cd"}},
        {"ab\rcd", 256, {"ab", "cd"}},
        {"ab\ncd\n", 256, {"ab", "cd"}},
        {"abcdefg", 4, {"abc", "def", "g"}},
        {"", 256, {}},
        {"\n\nx", 256, {"", "", "x"}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        MemStream s(c.bytes.data(), 0, static_cast<unsigned int>(c.bytes.size()), nullptr);
        std::vector<std::string> got;
        std::vector<char> buf(static_cast<size_t>(c.size));
        while (char* line = s.getLine(buf.data(), c.size)) {
            got.push_back(line);
        }
        EXPECT_EQ(got, c.lines);
    }
}

TEST(MemStream, PositionsClipToTheData)
{
    char data[] = "0123456789";
    MemStream s(data, 2, 6, nullptr); // "234567"
    EXPECT_EQ(s.getPos(), 2u);
    s.setPos(0, -1);
    EXPECT_EQ(s.getPos(), 8u);
    EXPECT_EQ(s.getChar(), EOF);
    s.setPos(0);
    EXPECT_EQ(s.getPos(), 2u);
    s.setPos(100, -1);
    EXPECT_EQ(s.getPos(), 2u);
    s.setPos(100);
    EXPECT_EQ(s.getPos(), 8u);
    s.setPos(2, -1);
    EXPECT_EQ(s.getChar(), '6');
    s.reset();
    char block[20];
    EXPECT_EQ(s.getBlock(block, 20), 6);
    EXPECT_EQ(std::string(block, 6), "234567");
    EXPECT_EQ(s.getBlock(block, 20), 0);
    s.moveStart(3);
    EXPECT_EQ(s.getStart(), 5u);
    EXPECT_EQ(readAll(&s), "567");
    EXPECT_EQ(s.getKind(), strOther);
}

TEST(MemStream, SubStreamsStayInsideTheParent)
{
    char data[] = "0123456789";
    MemStream parent(data, 2, 6, nullptr); // "234567"
    struct Case {
        unsigned int start;
        bool limited;
        unsigned int length;
        std::string expected;
    } cases[] = {
        {3, true, 2, "34"},    {3, false, 0, "34567"},
        {5, true, 100, "567"}, {5, true, 0xFFFFFFF0u, "567"}, // the end would wrap in 32 bits
        {9, true, 1, ""},                                     // outside the parent: empty
        {0, true, 4, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        Stream* sub = parent.makeSubStream(c.start, c.limited, c.length, nullptr);
        sub->reset();
        EXPECT_EQ(readAll(sub), c.expected);
        delete sub;
    }
}

TEST(MemStream, SubStreamTakesTheDictionaryOver)
{
    char data[] = "abc";
    MemStream parent(data, 0, 3, nullptr);
    Object dict;
    dict.initDict(static_cast<XRef*>(nullptr));
    Object v;
    dict.dictAdd(copyString("Length"), v.initInt(3));
    Stream* sub = parent.makeSubStream(0, true, 3, &dict);
    ASSERT_NE(sub->getDict(), nullptr);
    Object len;
    EXPECT_EQ(sub->getDict()->lookup("Length", &len)->getInt(), 3);
    EXPECT_EQ(sub->getBaseStream(), sub);
    EXPECT_EQ(sub->getUndecodedStream(), sub);
    delete sub; // frees the dictionary (the leak checker watches)
}

TEST(EmbedStream, LimitedLengthByCharAndByBlock)
{
    char data[] = "abcdef";
    for (int byBlock = 0; byBlock < 2; ++byBlock) {
        MemStream host(data, 0, 6, nullptr);
        EmbedStream e(&host, nullptr, true, 3);
        std::string got;
        if (byBlock) {
            char block[10];
            int n = e.getBlock(block, 10);
            got.assign(block, static_cast<size_t>(n));
        } else {
            got = readAll(&e);
        }
        EXPECT_EQ(got, "abc");
        EXPECT_EQ(e.lookChar(), EOF);
        EXPECT_EQ(host.getPos(), 3u); // the host was not touched at the limit
        EXPECT_EQ(host.getChar(), 'd');
    }
    MemStream host(data, 0, 6, nullptr);
    EmbedStream unlimited(&host, nullptr, false, 0);
    EXPECT_EQ(readAll(&unlimited), "abcdef");
    EXPECT_EQ(unlimited.getKind(), strOther);
}

TEST(EmbedStream, RefusedOperationsReportInternalErrors)
{
    char data[] = "abcdef";
    MemStream host(data, 0, 6, nullptr);
    EmbedStream e(&host, nullptr, false, 0);
    ErrorCapture capture;
    EXPECT_EQ(e.makeSubStream(0, true, 1, nullptr), nullptr);
    e.setPos(3);
    EXPECT_EQ(e.getStart(), 0u);
    e.moveStart(2);
    EXPECT_EQ(e.getChar(), 'a');
    std::vector<std::string> texts;
    for (const CapturedError& err : capture.all()) {
        EXPECT_EQ(err.category, errInternal);
        EXPECT_EQ(err.pos, -1);
        texts.push_back(err.text);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "Called makeSubStream() on EmbedStream", "Called setPos() on EmbedStream",
                         "Called getStart() on EmbedStream", "Called moveStart() on EmbedStream"}));
}

TEST(FilterStream, RefusesSetPosAndForwardsToItsSource)
{
    char data[] = "abc";
    MemStream* mem = new MemStream(data, 0, 3, nullptr);
    EOFStream eof(mem);
    ErrorCapture capture;
    eof.setPos(1);
    mem->reset();
    mem->getChar();
    EXPECT_EQ(eof.getPos(), 1u);
    EXPECT_EQ(eof.getBaseStream(), mem);
    EXPECT_EQ(eof.getUndecodedStream(), mem);
    EXPECT_EQ(eof.getNextStream(), mem);
    EXPECT_EQ(eof.getRawChar(), EOF);
    ASSERT_EQ(capture.count(), 2u);
    EXPECT_EQ(capture.all()[0].text, "Called setPos() on FilterStream");
    EXPECT_EQ(capture.all()[1].text, "Called getRawChar() on non-predictor stream");
    EXPECT_EQ(capture.all()[1].category, errInternal);
}

TEST(EOFStream, DeliversNothing)
{
    char data[] = "abc";
    EOFStream eof(new MemStream(data, 0, 3, nullptr));
    eof.reset();
    EXPECT_EQ(eof.getChar(), EOF);
    EXPECT_EQ(eof.lookChar(), EOF);
    char block[4];
    EXPECT_EQ(eof.getBlock(block, 4), 0);
    EXPECT_EQ(eof.getPSFilter(2, ""), nullptr);
    EXPECT_FALSE(eof.isBinary());
    EXPECT_EQ(eof.getKind(), strOther);
}

TEST(BufStream, LooksAheadThroughItsWindow)
{
    char data[] = "xy";
    BufStream b(new MemStream(data, 0, 2, nullptr), 2);
    b.reset();
    EXPECT_EQ(b.lookChar(0), 'x');
    EXPECT_EQ(b.lookChar(1), 'y');
    EXPECT_EQ(b.getChar(), 'x');
    EXPECT_EQ(b.lookChar(), 'y');
    EXPECT_EQ(b.lookChar(1), EOF);
    EXPECT_EQ(b.lookChar(5), EOF);
    EXPECT_EQ(b.getChar(), 'y');
    EXPECT_EQ(b.getChar(), EOF);
    EXPECT_EQ(b.getKind(), strOther);
}

TEST(Stream, DefaultsOfTheBaseInterface)
{
    char data[] = "abc";
    MemStream s(data, 0, 3, nullptr);
    GString* ps = s.getPSFilter(2, "  ");
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->getLength(), 0);
    delete ps;
    EXPECT_FALSE(s.isEncoder());
    int bits = 7;
    StreamColorSpaceMode mode = streamCSDeviceRGB;
    s.getImageParams(&bits, &mode);
    EXPECT_EQ(bits, 7);
    EXPECT_EQ(mode, streamCSDeviceRGB);
    EXPECT_EQ(s.getNextStream(), nullptr);
    EXPECT_TRUE(s.isBinary(true));
    EXPECT_FALSE(s.isBinary(false));
    char block[2];
    EXPECT_EQ(static_cast<Stream&>(s).Stream::getBlock(block, 0), 0);
    EXPECT_EQ(static_cast<Stream&>(s).Stream::getBlock(block, 2), 2);
    EXPECT_EQ(std::string(block, 2), "ab");
}
