#pragma once
// The function named "Identity": 32 inputs copied to 32 outputs.
#include "pdf/scan/functions/Function.h"

class IdentityFunction : public Function {
public:
    IdentityFunction();
    ~IdentityFunction() override;

    // Owned by the caller.
    Function* copy() override { return new IdentityFunction(); }
    int getType() override { return -1; }
    void transform(double* in, double* out) override;
    bool isOk() override { return true; }
};
