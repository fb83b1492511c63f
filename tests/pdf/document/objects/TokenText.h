#pragma once
// Helpers that turn objects and token sequences into comparable text.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pdf/document/objects/Lexer.h"
#include "pdf/document/objects/Object.h"
#include "pdf/streams/MemStream.h"

// "<type name>:<printed form>", e.g. "Integer:5", "Cmd:BT".
inline std::string describe(Object& obj)
{
    char* data = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&data, &size);
    obj.print(f);
    std::fclose(f);
    std::string s = std::string(obj.getTypeName()) + ":" + std::string(data, size);
    std::free(data);
    return s;
}

// Every token of the bytes up to (not including) Eof.
inline std::vector<std::string> lexAll(const std::string& bytes)
{
    std::vector<std::string> out;
    Lexer lexer(nullptr, new MemStream(const_cast<char*>(bytes.data()), 0,
                                       static_cast<unsigned int>(bytes.size()), nullptr));
    while (true) {
        Object obj;
        lexer.getObj(&obj);
        if (obj.isEOF()) {
            break;
        }
        out.push_back(describe(obj));
        obj.free();
    }
    return out;
}
