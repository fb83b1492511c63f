// Reading and compiling the program text of a PostScript calculator function.
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <stdlib.h>

#include "foundation/core/QVCLocale.h"
#include "pdf/document/base/Error.h"
#include "pdf/document/base/GString.h"
#include "pdf/document/base/gmem.h"
#include "pdf/scan/functions/PostScriptFunction.h"
#include "pdf/scan/functions/PostScriptOps.h"
#include "pdf/streams/Stream.h"

const char* const psOpNames[psOpNameCount] = {
    "abs",   "add", "and",  "atan",  "bitshift", "ceiling", "copy",  "cos",  "cvi",      "cvr",
    "div",   "dup", "eq",   "exch",  "exp",      "false",   "floor", "ge",   "gt",       "idiv",
    "index", "le",  "ln",   "log",   "lt",       "mod",     "mul",   "ne",   "neg",      "not",
    "or",    "pop", "roll", "round", "sin",      "sqrt",    "sub",   "true", "truncate", "xor",
};

namespace {

bool isNumberByte(int c)
{
    return c == '-' || c == '.' || (c >= '0' && c <= '9');
}

bool isPSSpace(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// An integer token as atoi reads it, saturated instead of overflowing.
int parseInt(const char* s)
{
    long long v = std::strtoll(s, nullptr, 10);
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

// A real token, read in the "C" locale whatever the process uses.
double parseReal(const char* s)
{
    locale_t loc = qv_c_locale();
    return loc ? strtod_l(s, nullptr, loc) : std::strtod(s, nullptr);
}

int lookupOp(const char* name)
{
    int lo = 0, hi = psOpNameCount - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int cmp = std::strcmp(name, psOpNames[mid]);
        if (cmp == 0) {
            return mid;
        }
        if (cmp < 0) {
            hi = mid - 1;
        } else {
            lo = mid + 1;
        }
    }
    return -1;
}

} // namespace

GString* PostScriptFunction::getToken(Stream* str)
{
    GString* s = new GString();
    int c;
    bool comment = false;
    while (true) {
        if ((c = str->getChar()) == EOF) {
            break;
        }
        if (comment) {
            if (c == '\n' || c == '\r') {
                comment = false;
            }
        } else if (c == '%') {
            comment = true;
        } else if (!isPSSpace(c)) {
            break;
        }
    }
    if (c == EOF) {
        s->append(static_cast<char>(0xff));
    } else if (c == '{' || c == '}') {
        s->append(static_cast<char>(c));
    } else if (isNumberByte(c)) {
        s->append(static_cast<char>(c));
        while (isNumberByte(str->lookChar())) {
            s->append(static_cast<char>(str->getChar()));
        }
    } else {
        s->append(static_cast<char>(c));
        while (true) {
            c = str->lookChar();
            if (c == EOF ||
                !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
                break;
            }
            s->append(static_cast<char>(str->getChar()));
        }
    }
    return s;
}

void PostScriptFunction::resizeCode(int ptr)
{
    if (ptr < codeCapacity) {
        return;
    }
    // Steps of 64 for small programs; large ones grow by half so that copying stays linear.
    int step = codeCapacity / 2 > 64 ? (codeCapacity / 2) & ~63 : 64;
    int newCapacity = codeCapacity + step;
    while (newCapacity <= ptr) {
        newCapacity += step;
    }
    code = static_cast<PSObject*>(greallocn(code, newCapacity, sizeof(PSObject)));
    codeCapacity = newCapacity;
}

bool PostScriptFunction::parseCode(Stream* str, int* codePtr, int depth)
{
    while (true) {
        GString* tok = getToken(str);
        const char* p = tok->getCString();
        if (isNumberByte(static_cast<unsigned char>(p[0]))) {
            resizeCode(*codePtr);
            if (std::strchr(p, '.')) {
                code[*codePtr].type = psReal;
                code[*codePtr].real = parseReal(p);
            } else {
                code[*codePtr].type = psInt;
                code[*codePtr].intg = parseInt(p);
            }
            ++*codePtr;
            delete tok;
        } else if (!tok->cmp("{")) {
            delete tok;
            if (depth >= psMaxBlockDepth) {
                error(errSyntaxError, -1, "PostScript function nested too deeply");
                return false;
            }
            int opPtr = *codePtr;
            resizeCode(opPtr + 2);
            *codePtr += 3;
            if (!parseCode(str, codePtr, depth + 1)) {
                return false;
            }
            int elsePtr = -1;
            tok = getToken(str);
            if (!tok->cmp("{")) {
                delete tok;
                elsePtr = *codePtr;
                if (!parseCode(str, codePtr, depth + 1)) {
                    return false;
                }
                tok = getToken(str);
            }
            if (!tok->cmp("if")) {
                if (elsePtr >= 0) {
                    error(errSyntaxError, -1,
                          "Got 'if' operator with two blocks in PostScript function");
                    delete tok;
                    return false;
                }
                code[opPtr].type = psOperator;
                code[opPtr].op = psOpIf;
                code[opPtr + 1].type = psBlock; // never read
                code[opPtr + 1].blk = opPtr + 3;
                code[opPtr + 2].type = psBlock;
                code[opPtr + 2].blk = *codePtr;
            } else if (!tok->cmp("ifelse")) {
                if (elsePtr < 0) {
                    error(errSyntaxError, -1,
                          "Got 'ifelse' operator with one block in PostScript function");
                    delete tok;
                    return false;
                }
                code[opPtr].type = psOperator;
                code[opPtr].op = psOpIfelse;
                code[opPtr + 1].type = psBlock;
                code[opPtr + 1].blk = elsePtr;
                code[opPtr + 2].type = psBlock;
                code[opPtr + 2].blk = *codePtr;
            } else {
                error(errSyntaxError, -1, "Expected if/ifelse operator in PostScript function");
                delete tok;
                return false;
            }
            delete tok;
        } else if (!tok->cmp("}")) {
            delete tok;
            resizeCode(*codePtr);
            code[*codePtr].type = psOperator;
            code[*codePtr].op = psOpReturn;
            ++*codePtr;
            return true;
        } else {
            int op = lookupOp(p);
            if (op < 0) {
                error(errSyntaxError, -1, "Unknown operator '{0:t}' in PostScript function", tok);
                delete tok;
                return false;
            }
            delete tok;
            resizeCode(*codePtr);
            code[*codePtr].type = psOperator;
            code[*codePtr].op = op;
            ++*codePtr;
        }
    }
}
