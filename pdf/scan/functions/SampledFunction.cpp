#include "pdf/scan/functions/SampledFunction.h"

#include <cmath>
#include <cstring>

#include "pdf/document/base/Error.h"
#include "pdf/document/base/gmem.h"
#include "pdf/document/objects/Array.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/document/objects/Object.h"
#include "pdf/streams/Stream.h"

namespace {

bool validBitsPerSample(int bits)
{
    switch (bits) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 12:
    case 16:
    case 24:
    case 32:
        return true;
    default:
        return false;
    }
}

// Reads an array of 2 x count numbers into pairs; false after the message otherwise.
bool readNumberPairs(Object* arr, int count, double (*out)[2], const char* badValue)
{
    for (int i = 0; i < 2 * count; ++i) {
        Object obj;
        if (!arr->arrayGet(i, &obj)->isNum()) {
            error(errSyntaxError, -1, badValue);
            obj.free();
            return false;
        }
        out[i / 2][i % 2] = obj.getNum();
        obj.free();
    }
    return true;
}

} // namespace

SampledFunction::SampledFunction(Object* funcObj, Dict* dict)
    : size(), encode(), decode(), inputScale(), cornerOffsets(nullptr), samples(nullptr),
      sampleCount(0), samplesRead(0), interpolationBuffer(nullptr), lastInput(), lastOutput(),
      ok(false)
{
    if (!init(dict)) {
        return;
    }
    if (!hasRange) {
        error(errSyntaxError, -1, "Type 0 function is missing range");
        return;
    }
    if (inputCount > sampledFuncMaxInputs) {
        error(errSyntaxError, -1, "Sampled functions with more than {0:d} inputs are unsupported",
              sampledFuncMaxInputs);
        return;
    }
    int corners = 1 << inputCount;
    interpolationBuffer = static_cast<double*>(gmallocn(corners, sizeof(double)));
    if (!funcObj->isStream()) {
        error(errSyntaxError, -1, "Type 0 function isn't a stream");
        return;
    }

    Object obj;
    if (!dict->lookup("Size", &obj)->isArray() || obj.arrayGetLength() != inputCount) {
        error(errSyntaxError, -1, "Function has missing or invalid size array");
        obj.free();
        return;
    }
    for (int i = 0; i < inputCount; ++i) {
        Object elem;
        if (!obj.arrayGet(i, &elem)->isInt()) {
            error(errSyntaxError, -1, "Illegal value in function size array");
            elem.free();
            obj.free();
            return;
        }
        size[i] = elem.getInt();
        elem.free();
        if (size[i] <= 0) {
            error(errSyntaxError, -1, "Illegal non-positive value in function size array");
            obj.free();
            return;
        }
    }
    obj.free();

    // The grid size bounds every offset below, so it is checked first.
    long long count = outputCount;
    for (int i = 0; i < inputCount; ++i) {
        count *= size[i];
        if (count > 0x7fffffff) {
            error(errSyntaxError, -1, "Sampled function has too many samples");
            return;
        }
    }
    sampleCount = static_cast<int>(count);

    cornerOffsets = static_cast<int*>(gmallocn(corners, sizeof(int)));
    for (int c = 0; c < corners; ++c) {
        int offset = 0;
        int stride = 1;
        for (int j = 0; j < inputCount; ++j) {
            if ((c >> j) & 1 && size[j] > 1) {
                offset += stride;
            }
            stride *= size[j];
        }
        cornerOffsets[c] = offset * outputCount;
    }

    if (!dict->lookup("BitsPerSample", &obj)->isInt() || !validBitsPerSample(obj.getInt())) {
        error(errSyntaxError, -1, "Function has missing or invalid BitsPerSample");
        obj.free();
        return;
    }
    int bits = obj.getInt();
    obj.free();

    if (dict->lookup("Encode", &obj)->isArray() && obj.arrayGetLength() == 2 * inputCount) {
        if (!readNumberPairs(&obj, inputCount, encode, "Illegal value in function encode array")) {
            obj.free();
            return;
        }
    } else {
        for (int i = 0; i < inputCount; ++i) {
            encode[i][0] = 0;
            encode[i][1] = size[i] - 1;
        }
    }
    obj.free();
    for (int i = 0; i < inputCount; ++i) {
        double width = domain[i][1] - domain[i][0];
        // An empty domain would divide by zero: every input then encodes to the minimum.
        inputScale[i] = width == 0 ? 0 : (encode[i][1] - encode[i][0]) / width;
    }

    if (dict->lookup("Decode", &obj)->isArray() && obj.arrayGetLength() == 2 * outputCount) {
        if (!readNumberPairs(&obj, outputCount, decode, "Illegal value in function decode array")) {
            obj.free();
            return;
        }
    } else {
        for (int i = 0; i < outputCount; ++i) {
            decode[i][0] = range[i][0];
            decode[i][1] = range[i][1];
        }
    }
    obj.free();

    if (!readSamples(funcObj, bits)) {
        return;
    }

    // Prime the cache with the domain minima.
    double in[funcMaxInputs];
    for (int i = 0; i < inputCount; ++i) {
        in[i] = domain[i][0];
        lastInput[i] = domain[i][0] - 1;
    }
    transform(in, lastOutput);
    ok = true;
}

