#pragma once
// FunctionType 2: out = C0 + x^N x (C1 - C0) for one input x.
#include "pdf/scan/functions/Function.h"

class ExponentialFunction : public Function {
public:
    // Leaves isOk() false after a message.
    ExponentialFunction(Object* funcObj, Dict* dict);
    ~ExponentialFunction() override;

    // Owned by the caller.
    Function* copy() override { return new ExponentialFunction(this); }
    int getType() override { return 2; }
    void transform(double* in, double* out) override;
    bool isOk() override { return ok; }

    double* getC0() { return c0; }
    double* getC1() { return c1; }
    double getE() { return exponent; }

private:
    explicit ExponentialFunction(ExponentialFunction* func);

    double c0[funcMaxOutputs];
    double c1[funcMaxOutputs];
    double exponent;
    bool ok;
};
