#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <string>

#include "pdf/document/objects/Array.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/document/objects/Object.h"
#include "pdf/document/objects/XRef.h"
#include "pdf/streams/MemStream.h"
#include "tests/pdf/document/ObjectTableXRef.h"

namespace {

std::string printed(Object& obj)
{
    char* data = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&data, &size);
    obj.print(f);
    std::fclose(f);
    std::string s(data, size);
    std::free(data);
    return s;
}

} // namespace

TEST(Object, PrintOfEveryType)
{
    struct Case {
        const char* name;
        void (*init)(Object*);
        const char* expected;
        const char* typeName;
    } cases[] = {
        {"true", [](Object* o) { o->initBool(true); }, "true", "Boolean"},
        {"false", [](Object* o) { o->initBool(false); }, "false", "Boolean"},
        {"int", [](Object* o) { o->initInt(-42); }, "-42", "Integer"},
        {"real", [](Object* o) { o->initReal(1.5); }, "1.5", "Real"},
        {"real %g", [](Object* o) { o->initReal(0.0001234); }, "0.0001234", "Real"},
        {"string unescaped", [](Object* o) { o->initString(new GString("a)b")); }, "(a)b)",
         "String"},
        {"name", [](Object* o) { o->initName("Type"); }, "/Type", "Name"},
        {"null", [](Object* o) { o->initNull(); }, "null", "Null"},
        {"array",
         [](Object* o) {
             o->initArray(nullptr);
             Object e;
             o->arrayAdd(e.initInt(1));
             o->arrayAdd(e.initRef(4, 0));
             o->arrayAdd(e.initName("N"));
         },
         "[1 4 0 R /N]", "Array"},
        {"empty array", [](Object* o) { o->initArray(nullptr); }, "[]", "Array"},
        {"dict",
         [](Object* o) {
             o->initDict(static_cast<XRef*>(nullptr));
             Object e;
             o->dictAdd(copyString("Type"), e.initName("Page"));
         },
         "<< /Type /Page >>", "Dictionary"},
        {"stream",
         [](Object* o) {
             static char data[] = "xyz";
             o->initStream(new MemStream(data, 0, 3, nullptr));
         },
         "<stream>", "Stream"},
        {"ref", [](Object* o) { o->initRef(12, 3); }, "12 3 R", "Ref"},
        {"cmd", [](Object* o) { o->initCmd("BT"); }, "BT", "Cmd"},
        {"error", [](Object* o) { o->initError(); }, "<error>", "Error"},
        {"eof", [](Object* o) { o->initEOF(); }, "<EOF>", "Eof"},
        {"none", [](Object*) {}, "<none>", "None"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Object obj;
        c.init(&obj);
        EXPECT_EQ(printed(obj), c.expected);
        EXPECT_STREQ(obj.getTypeName(), c.typeName);
        obj.free();
        EXPECT_TRUE(obj.isNone());
    }
}

TEST(Object, RealPrintsWithAPointInAnyLocale)
{
    locale_t comma = newlocale(LC_NUMERIC_MASK, "de_DE.UTF-8", static_cast<locale_t>(0));
    ASSERT_TRUE(comma) << "no locale with a decimal comma; scripts/install-deps makes de_DE.UTF-8";
    locale_t old = uselocale(comma);
    Object obj;
    obj.initReal(2.25);
    std::string s = printed(obj);
    uselocale(old);
    freelocale(comma);
    EXPECT_EQ(s, "2.25");
}

TEST(Object, CopiedArraySurvivesTheFirstFree)
{
    Object a;
    a.initArray(nullptr);
    Object e;
    a.arrayAdd(e.initString(new GString("kept")));
    Object b;
    a.copy(&b);
    EXPECT_EQ(a.getArray(), b.getArray());
    EXPECT_EQ(b.getArray()->getRefCount(), 2);
    a.free();
    Object got;
    b.arrayGetNF(0, &got);
    EXPECT_STREQ(got.getString()->getCString(), "kept");
    got.free();
    b.free(); // deletes the array and its string (the leak checker watches)
    b.free(); // freeing twice is harmless
    EXPECT_TRUE(b.isNone());
}

TEST(Object, CopyDuplicatesTextsAndSharesStreams)
{
    Object s;
    s.initString(new GString("abc"));
    Object s2;
    s.copy(&s2);
    EXPECT_NE(s.getString(), s2.getString());
    s.free();
    EXPECT_STREQ(s2.getString()->getCString(), "abc");
    s2.free();

    static char data[] = "0123";
    Object st;
    st.initStream(new MemStream(data, 0, 4, nullptr));
    Object st2;
    st.copy(&st2);
    EXPECT_EQ(st.getStream(), st2.getStream());
    st.free();
    st2.streamReset();
    EXPECT_EQ(st2.streamGetChar(), '0');
    st2.free();
}

TEST(Object, ArrayIndexOutOfRangeGivesNull)
{
    Object a;
    a.initArray(nullptr);
    Object e;
    for (int i = 0; i < 20; ++i) {
        a.arrayAdd(e.initInt(i));
    }
    Object got;
    EXPECT_TRUE(a.arrayGet(-1, &got)->isNull());
    EXPECT_TRUE(a.arrayGet(20, &got)->isNull());
    EXPECT_TRUE(a.arrayGetNF(20, &got)->isNull());
    EXPECT_EQ(a.arrayGet(19, &got)->getInt(), 19);
    a.free();
}

TEST(Object, DictLookupFirstEntryAndReferences)
{
    ObjectTableXRef xref;
    Object target;
    xref.put(5, target.initName("Page"));
    Object seven;
    xref.put(6, seven.initInt(7));

    Object d;
    d.initDict(&xref);
    Object v;
    d.dictAdd(copyString("A"), v.initInt(1));
    d.dictAdd(copyString("A"), v.initInt(2));
    d.dictAdd(copyString("Type"), v.initRef(5, 0));
    d.dictAdd(copyString("Len"), v.initRef(6, 0));

    Object got;
    EXPECT_EQ(d.dictLookup("A", &got)->getInt(), 1);
    EXPECT_EQ(d.dictLookup("Len", &got)->getInt(), 7);
    EXPECT_TRUE(d.dictLookupNF("Len", &got)->isRef());
    EXPECT_TRUE(d.dictLookup("Missing", &got)->isNull());
    // A Type given by reference does not count, even though it resolves to the name.
    EXPECT_FALSE(d.dictIs("Page"));
    EXPECT_TRUE(d.dictLookup("Type", &got)->isName("Page"));
    got.free();
    EXPECT_STREQ(d.dictGetKey(3), "Len");
    EXPECT_EQ(d.dictGetVal(3, &got)->getInt(), 7);
    EXPECT_TRUE(d.dictGetValNF(3, &got)->isRef());

    Object direct;
    direct.initDict(static_cast<XRef*>(nullptr));
    direct.dictAdd(copyString("Type"), v.initName("Page"));
    EXPECT_TRUE(direct.isDict("Page"));
    EXPECT_FALSE(direct.isDict("Pages"));
    Object shared;
    shared.initDict(direct.getDict());
    EXPECT_EQ(direct.getDict()->getRefCount(), 2);
    shared.free();
    direct.free();
    d.free();
}

TEST(Object, FetchWithoutTableCopies)
{
    Object r;
    r.initRef(3, 0);
    Object got;
    r.fetch(nullptr, &got);
    EXPECT_TRUE(got.isRef());
    EXPECT_EQ(got.getRefNum(), 3);
    ObjectTableXRef xref;
    EXPECT_TRUE(r.fetch(&xref, &got)->isNull());
}
