#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pdf/document/crypto/Decrypt.h"
#include "pdf/document/objects/Array.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/document/objects/Lexer.h"
#include "pdf/document/objects/Parser.h"
#include "pdf/document/objects/XRef.h"
#include "pdf/streams/MemStream.h"
#include "tests/pdf/document/ErrorCapture.h"
#include "tests/pdf/document/objects/TokenText.h"

namespace {

// A table over a file image in memory: objects are parsed from their offsets the way the real
// table reads them ("num gen obj", then the object with its identity and recursion).
class BufferXRef : public XRef {
public:
    explicit BufferXRef(std::string bytesA) : bytes(std::move(bytesA))
    {
        base.reset(
            new MemStream(bytes.data(), 0, static_cast<unsigned int>(bytes.size()), nullptr));
    }
    // Records the offset of every "N 0 obj" header in the image.
    void indexObjects()
    {
        size_t at = 0;
        while ((at = bytes.find(" 0 obj", at)) != std::string::npos) {
            size_t start = at;
            while (start > 0 && bytes[start - 1] >= '0' && bytes[start - 1] <= '9') {
                --start;
            }
            offsets[std::stoi(bytes.substr(start, at - start))] = static_cast<unsigned int>(start);
            at += 6;
        }
    }
    void setStreamEnd(unsigned int end) { streamEnd = end; }

    Object* fetch(int num, int gen, Object* obj, int recursion) override
    {
        ++fetches;
        auto it = offsets.find(num);
        if (it == offsets.end()) {
            return obj->initNull();
        }
        Object none;
        none.initNull();
        Parser parser(this, new Lexer(this, base->makeSubStream(it->second, false, 0, &none)), 1);
        Object n, g, kw;
        parser.getObj(&n);
        parser.getObj(&g);
        parser.getObj(&kw);
        bool ok =
            n.isInt() && n.getInt() == num && g.isInt() && g.getInt() == gen && kw.isCmd("obj");
        n.free();
        g.free();
        kw.free();
        if (!ok) {
            return obj->initNull();
        }
        return parser.getObj(obj, 0, fileKey, cryptRC4, keyLength, num, gen, recursion);
    }
    bool getStreamEnd(unsigned int start, unsigned int* end) override
    {
        if (streamEnd && streamEnd >= start) {
            *end = streamEnd;
            return true;
        }
        return false;
    }

    std::string bytes;
    std::unique_ptr<MemStream> base;
    std::map<int, unsigned int> offsets;
    unsigned int streamEnd = 0;
    int fetches = 0;
    unsigned char* fileKey = nullptr;
    int keyLength = 0;
};

std::string readStream(Object& obj)
{
    std::string out;
    obj.streamReset();
    int c;
    while ((c = obj.streamGetChar()) != EOF) {
        out.push_back(static_cast<char>(c));
    }
    obj.streamClose();
    return out;
}

// Parses every object of the text (up to Eof) with an optional table.
std::vector<std::string> parseAll(const std::string& text, XRef* xref = nullptr, int simpleOnly = 0,
                                  int allowStreams = 1)
{
    std::vector<std::string> out;
    Parser parser(xref,
                  new Lexer(xref, new MemStream(const_cast<char*>(text.data()), 0,
                                                static_cast<unsigned int>(text.size()), nullptr)),
                  allowStreams);
    while (true) {
        Object obj;
        parser.getObj(&obj, simpleOnly);
        if (obj.isEOF()) {
            break;
        }
        out.push_back(describe(obj));
        obj.free();
    }
    return out;
}

std::vector<std::string> messages(const ErrorCapture& capture)
{
    std::vector<std::string> out;
    for (const CapturedError& e : capture.all()) {
        out.push_back(e.text);
    }
    return out;
}

} // namespace

