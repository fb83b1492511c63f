// The PostScript calculator: the first byte chooses the number of inputs and outputs, the rest
// is the program text. Every function that compiles is evaluated at a few inputs and copied.
#include <cmath>
#include <cstdint>
#include <string>

#include "pdf/document/base/gmem.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/document/objects/Object.h"
#include "pdf/scan/functions/Function.h"
#include "pdf/streams/MemStream.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

Object* addRanges(Object* dict, const char* key, int pairs)
{
    Object arr, v;
    arr.initArray(nullptr);
    for (int i = 0; i < pairs; ++i) {
        arr.arrayAdd(v.initReal(-10));
        arr.arrayAdd(v.initReal(10));
    }
    dict->dictAdd(copyString(key), &arr);
    return dict;
}

} // namespace

VC_FUZZ_TARGET(psfunction)(const uint8_t* data, size_t size)
{
    vcFuzzSetup();
    if (size < 1 || size > (1u << 20)) {
        return 0;
    }
    int inputs = 1 + data[0] % 4;
    int outputs = 1 + (data[0] >> 2) % 4;
    std::string program(reinterpret_cast<const char*>(data) + 1, size - 1);

    Object dict, v;
    dict.initDict(static_cast<XRef*>(nullptr));
    dict.dictAdd(copyString("FunctionType"), v.initInt(4));
    addRanges(&dict, "Domain", inputs);
    addRanges(&dict, "Range", outputs);
    Object str;
    str.initStream(new MemStream(&program[0], 0, static_cast<unsigned>(program.size()), &dict));

    Function* f = Function::parse(&str);
    if (f) {
        const double probes[] = {-10, -1, 0, 0.5, 1, 7.25, 10, NAN};
        double in[funcMaxInputs] = {}, out[funcMaxOutputs] = {};
        for (double p : probes) {
            for (int i = 0; i < inputs; ++i) {
                in[i] = p + i;
            }
            f->transform(in, out);
        }
        Function* copy = f->copy();
        copy->transform(in, out);
        delete copy;
        delete f;
    }
    str.free();
    return 0;
}
