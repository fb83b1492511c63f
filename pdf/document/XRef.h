#pragma once
// The cross-reference table, as far as objects and the parser need it: resolving a reference to
// an object, and the stream ends that a reconstruction records. Both are virtual so that a table
// can be stood in for (tests resolve references from an object list); the table over a real file
// (opening, reading tables and streams, reconstruction, decryption settings) extends this class.
#include "pdf/document/Object.h"

class XRef {
public:
    virtual ~XRef();

    // Fills obj with object (num, gen), parsed with the given recursion depth; the null object
    // when it cannot be reached. Answers obj, which the caller frees.
    virtual Object* fetch(int num, int gen, Object* obj, int recursion = 0);
    // After a reconstruction: the first recorded "endstream" position at or after streamStart.
    // False when there is none (always false for a table that was not reconstructed).
    virtual bool getStreamEnd(unsigned int streamStart, unsigned int* streamEnd);

protected:
    XRef();
};