TEST(Parser, ObjectTable)
{
    struct Case {
        const char* name;
        std::string input;
        std::vector<std::string> objects;
        std::vector<std::string> messages;
    } cases[] = {
        {"reference", "1 0 R", {"Ref:1 0 R"}, {}},
        {"object header", "1 0 obj", {"Integer:1", "Integer:0", "Cmd:obj"}, {}},
        {"array of mixed", "[1 /A (s) 2 0 R [3]]", {"Array:[1 /A (s) 2 0 R [3]]"}, {}},
        {"dictionary",
         "<< /Type /Page /Kids [1 0 R] >>",
         {"Dictionary:<< /Type /Page /Kids [1 0 R] >>"},
         {}},
        {"key without value takes the closing bracket",
         "<< /A 1 /B >> /C 2 >>",
         {"Dictionary:<< /A 1 /B >> /C 2 >>"},
         {}},
        {"key that is not a name",
         "<< 1 /A 2 >>",
         {"Dictionary:<< /A 2 >>"},
         {"Dictionary key must be a name object"}},
        {"array cut by the end", "[1 2", {"Array:[1 2]"}, {"End of file inside array"}},
        {"dictionary cut by the end",
         "<< /A 1",
         {"Dictionary:<< /A 1 >>"},
         {"End of file inside dictionary"}},
        {"key followed by an error",
         "<< /A ) /B 2 >>",
         {"Dictionary:<< >>", "Name:/B", "Integer:2", "Cmd:>>"},
         {"Illegal character ')'"}},
        {"stream keyword without table data is not a stream here",
         "<< /Length 0 >>",
         {"Dictionary:<< /Length 0 >>"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ErrorCapture capture;
        EXPECT_EQ(parseAll(c.input), c.objects);
        EXPECT_EQ(messages(capture), c.messages);
    }
}

TEST(Parser, SimpleOnlyLeavesBracketsAsCommands)
{
    EXPECT_EQ(parseAll("[1 0 R] <<", nullptr, 1),
              (std::vector<std::string>{"Cmd:[", "Ref:1 0 R", "Cmd:]", "Cmd:<<"}));
}

TEST(Parser, ArraysNestTo500LevelsThenFlatten)
{
    std::string text = std::string(600, '[') + std::string(600, ']');
    Parser parser(
        nullptr,
        new Lexer(nullptr,
                  new MemStream(text.data(), 0, static_cast<unsigned int>(text.size()), nullptr)),
        0);
    Object top;
    parser.getObj(&top);
    int depth = 0;
    Object cur;
    top.copy(&cur);
    while (cur.isArray()) {
        ++depth;
        Object next;
        if (cur.arrayGetLength() == 0) {
            cur.free();
            break;
        }
        cur.arrayGetNF(0, &next);
        if (!next.isArray()) {
            // The innermost array holds the 100 deeper brackets as commands.
            EXPECT_TRUE(next.isCmd("["));
            EXPECT_EQ(cur.arrayGetLength(), 100);
            next.free();
            cur.free();
            break;
        }
        cur.free();
        cur = next;
    }
    EXPECT_EQ(depth, 500);
    top.free();
    // The brackets that closed nothing come back one by one.
    int extra = 0;
    Object obj;
    while (parser.getObj(&obj)->isCmd("]")) {
        ++extra;
        obj.free();
    }
    EXPECT_TRUE(obj.isEOF());
    EXPECT_EQ(extra, 100);
}

TEST(Parser, DictionariesNestTo500Levels)
{
    std::string text;
    for (int i = 0; i < 500; ++i) {
        text += "<< /K ";
    }
    text += "1";
    for (int i = 0; i < 500; ++i) {
        text += " >>";
    }
    Parser parser(
        nullptr,
        new Lexer(nullptr,
                  new MemStream(text.data(), 0, static_cast<unsigned int>(text.size()), nullptr)),
        0);
    ErrorCapture capture;
    Object top;
    parser.getObj(&top);
    int depth = 0;
    Object cur;
    top.copy(&cur);
    while (cur.isDict()) {
        ++depth;
        Object next;
        cur.dictLookupNF("K", &next);
        cur.free();
        cur = next;
    }
    EXPECT_TRUE(cur.isInt());
    EXPECT_EQ(depth, 500);
    EXPECT_EQ(capture.count(), 0u);
    top.free();
    Object obj;
    EXPECT_TRUE(parser.getObj(&obj)->isEOF());
}

TEST(Parser, InlineImageDataIsLeftToTheCaller)
{
    std::string text = "BI /W 1 ID xy EI Q";
    Parser parser(
        nullptr,
        new Lexer(nullptr,
                  new MemStream(text.data(), 0, static_cast<unsigned int>(text.size()), nullptr)),
        0);
    std::vector<std::string> seen;
    Object obj;
    for (int i = 0; i < 4; ++i) {
        seen.push_back(describe(*parser.getObj(&obj)));
        obj.free();
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"Cmd:BI", "Name:/W", "Integer:1", "Cmd:ID"}));
    // Exactly one white-space byte after ID was consumed.
    Stream* data = parser.getStream();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->getChar(), 'x');
    EXPECT_EQ(data->getChar(), 'y');
    EXPECT_TRUE(parser.getObj(&obj)->isCmd("EI"));
    obj.free();
    EXPECT_TRUE(parser.getObj(&obj)->isCmd("Q"));
    obj.free();
}

