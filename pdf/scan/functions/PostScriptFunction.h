#pragma once
// FunctionType 4: a program in the PostScript calculator language, compiled once into a flat
// array of entries (conditionals become jumps) and run on a PSStack at every evaluation.
#include "pdf/scan/functions/Function.h"
#include "pdf/scan/functions/PSStack.h"

class GString;
class Stream;

// Nesting of "{" blocks a program may use: compiling and running recurse once per level.
constexpr int psMaxBlockDepth = 100;

class PostScriptFunction : public Function {
public:
    // funcObj must be a stream; dict is its dictionary. Leaves isOk() false after a message.
    PostScriptFunction(Object* funcObj, Dict* dict);
    ~PostScriptFunction() override;

    // Owned by the caller, with its own code and cache.
    Function* copy() override { return new PostScriptFunction(this); }
    int getType() override { return 4; }
    void transform(double* in, double* out) override;
    bool isOk() override { return ok; }

private:
    explicit PostScriptFunction(PostScriptFunction* func);

    // The next token of the program; a new string owned by the caller. At the end of the data
    // the token is the single byte 255.
    GString* getToken(Stream* str);
    // Compiles one block from *codePtr, leaving *codePtr just after it. depth counts the blocks
    // open around it.
    bool parseCode(Stream* str, int* codePtr, int depth);
    // Makes sure an entry can be written at index ptr.
    void resizeCode(int ptr);
    // Runs the code from codePtr up to its return entry.
    void exec(PSStack* stack, int codePtr);
    // Runs one operator that is neither a jump nor a return.
    void execOperator(PSStack* stack, int op);

    PSObject* code;
    int codeCapacity;
    double lastInput[funcMaxInputs];
    double lastOutput[funcMaxOutputs];
    bool ok;
};
