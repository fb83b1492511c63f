#pragma once
// A PDF function: m input numbers to n output numbers. Read from a function dictionary, a
// function stream or the name "Identity", then evaluated many times (tint transforms, shading
// colours, transfer functions). Every problem found while reading is reported through error()
// and refuses the function; evaluation never fails.
class Dict;
class Object;

// Fixed limits of every function.
constexpr int funcMaxInputs = 32;
constexpr int funcMaxOutputs = 32;
// Nesting of function objects below the one a caller parses (stitching functions hold
// functions); parse() refuses a depth above this.
constexpr int funcMaxDepth = 8;

class Function {
public:
    Function();
    virtual ~Function();

    Function(const Function&) = delete;
    Function& operator=(const Function&) = delete;

    // A new function, owned by the caller, or null after an error() message. Callers outside
    // the functions themselves pass depth 0.
    static Function* parse(Object* funcObj, int depth = 0);

    // A new, independent function owned by the caller (tables, sub-functions, code and the
    // cache are duplicated).
    virtual Function* copy() = 0;
    // -1 for the identity, else the FunctionType (0, 2, 3 or 4).
    virtual int getType() = 0;
    // Reads inputCount values of in and writes outputCount values of out; both arrays have room
    // for funcMaxInputs / funcMaxOutputs values.
    virtual void transform(double* in, double* out) = 0;
    virtual bool isOk() = 0;

    int getInputSize() { return inputCount; }
    int getOutputSize() { return outputCount; }
    double getDomainMin(int i) { return domain[i][0]; }
    double getDomainMax(int i) { return domain[i][1]; }
    double getRangeMin(int i) { return range[i][0]; }
    double getRangeMax(int i) { return range[i][1]; }
    bool getHasRange() { return hasRange; }

    int inputCount;
    int outputCount;
    double domain[funcMaxInputs][2];
    double range[funcMaxOutputs][2];
    bool hasRange;

protected:
    // The shared part of construction: Domain and Range. False after an error() message.
    bool init(Dict* dict);
    // Copies the five shared fields from another function.
    void copyBase(const Function* from);
};
