#include <gtest/gtest.h>

#include <string>

#include "pdf/document/objects/Array.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/streams/MemStream.h"
#include "tests/pdf/document/ObjectTableXRef.h"
#include "tests/pdf/streams/StreamTestSupport.h"

namespace {

char kData[] = "raw data";

// A stream over kData positioned at 3, with a dictionary filled by the caller.
struct Fixture {
    Object dict;
    Stream* base;

    explicit Fixture(XRef* xref = nullptr)
    {
        dict.initDict(xref);
        Object copy;
        dict.copy(&copy);
        base = new MemStream(kData, 0, sizeof(kData) - 1, &copy);
        base->setPos(3);
    }
    ~Fixture() { dict.free(); }
    void set(const char* key, Object* val) { dict.dictAdd(copyString(key), val); }
};

Object* nameArray(Object* obj, std::initializer_list<const char*> names)
{
    obj->initArray(nullptr);
    Object e;
    for (const char* n : names) {
        obj->arrayAdd(n ? e.initName(n) : e.initInt(5));
    }
    return obj;
}

int chainLength(Stream* s, Stream* base)
{
    int n = 0;
    while (s != base) {
        s = s->getNextStream();
        ++n;
    }
    return n;
}

} // namespace

TEST(StreamFilters, NoFilterGivesTheStreamItself)
{
    Fixture fx;
    Object v;
    fx.set("Length", v.initInt(8));
    ErrorCapture capture;
    EXPECT_EQ(fx.base->addFilters(&fx.dict), fx.base);
    Fixture empty;
    Object arr;
    empty.set("Filter", nameArray(&arr, {}));
    EXPECT_EQ(empty.base->addFilters(&empty.dict), empty.base);
    EXPECT_EQ(capture.count(), 0u);
    delete fx.base;
    delete empty.base;
}

TEST(StreamFilters, UnknownNameReportsAndReadsEmpty)
{
    const char* names[] = {"Foo", "flatedecode", "Fl2"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        Fixture fx;
        Object v;
        fx.set("Filter", v.initName(name));
        ErrorCapture capture;
        Stream* top = fx.base->addFilters(&fx.dict);
        ASSERT_NE(top, fx.base);
        EXPECT_EQ(top->getNextStream(), fx.base);
        EXPECT_EQ(readAll(top), "");
        ASSERT_EQ(capture.count(), 1u);
        EXPECT_EQ(capture.all()[0].text, std::string("Unknown filter '") + name + "'");
        EXPECT_EQ(capture.all()[0].category, errSyntaxError);
        EXPECT_EQ(capture.all()[0].pos, 3);
        delete top; // the whole chain, base included (the leak checker watches)
    }
}

TEST(StreamFilters, ShortKeysAreUsedWhenTheLongOnesAreAbsent)
{
    Fixture fx;
    Object v;
    fx.set("F", v.initName("Foo"));
    ErrorCapture capture;
    Stream* top = fx.base->addFilters(&fx.dict);
    EXPECT_EQ(chainLength(top, fx.base), 1);
    EXPECT_EQ(capture.count("Unknown filter 'Foo'"), 1u);
    delete top;
}

TEST(StreamFilters, FilterOfAWrongTypeLeavesTheRawData)
{
    Fixture fx;
    Object v;
    fx.set("Filter", v.initInt(3));
    ErrorCapture capture;
    Stream* top = fx.base->addFilters(&fx.dict);
    EXPECT_EQ(top, fx.base);
    ASSERT_EQ(capture.count(), 1u);
    EXPECT_EQ(capture.all()[0].text, "Bad 'Filter' attribute in stream");
    EXPECT_EQ(capture.all()[0].pos, 3);
    EXPECT_EQ(readAll(top), "raw data");
    delete top;
}

TEST(StreamFilters, ArrayStacksOneFilterPerElementInOrder)
{
    Fixture fx;
    Object arr;
    fx.set("Filter", nameArray(&arr, {"Foo", nullptr, "Bar"}));
    Object params;
    params.initArray(nullptr); // shorter than the filter list
    Object p;
    params.arrayAdd(p.initNull());
    fx.set("DecodeParms", &params);
    ErrorCapture capture;
    Stream* top = fx.base->addFilters(&fx.dict);
    EXPECT_EQ(chainLength(top, fx.base), 3);
    ASSERT_EQ(capture.count(), 3u);
    EXPECT_EQ(capture.all()[0].text, "Unknown filter 'Foo'");
    EXPECT_EQ(capture.all()[1].text, "Bad filter name");
    EXPECT_EQ(capture.all()[1].category, errSyntaxError);
    EXPECT_EQ(capture.all()[2].text, "Unknown filter 'Bar'");
    EXPECT_EQ(readAll(top), "");
    delete top;
}

TEST(StreamFilters, FilterEntriesAreResolvedThroughTheTable)
{
    ObjectTableXRef xref;
    Object name;
    xref.put(9, name.initName("Baz"));
    Fixture fx(&xref);
    Object ref;
    fx.set("Filter", ref.initRef(9, 0));
    ErrorCapture capture;
    Stream* top = fx.base->addFilters(&fx.dict);
    EXPECT_EQ(chainLength(top, fx.base), 1);
    EXPECT_EQ(capture.count("Unknown filter 'Baz'"), 1u);
    delete top;
}
