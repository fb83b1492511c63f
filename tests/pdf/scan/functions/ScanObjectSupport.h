#pragma once
// PDF objects written as PDF text, for the function and colour tests.
#include <deque>
#include <string>

#include "pdf/document/base/gmem.h"
#include "pdf/document/objects/Lexer.h"
#include "pdf/document/objects/Object.h"
#include "pdf/document/objects/Parser.h"
#include "pdf/streams/MemStream.h"

namespace scantest {

// The object written in PDF syntax (no streams, no references); the caller frees it.
inline Object* parseObj(const std::string& text, Object* obj)
{
    std::string buf = text;
    Lexer* lexer = new Lexer(
        nullptr, new MemStream(buf.data(), 0, static_cast<unsigned>(buf.size()), nullptr));
    Parser parser(nullptr, lexer, 0);
    parser.getObj(obj);
    return obj;
}

// Stream data outlives every stream object of the test program.
inline char* keepBytes(const std::string& data)
{
    static std::deque<std::string> pool;
    pool.push_back(data);
    return pool.back().data();
}

// A stream object with the dictionary written in PDF syntax and the given data; the caller
// frees it.
inline Object* makeStream(const std::string& dictText, const std::string& data, Object* obj)
{
    Object dict;
    parseObj(dictText, &dict);
    char* bytes = keepBytes(data);
    return obj->initStream(new MemStream(bytes, 0, static_cast<unsigned>(data.size()), &dict));
}

// An Object freed at the end of the scope.
struct ScopedObject {
    Object obj;
    ~ScopedObject() { obj.free(); }
    Object* operator->() { return &obj; }
    Object* get() { return &obj; }
};

} // namespace scantest
