#pragma once
// The operand stack of a PostScript calculator function: booleans, integers and reals. Every
// failing check reports its message through error() and the operation goes on with a fallback
// value, so a program always runs to its end.

// Entries of the stack.
constexpr int psStackSize = 100;

enum PSObjectType {
    psBool,     // 0
    psInt,      // 1
    psReal,     // 2
    psOperator, // 3
    psBlock     // 4
};

// A value of the stack or an entry of compiled code.
struct PSObject {
    PSObjectType type;
    union {
        int booln;   // psBool
        int intg;    // psInt
        double real; // psReal
        int op;      // psOperator
        int blk;     // psBlock
    };
};

class PSStack {
public:
    PSStack() : sp(psStackSize) { }

    void pushBool(int booln);
    void pushInt(int intg);
    void pushReal(double real);
    // false (or 0) after "Stack underflow ..." or "Type mismatch ..."; a mismatched entry stays.
    int popBool();
    int popInt();
    // An integer or a real, as a double.
    double popNum();
    // Whether an entry exists and, for the second form, its kind.
    bool empty() { return sp == psStackSize; }
    int count() { return psStackSize - sp; }
    bool topIsInt() { return sp < psStackSize && stack[sp].type == psInt; }
    bool topTwoAreInts()
    {
        return sp < psStackSize - 1 && stack[sp].type == psInt && stack[sp + 1].type == psInt;
    }
    bool topIsReal() { return sp < psStackSize && stack[sp].type == psReal; }
    bool topTwoAreNums()
    {
        return sp < psStackSize - 1 && (stack[sp].type == psInt || stack[sp].type == psReal) &&
               (stack[sp + 1].type == psInt || stack[sp + 1].type == psReal);
    }
    // Pushes the top n entries again; n outside 0..count() reports and does nothing.
    void copy(int n);
    // Moves the top entry below the other n - 1 of the group, j times.
    void roll(int n, int j);
    // Pushes the entry i places below the top (0 = the top); i outside the stack reports and
    // pushes nothing.
    void index(int i);
    // Removes the top entry; "Stack underflow ..." on an empty stack.
    void pop();

private:
    bool checkOverflow(int n = 1);
    bool checkUnderflow();
    bool checkType(PSObjectType t1, PSObjectType t2);

    PSObject stack[psStackSize];
    int sp; // index of the top entry; psStackSize when empty
};