namespace {

// "1 0 obj <dict> stream\n<data>\nendstream\nendobj" plus extra objects and filler.
std::string fileImage(const std::string& dict, const std::string& data,
                      const std::string& more = "")
{
    return "1 0 obj\n" + dict + " stream\n" + data + "\nendstream\nendobj\n" + more;
}

} // namespace

TEST(Parser, StreamLengthDirectAndIndirect)
{
    struct Case {
        const char* name;
        std::string image;
    } cases[] = {
        {"direct", fileImage("<< /Length 5 >>", "HELLO")},
        {"indirect", fileImage("<< /Length 2 0 R >>", "HELLO", "2 0 obj 5 endobj\n")},
        {"CR LF after the keyword", "1 0 obj << /Length 5 >> stream\r\nHELLO\nendstream\nendobj"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BufferXRef xref(c.image);
        xref.indexObjects();
        ErrorCapture capture;
        Object obj;
        xref.fetch(1, 0, &obj, 0);
        ASSERT_TRUE(obj.isStream());
        EXPECT_EQ(readStream(obj), "HELLO");
        Object len;
        EXPECT_EQ(obj.streamGetDict()->lookup("Length", &len)->getInt(), 5);
        obj.free();
        EXPECT_EQ(capture.count(), 0u);
    }
}

TEST(Parser, StreamLengthThatIsANameFails)
{
    std::string image = fileImage("<< /Length /Five >>", "HELLO");
    BufferXRef xref(image);
    xref.indexObjects();
    ErrorCapture capture;
    Object obj;
    xref.fetch(1, 0, &obj, 0);
    EXPECT_TRUE(obj.isError());
    EXPECT_EQ(messages(capture), (std::vector<std::string>{"Bad 'Length' attribute in stream"}));
    EXPECT_EQ(capture.all()[0].category, errSyntaxError);
    EXPECT_EQ(capture.all()[0].pos, static_cast<int>(image.find("HELLO"))); // the data start
    obj.free();
}

TEST(Parser, ShortLengthGetsAFiveThousandByteAllowance)
{
    std::string filler(6000, '.');
    std::string image = fileImage("<< /Length 3 >>", "HELLO", filler);
    BufferXRef xref(image);
    xref.indexObjects();
    ErrorCapture capture;
    Object obj;
    xref.fetch(1, 0, &obj, 0);
    ASSERT_TRUE(obj.isStream());
    EXPECT_EQ(messages(capture), (std::vector<std::string>{"Missing 'endstream'"}));
    std::string data = readStream(obj);
    EXPECT_EQ(data.size(), 5003u);
    EXPECT_EQ(data.substr(0, 21), "HELLO\nendstream\nendob");
    obj.free();

    // At the end of the data the allowance stops at the end of the buffer.
    BufferXRef shortImage(fileImage("<< /Length 3 >>", "HELLO"));
    shortImage.indexObjects();
    shortImage.fetch(1, 0, &obj, 0);
    EXPECT_EQ(readStream(obj), "HELLO\nendstream\nendobj\n");
    obj.free();
}

TEST(Parser, LengthLeadingBackToItsOwnStreamFailsInsteadOfRecursing)
{
    struct Case {
        const char* name;
        std::string image;
        size_t badLengthReports;
    } cases[] = {
        {"self", fileImage("<< /Length 1 0 R >>", "HELLO"), 2},
        {"through another stream",
         fileImage("<< /Length 2 0 R >>", "HELLO",
                   "2 0 obj << /Length 1 0 R >> stream\nxx\nendstream\nendobj\n"),
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BufferXRef xref(c.image);
        xref.indexObjects();
        ErrorCapture capture;
        Object obj;
        xref.fetch(1, 0, &obj, 0);
        EXPECT_TRUE(obj.isError());
        EXPECT_EQ(capture.count("Bad 'Length' attribute in stream"), c.badLengthReports);
        EXPECT_LT(xref.fetches, 10);
        obj.free();
    }
}

TEST(Parser, ReconstructedStreamEndReplacesLength)
{
    std::string image = fileImage("<< /Length 2 >>", "HELLO");
    BufferXRef xref(image);
    xref.indexObjects();
    unsigned int dataStart = static_cast<unsigned int>(image.find("HELLO"));
    xref.setStreamEnd(dataStart + 5);
    ErrorCapture capture;
    Object obj;
    xref.fetch(1, 0, &obj, 0);
    ASSERT_TRUE(obj.isStream());
    EXPECT_EQ(readStream(obj), "HELLO");
    EXPECT_EQ(capture.count(), 0u);
    obj.free();
}

TEST(Parser, StreamFiltersAreAddedOnTop)
{
    std::string image = fileImage("<< /Length 5 /Filter /Nope >>", "HELLO");
    BufferXRef xref(image);
    xref.indexObjects();
    ErrorCapture capture;
    Object obj;
    xref.fetch(1, 0, &obj, 0);
    ASSERT_TRUE(obj.isStream());
    EXPECT_EQ(readStream(obj), "");
    EXPECT_EQ(messages(capture), (std::vector<std::string>{"Unknown filter 'Nope'"}));
    ASSERT_NE(obj.getStream()->getNextStream(), nullptr);
    EXPECT_EQ(obj.getStream()->getBaseStream()->getStart(), image.find("HELLO"));
    obj.free();
}

TEST(Parser, StreamsAreNotMadeWhenNotAllowed)
{
    std::string text = "<< /Length 1 >> stream\nx\nendstream";
    EXPECT_EQ(parseAll(text, nullptr, 0, 0).front(), "Dictionary:<< /Length 1 >>");
}

namespace {

unsigned char kFileKey[5] = {0x11, 0x22, 0x33, 0x44, 0x55};

// RC4 is its own inverse: running the plain text through the decrypting filter encrypts it.
std::string rc4(const std::string& text, int objNum, int objGen)
{
    std::string buf = text;
    DecryptStream s(new MemStream(buf.data(), 0, static_cast<unsigned int>(buf.size()), nullptr),
                    kFileKey, cryptRC4, 5, objNum, objGen);
    s.reset();
    std::string out;
    int c;
    while ((c = s.getChar()) != EOF) {
        out.push_back(static_cast<char>(c));
    }
    return out;
}

std::string hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out = "<";
    for (unsigned char b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out + ">";
}

} // namespace

TEST(Parser, StringsOfAnEncryptedObjectAreDecryptedWithItsIdentity)
{
    std::string text = "[" + hex(rc4("secret", 7, 0)) + " /Name 12]";
    struct Case {
        int objNum;
        bool matches;
    } cases[] = {{7, true}, {8, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.objNum);
        Parser parser(
            nullptr,
            new Lexer(nullptr, new MemStream(text.data(), 0, static_cast<unsigned int>(text.size()),
                                             nullptr)),
            0);
        Object obj;
        parser.getObj(&obj, 0, kFileKey, cryptRC4, 5, c.objNum, 0, 0);
        ASSERT_TRUE(obj.isArray());
        Object s;
        obj.arrayGetNF(0, &s);
        ASSERT_TRUE(s.isString());
        EXPECT_EQ(std::string(s.getString()->getCString(),
                              static_cast<size_t>(s.getString()->getLength())) == "secret",
                  c.matches);
        s.free();
        Object n;
        EXPECT_TRUE(obj.arrayGetNF(1, &n)->isName("Name"));
        n.free();
        obj.free();
    }
}

TEST(Parser, StreamsOfAnEncryptedObjectAreDecrypted)
{
    std::string cipher = rc4("stream data", 1, 0);
    std::string image = fileImage("<< /Length " + std::to_string(cipher.size()) + " >>", cipher);
    BufferXRef xref(image);
    xref.indexObjects();
    xref.fileKey = kFileKey;
    xref.keyLength = 5;
    ErrorCapture capture;
    Object obj;
    xref.fetch(1, 0, &obj, 0);
    ASSERT_TRUE(obj.isStream());
    EXPECT_EQ(readStream(obj), "stream data");
    EXPECT_EQ(obj.getStream()->getUndecodedStream(), obj.getStream()); // the decryption stays
    EXPECT_EQ(capture.count(), 0u);
    obj.free();
}
