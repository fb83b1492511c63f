#include "pdf/scan/functions/PSStack.h"

#include "pdf/document/base/Error.h"

bool PSStack::checkOverflow(int n)
{
    if (sp - n < 0) {
        error(errSyntaxError, -1, "Stack overflow in PostScript function");
        return false;
    }
    return true;
}

bool PSStack::checkUnderflow()
{
    if (sp == psStackSize) {
        error(errSyntaxError, -1, "Stack underflow in PostScript function");
        return false;
    }
    return true;
}

bool PSStack::checkType(PSObjectType t1, PSObjectType t2)
{
    if (stack[sp].type != t1 && stack[sp].type != t2) {
        error(errSyntaxError, -1, "Type mismatch in PostScript function");
        return false;
    }
    return true;
}

void PSStack::pushBool(int booln)
{
    if (checkOverflow()) {
        stack[--sp].type = psBool;
        stack[sp].booln = booln;
    }
}

void PSStack::pushInt(int intg)
{
    if (checkOverflow()) {
        stack[--sp].type = psInt;
        stack[sp].intg = intg;
    }
}

void PSStack::pushReal(double real)
{
    if (checkOverflow()) {
        stack[--sp].type = psReal;
        stack[sp].real = real;
    }
}

int PSStack::popBool()
{
    if (checkUnderflow() && checkType(psBool, psBool)) {
        return stack[sp++].booln;
    }
    return 0;
}

int PSStack::popInt()
{
    if (checkUnderflow() && checkType(psInt, psInt)) {
        return stack[sp++].intg;
    }
    return 0;
}

double PSStack::popNum()
{
    if (checkUnderflow() && checkType(psInt, psReal)) {
        double v = stack[sp].type == psInt ? static_cast<double>(stack[sp].intg) : stack[sp].real;
        ++sp;
        return v;
    }
    return 0;
}

void PSStack::copy(int n)
{
    // A negative count cannot name entries: treated like one past the bottom.
    if (n < 0 || n > count()) {
        error(errSyntaxError, -1, "Stack underflow in PostScript function");
        return;
    }
    if (!checkOverflow(n)) {
        return;
    }
    for (int i = sp + n - 1; i >= sp; --i) {
        stack[i - n] = stack[i];
    }
    sp -= n;
}

void PSStack::roll(int n, int j)
{
    if (n <= 0 || n > psStackSize || n > count()) {
        return;
    }
    // In 64 bits: the negation of the smallest int does not fit in an int.
    long long shift = static_cast<long long>(j) % n;
    if (shift < 0) {
        shift += n;
    }
    if (shift == 0) {
        return;
    }
    for (long long i = 0; i < shift; ++i) {
        PSObject top = stack[sp];
        for (int k = sp; k < sp + n - 1; ++k) {
            stack[k] = stack[k + 1];
        }
        stack[sp + n - 1] = top;
    }
}

void PSStack::index(int i)
{
    if (!checkOverflow()) {
        return;
    }
    if (i < 0 || i >= count()) {
        error(errSyntaxError, -1, "Stack underflow in PostScript function");
        return;
    }
    --sp;
    stack[sp] = stack[sp + 1 + i];
}

void PSStack::pop()
{
    if (checkUnderflow()) {
        ++sp;
    }
}
