#pragma once
// FunctionType 0: a table of samples over an m-dimensional grid, interpolated multilinearly.
#include "pdf/scan/functions/Function.h"

// A sampled function has at most this many inputs (2^m corners per interpolation cell).
constexpr int sampledFuncMaxInputs = 16;

class SampledFunction : public Function {
public:
    // funcObj must be a stream; dict is its dictionary. Leaves isOk() false after a message.
    SampledFunction(Object* funcObj, Dict* dict);
    ~SampledFunction() override;

    // Owned by the caller; its own tables and cache.
    Function* copy() override { return new SampledFunction(this); }
    int getType() override { return 0; }
    void transform(double* in, double* out) override;
    bool isOk() override { return ok; }

    int getSampleSize(int i) { return size[i]; }
    double getEncodeMin(int i) { return encode[i][0]; }
    double getEncodeMax(int i) { return encode[i][1]; }
    double getDecodeMin(int i) { return decode[i][0]; }
    double getDecodeMax(int i) { return decode[i][1]; }
    // n x the product of the sizes.
    int getSampleCount() { return sampleCount; }

private:
    explicit SampledFunction(SampledFunction* func);
    bool readSamples(Object* funcObj, int bits);

    int size[sampledFuncMaxInputs];
    double encode[sampledFuncMaxInputs][2];
    double decode[funcMaxOutputs][2];
    double inputScale[sampledFuncMaxInputs];
    int* cornerOffsets; // 2^m entries
    // Sample values scaled to 0..1; only the first samplesRead were in the stream, the rest of
    // the sampleCount entries of the grid read as 0.
    double* samples;
    int sampleCount;
    int samplesRead;
    double* interpolationBuffer; // 2^m entries
    double lastInput[funcMaxInputs];
    double lastOutput[funcMaxOutputs];
    bool ok;
};
