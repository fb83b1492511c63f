#include "pdf/scan/functions/PostScriptFunction.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "pdf/document/base/Error.h"
#include "pdf/document/base/GString.h"
#include "pdf/document/base/gmem.h"
#include "pdf/document/objects/Array.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/document/objects/Object.h"
#include "pdf/scan/functions/PostScriptOps.h"
#include "pdf/streams/Stream.h"

namespace {

// Integer arithmetic wraps at 32 bits, computed unsigned so that overflow is defined.
int wrap(unsigned int v)
{
    return static_cast<int>(v);
}

// Truncation toward zero, saturated to the int range (0 for a NaN).
int saturatedInt(double v)
{
    if (std::isnan(v)) {
        return 0;
    }
    if (v >= 2147483647.0) {
        return INT_MAX;
    }
    if (v <= -2147483648.0) {
        return INT_MIN;
    }
    return static_cast<int>(v);
}

constexpr double kDegrees = 180.0 / 3.14159265358979323846;

} // namespace

PostScriptFunction::PostScriptFunction(Object* funcObj, Dict* dict)
    : code(nullptr), codeCapacity(0), lastInput(), lastOutput(), ok(false)
{
    if (!init(dict)) {
        return;
    }
    if (!hasRange) {
        error(errSyntaxError, -1, "Type 4 function is missing range");
        return;
    }
    if (!funcObj->isStream()) {
        error(errSyntaxError, -1, "Type 4 function isn't a stream");
        return;
    }
    Stream* str = funcObj->getStream();
    str->reset();
    GString* tok = getToken(str);
    bool compiled = false;
    if (tok->cmp("{")) {
        error(errSyntaxError, -1, "Expected '{{' at start of PostScript function");
    } else {
        int codePtr = 0;
        compiled = parseCode(str, &codePtr, 1);
    }
    delete tok;
    str->close();
    if (!compiled) {
        return;
    }

    double in[funcMaxInputs];
    for (int i = 0; i < inputCount; ++i) {
        in[i] = domain[i][0];
        lastInput[i] = domain[i][0] - 1;
    }
    transform(in, lastOutput);
    ok = true;
}

PostScriptFunction::PostScriptFunction(PostScriptFunction* func)
    : code(nullptr), codeCapacity(func->codeCapacity), lastInput(), lastOutput(), ok(func->ok)
{
    copyBase(func);
    if (codeCapacity > 0) {
        code = static_cast<PSObject*>(gmallocn(codeCapacity, sizeof(PSObject)));
        std::memcpy(code, func->code, codeCapacity * sizeof(PSObject));
    }
    std::memcpy(lastInput, func->lastInput, sizeof(lastInput));
    std::memcpy(lastOutput, func->lastOutput, sizeof(lastOutput));
}

PostScriptFunction::~PostScriptFunction()
{
    gfree(code);
}

void PostScriptFunction::transform(double* in, double* out)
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

    PSStack stack;
    for (int i = 0; i < inputCount; ++i) {
        stack.pushReal(in[i]);
    }
    exec(&stack, 0);
    for (int i = outputCount - 1; i >= 0; --i) {
        double v = stack.popNum();
        if (v < range[i][0]) {
            v = range[i][0];
        } else if (v > range[i][1]) {
            v = range[i][1];
        }
        out[i] = v;
    }

    for (int i = 0; i < inputCount; ++i) {
        lastInput[i] = in[i];
    }
    for (int i = 0; i < outputCount; ++i) {
        lastOutput[i] = out[i];
    }
}

void PostScriptFunction::exec(PSStack* stack, int codePtr)
{
    while (true) {
        const PSObject& e = code[codePtr];
        switch (e.type) {
        case psInt:
            stack->pushInt(e.intg);
            ++codePtr;
            break;
        case psReal:
            stack->pushReal(e.real);
            ++codePtr;
            break;
        case psOperator:
            if (e.op == psOpIf) {
                if (stack->popBool()) {
                    exec(stack, codePtr + 3);
                }
                codePtr = code[codePtr + 2].blk;
            } else if (e.op == psOpIfelse) {
                if (stack->popBool()) {
                    exec(stack, codePtr + 3);
                } else {
                    exec(stack, code[codePtr + 1].blk);
                }
                codePtr = code[codePtr + 2].blk;
            } else if (e.op == psOpReturn) {
                return;
            } else {
                execOperator(stack, e.op);
                ++codePtr;
            }
            break;
        default:
            // Compiled code holds no other kinds; stop rather than run off the array.
            error(errSyntaxError, -1, "Internal: bad object in PostScript function code");
            return;
        }
    }
}

