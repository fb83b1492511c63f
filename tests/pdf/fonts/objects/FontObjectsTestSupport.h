#pragma once
// Font dictionaries written as PDF text and resolved through an in-memory object table, and a
// configuration over the resource bundle for the font tests.
#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "pdf/document/config/GlobalParams.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/document/objects/Lexer.h"
#include "pdf/document/objects/Object.h"
#include "pdf/document/objects/Parser.h"
#include "pdf/fonts/objects/GfxFont.h"
#include "pdf/streams/MemStream.h"
#include "tests/pdf/document/ObjectTableXRef.h"
#include "tests/pdf/document/config/BundleConfigTest.h"
#include "tests/pdf/document/config/ConfigTestSupport.h"
#include "tests/support/ReadFile.h"

namespace fonttest {

inline std::string readFile(const std::string& path)
{
    return testsupport::readFile(path);
}

// Objects written in PDF syntax, numbered as in a file; "5 0 R" resolves through the table.
class ObjectTable {
public:
    ObjectTable() : xref(new ObjectTableXRef()) { }

    ObjectTableXRef* getXRef() { return xref.get(); }

    // The object of text (references stay references); the caller frees it.
    Object* parse(const std::string& text, Object* obj)
    {
        std::string& buf = keep(text);
        Lexer* lexer = new Lexer(
            xref.get(), new MemStream(buf.data(), 0, static_cast<unsigned>(buf.size()), nullptr));
        Parser parser(xref.get(), lexer, 0);
        parser.getObj(obj);
        return obj;
    }

    void put(int num, const std::string& text)
    {
        Object obj;
        parse(text, &obj);
        xref->put(num, &obj);
    }

    // A stream object with the dictionary text and the (undecoded) data.
    void putStream(int num, const std::string& dictText, const std::string& data)
    {
        Object dict, obj;
        parse(dictText, &dict);
        std::string& bytes = keep(data);
        obj.initStream(new MemStream(bytes.data(), 0, static_cast<unsigned>(bytes.size()), &dict));
        xref->put(num, &obj);
    }

    // The font of a font dictionary written as text, tagged "F1", id (num, 0); owned by the
    // caller.
    std::unique_ptr<GfxFont> font(const std::string& dictText, int num = 1)
    {
        Object dict;
        parse(dictText, &dict);
        GfxFont* f = nullptr;
        if (dict.isDict()) {
            f = GfxFont::makeFont(xref.get(), "F1", Ref{num, 0}, dict.getDict());
        }
        dict.free();
        return std::unique_ptr<GfxFont>(f);
    }

private:
    std::string& keep(const std::string& s)
    {
        pool.push_back(s);
        return pool.back();
    }

    // Declared first: the streams in the table read from it until the table goes.
    std::deque<std::string> pool;
    std::unique_ptr<ObjectTableXRef> xref;
};

// Every test of these suites runs with a configuration over the built resource bundle (glyph
// list, collection maps, CMaps, standard-font widths).
class FontTest : public BundleConfigTest {
protected:
    ObjectTable objects;
};

// The Unicode values and advance getNextChar gives for the bytes s (all of one character).
struct Decoded {
    CharCode code = 0;
    std::u32string text;
    double dx = 0, dy = 0, ox = 0, oy = 0;
    int used = 0;
};

inline Decoded nextChar(GfxFont* font, const std::string& s)
{
    Decoded d;
    Unicode u[8];
    int uLen = 0;
    d.used = font->getNextChar(s.data(), static_cast<int>(s.size()), &d.code, u, 8, &uLen, &d.dx,
                               &d.dy, &d.ox, &d.oy);
    for (int i = 0; i < uLen; ++i) {
        d.text += static_cast<char32_t>(u[i]);
    }
    return d;
}

} // namespace fonttest
