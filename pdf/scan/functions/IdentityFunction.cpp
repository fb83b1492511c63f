#include "pdf/scan/functions/IdentityFunction.h"

IdentityFunction::IdentityFunction()
{
    inputCount = funcMaxInputs;
    outputCount = funcMaxOutputs;
    for (int i = 0; i < funcMaxInputs; ++i) {
        domain[i][0] = 0;
        domain[i][1] = 1;
    }
    hasRange = false;
}

IdentityFunction::~IdentityFunction()
{ }

void IdentityFunction::transform(double* in, double* out)
{
    for (int i = 0; i < funcMaxOutputs; ++i) {
        out[i] = in[i];
    }
}