void PostScriptFunction::execOperator(PSStack* stack, int op)
{
    int i1, i2;
    double r1, r2;
    switch (op) {
    case psOpAbs:
        if (stack->topIsInt()) {
            i1 = stack->popInt();
            stack->pushInt(i1 < 0 ? wrap(0u - static_cast<unsigned>(i1)) : i1);
        } else {
            stack->pushReal(std::fabs(stack->popNum()));
        }
        break;
    case psOpNeg:
        if (stack->topIsInt()) {
            stack->pushInt(wrap(0u - static_cast<unsigned>(stack->popInt())));
        } else {
            stack->pushReal(-stack->popNum());
        }
        break;
    case psOpAdd:
    case psOpSub:
    case psOpMul:
        if (stack->topTwoAreInts()) {
            unsigned b = static_cast<unsigned>(stack->popInt());
            unsigned a = static_cast<unsigned>(stack->popInt());
            stack->pushInt(wrap(op == psOpAdd ? a + b : op == psOpSub ? a - b : a * b));
        } else {
            r2 = stack->popNum();
            r1 = stack->popNum();
            stack->pushReal(op == psOpAdd ? r1 + r2 : op == psOpSub ? r1 - r2 : r1 * r2);
        }
        break;
    case psOpDiv:
        r2 = stack->popNum();
        r1 = stack->popNum();
        stack->pushReal(r1 / r2);
        break;
    case psOpExp:
        r2 = stack->popNum();
        r1 = stack->popNum();
        stack->pushReal(std::pow(r1, r2));
        break;
    case psOpIdiv:
    case psOpMod:
        i2 = stack->popInt();
        i1 = stack->popInt();
        // Neither has a defined result; the program goes on with 0.
        if (i2 == 0 || (i1 == INT_MIN && i2 == -1)) {
            error(errSyntaxError, -1, "Invalid integer division in PostScript function");
            stack->pushInt(0);
        } else {
            stack->pushInt(op == psOpIdiv ? i1 / i2 : i1 % i2);
        }
        break;
    case psOpAnd:
    case psOpOr:
    case psOpXor:
        if (stack->topTwoAreInts()) {
            i2 = stack->popInt();
            i1 = stack->popInt();
            stack->pushInt(op == psOpAnd ? (i1 & i2) : op == psOpOr ? (i1 | i2) : (i1 ^ i2));
        } else {
            i2 = stack->popBool();
            i1 = stack->popBool();
            bool a = i1 != 0, b = i2 != 0;
            stack->pushBool(op == psOpAnd ? (a && b) : op == psOpOr ? (a || b) : (a != b));
        }
        break;
    case psOpNot:
        if (stack->topIsInt()) {
            stack->pushInt(~stack->popInt());
        } else {
            stack->pushBool(!stack->popBool());
        }
        break;
    case psOpBitshift: {
        int shift = stack->popInt();
        unsigned value = static_cast<unsigned>(stack->popInt());
        if (shift > 0) {
            value <<= static_cast<unsigned>(shift) % 32u;
        } else if (shift < 0) {
            value >>= (0u - static_cast<unsigned>(shift)) % 32u;
        }
        stack->pushInt(wrap(value));
        break;
    }
    case psOpEq:
    case psOpNe: {
        bool eq;
        if (stack->topTwoAreInts()) {
            i2 = stack->popInt();
            i1 = stack->popInt();
            eq = i1 == i2;
        } else if (stack->topTwoAreNums()) {
            r2 = stack->popNum();
            r1 = stack->popNum();
            eq = r1 == r2;
        } else {
            i2 = stack->popBool();
            i1 = stack->popBool();
            eq = (i1 != 0) == (i2 != 0);
        }
        stack->pushBool(op == psOpEq ? eq : !eq);
        break;
    }
    case psOpGe:
    case psOpGt:
    case psOpLe:
    case psOpLt: {
        int cmp;
        if (stack->topTwoAreInts()) {
            i2 = stack->popInt();
            i1 = stack->popInt();
            cmp = op == psOpGe   ? i1 >= i2
                  : op == psOpGt ? i1 > i2
                  : op == psOpLe ? i1 <= i2
                                 : i1 < i2;
        } else {
            r2 = stack->popNum();
            r1 = stack->popNum();
            cmp = op == psOpGe   ? r1 >= r2
                  : op == psOpGt ? r1 > r2
                  : op == psOpLe ? r1 <= r2
                                 : r1 < r2;
        }
        stack->pushBool(cmp);
        break;
    }
    case psOpCeiling:
    case psOpFloor:
    case psOpRound:
    case psOpTruncate:
        if (!stack->topIsInt()) {
            r1 = stack->popNum();
            switch (op) {
            case psOpCeiling:
                r1 = std::ceil(r1);
                break;
            case psOpFloor:
                r1 = std::floor(r1);
                break;
            case psOpRound:
                r1 = r1 >= 0 ? std::floor(r1 + 0.5) : std::ceil(r1 - 0.5);
                break;
            default:
                r1 = r1 >= 0 ? std::floor(r1) : std::ceil(r1);
                break;
            }
            stack->pushReal(r1);
        }
        break;
    case psOpCvi:
        if (!stack->topIsInt()) {
            stack->pushInt(saturatedInt(stack->popNum()));
        }
        break;
    case psOpCvr:
        if (!stack->topIsReal()) {
            stack->pushReal(stack->popNum());
        }
        break;
    case psOpSqrt:
        stack->pushReal(std::sqrt(stack->popNum()));
        break;
    case psOpLn:
        stack->pushReal(std::log(stack->popNum()));
        break;
    case psOpLog:
        stack->pushReal(std::log10(stack->popNum()));
        break;
    case psOpSin:
        stack->pushReal(std::sin(stack->popNum() / kDegrees));
        break;
    case psOpCos:
        stack->pushReal(std::cos(stack->popNum() / kDegrees));
        break;
    case psOpAtan: {
        r2 = stack->popNum(); // denominator
        r1 = stack->popNum(); // numerator
        double a = (r1 == 0 && r2 == 0) ? 0 : std::atan2(r1, r2) * kDegrees;
        if (a < 0) {
            a += 360;
        }
        if (a >= 360) {
            a = 0;
        }
        stack->pushReal(a);
        break;
    }
    case psOpTrue:
        stack->pushBool(1);
        break;
    case psOpFalse:
        stack->pushBool(0);
        break;
    case psOpDup:
        stack->copy(1);
        break;
    case psOpExch:
        stack->roll(2, 1);
        break;
    case psOpCopy:
        stack->copy(stack->popInt());
        break;
    case psOpIndex:
        stack->index(stack->popInt());
        break;
    case psOpRoll:
        i2 = stack->popInt();
        i1 = stack->popInt();
        stack->roll(i1, i2);
        break;
    case psOpPop:
        stack->pop();
        break;
    default:
        break;
    }
}
