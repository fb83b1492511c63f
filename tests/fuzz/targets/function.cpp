// Function objects written in PDF syntax. Up to the first NUL byte the input is the object
// (a dictionary, a name ...); after it, when present, the bytes are the data of a stream whose
// dictionary is that object. Every function that parses is evaluated, copied and evaluated
// again.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "pdf/document/base/gmem.h"
#include "pdf/document/objects/Lexer.h"
#include "pdf/document/objects/Object.h"
#include "pdf/document/objects/Parser.h"
#include "pdf/scan/functions/Function.h"
#include "pdf/streams/MemStream.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

void evaluate(Function* f)
{
    const double probes[] = {0, 0.25, 0.5, 1, -3, 1e9, NAN};
    double in[funcMaxInputs] = {}, out[funcMaxOutputs] = {};
    for (double p : probes) {
        for (int i = 0; i < funcMaxInputs; ++i) {
            in[i] = p;
        }
        f->transform(in, out);
    }
}

} // namespace

VC_FUZZ_TARGET(function)(const uint8_t* data, size_t size)
{
    vcFuzzSetup();
    if (size > (1u << 20)) {
        return 0;
    }
    const char* bytes = reinterpret_cast<const char*>(data);
    const void* nul = std::memchr(bytes, 0, size);
    size_t textLen = nul ? static_cast<size_t>(static_cast<const char*>(nul) - bytes) : size;
    std::string text(bytes, textLen);
    std::string streamData = nul ? std::string(bytes + textLen + 1, size - textLen - 1) : "";

    Object obj;
    {
        Lexer* lexer = new Lexer(
            nullptr, new MemStream(&text[0], 0, static_cast<unsigned>(text.size()), nullptr));
        Parser parser(nullptr, lexer, 0);
        parser.getObj(&obj);
    }
    if (nul && obj.isDict()) {
        Object str;
        str.initStream(
            new MemStream(&streamData[0], 0, static_cast<unsigned>(streamData.size()), &obj));
        obj = str;
    }
    Function* f = Function::parse(&obj);
    if (f) {
        evaluate(f);
        Function* copy = f->copy();
        delete f;
        evaluate(copy);
        delete copy;
    }
    obj.free();
    return 0;
}