bool SampledFunction::readSamples(Object* funcObj, int bits)
{
    // The table grows with the data actually present, so a huge Size over a short stream costs
    // no memory; grid points past the end of the data read as 0.
    int capacity = sampleCount < 4096 ? sampleCount : 4096;
    if (capacity > 0) {
        samples = static_cast<double*>(gmallocn(capacity, sizeof(double)));
    }
    double scale = 1.0 / (std::ldexp(1.0, bits) - 1.0);
    Stream* str = funcObj->getStream();
    str->reset();
    unsigned long long acc = 0;
    int accBits = 0;
    bool eof = false;
    for (int i = 0; i < sampleCount && !eof; ++i) {
        while (accBits < bits) {
            int c = str->getChar();
            if (c == EOF) {
                eof = true;
                break;
            }
            acc = (acc << 8) | static_cast<unsigned>(c & 0xff);
            accBits += 8;
        }
        if (eof) {
            break;
        }
        unsigned long long mask = (1ull << bits) - 1;
        unsigned long long raw = (acc >> (accBits - bits)) & mask;
        accBits -= bits;
        acc &= (1ull << accBits) - 1;
        if (samplesRead == capacity) {
            capacity = capacity > sampleCount / 2 ? sampleCount : 2 * capacity;
            samples = static_cast<double*>(greallocn(samples, capacity, sizeof(double)));
        }
        samples[samplesRead++] = static_cast<double>(raw) * scale;
    }
    str->close();
    return true;
}

SampledFunction::SampledFunction(SampledFunction* func)
    : size(), encode(), decode(), inputScale(), cornerOffsets(nullptr), samples(nullptr),
      sampleCount(func->sampleCount), samplesRead(func->samplesRead), interpolationBuffer(nullptr),
      lastInput(), lastOutput(), ok(func->ok)
{
    copyBase(func);
    std::memcpy(size, func->size, sizeof(size));
    std::memcpy(encode, func->encode, sizeof(encode));
    std::memcpy(decode, func->decode, sizeof(decode));
    std::memcpy(inputScale, func->inputScale, sizeof(inputScale));
    std::memcpy(lastInput, func->lastInput, sizeof(lastInput));
    std::memcpy(lastOutput, func->lastOutput, sizeof(lastOutput));
    int corners = 1 << inputCount;
    interpolationBuffer = static_cast<double*>(gmallocn(corners, sizeof(double)));
    if (func->cornerOffsets) {
        cornerOffsets = static_cast<int*>(gmallocn(corners, sizeof(int)));
        std::memcpy(cornerOffsets, func->cornerOffsets, corners * sizeof(int));
    }
    if (samplesRead > 0) {
        samples = static_cast<double*>(gmallocn(samplesRead, sizeof(double)));
        std::memcpy(samples, func->samples, samplesRead * sizeof(double));
    }
}

SampledFunction::~SampledFunction()
{
    gfree(cornerOffsets);
    gfree(samples);
    gfree(interpolationBuffer);
}

void SampledFunction::transform(double* in, double* out)
{
    bool same = true;
    for (int i = 0; i < inputCount; ++i) {
        if (in[i] != lastInput[i]) {
            same = false;
            break;
        }
    }
    if (same) {
        for (int i = 0; i < outputCount; ++i) {
            out[i] = lastOutput[i];
        }
        return;
    }

    int e[sampledFuncMaxInputs];
    double f0[sampledFuncMaxInputs], f1[sampledFuncMaxInputs];
    for (int i = 0; i < inputCount; ++i) {
        double x = (in[i] - domain[i][0]) * inputScale[i] + encode[i][0];
        if (!(x >= 0)) { // also a NaN
            x = 0;
        } else if (x > size[i] - 1) {
            x = size[i] - 1;
        }
        e[i] = static_cast<int>(x);
        if (e[i] == size[i] - 1 && size[i] >= 2) {
            e[i] = size[i] - 2;
        }
        f1[i] = x - e[i];
        f0[i] = 1 - f1[i];
    }

    int base = 0;
    for (int i = inputCount - 1; i >= 0; --i) {
        base = base * size[i] + e[i];
    }
    base *= outputCount;

    int corners = 1 << inputCount;
    for (int o = 0; o < outputCount; ++o) {
        for (int c = 0; c < corners; ++c) {
            int idx = base + cornerOffsets[c] + o; // below sampleCount by construction
            interpolationBuffer[c] = idx < samplesRead ? samples[idx] : 0;
        }
        for (int j = 0, t = corners; j < inputCount; ++j, t >>= 1) {
            for (int k = 0; k < t; k += 2) {
                interpolationBuffer[k >> 1] =
                    f0[j] * interpolationBuffer[k] + f1[j] * interpolationBuffer[k + 1];
            }
        }
        double v = interpolationBuffer[0] * (decode[o][1] - decode[o][0]) + decode[o][0];
        if (v < range[o][0]) {
            v = range[o][0];
        } else if (v > range[o][1]) {
            v = range[o][1];
        }
        out[o] = v;
    }

    for (int i = 0; i < inputCount; ++i) {
        lastInput[i] = in[i];
    }
    for (int i = 0; i < outputCount; ++i) {
        lastOutput[i] = out[i];
    }
}
