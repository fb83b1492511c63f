#pragma once
// Builds whole objects from the lexer's tokens with two tokens of look-ahead: arrays,
// dictionaries, indirect references and stream objects, whose data it cuts out of the underlying
// file as sub-streams. Strings and streams of an encrypted document are decrypted on the way.
#include "pdf/document/crypto/Decrypt.h"
#include "pdf/document/objects/Object.h"

class Lexer;
class Stream;
class XRef;

class Parser {
public:
    // Array and dictionary nesting followed by getObj; deeper brackets come back as "Cmd" objects.
    static const int kRecursionLimit = 500;

    // Takes lexerA over; xrefA (may be null) is not owned. Reads the first two tokens.
    Parser(XRef* xrefA, Lexer* lexerA, int allowStreamsA);
    ~Parser();

    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    // The next object into obj; answers obj, which the caller frees. With simpleOnly set, arrays
    // and dictionaries are not built. With a fileKey, strings and streams are decrypted with the
    // cipher, key length and the identity (objNum, objGen) of the object being read. recursion is
    // the nesting depth of the object being read (0 at top level).
    Object* getObj(Object* obj, int simpleOnly = 0, unsigned char* fileKey = nullptr,
                   CryptAlgorithm encAlgorithm = cryptRC4, int keyLength = 0, int objNum = 0,
                   int objGen = 0, int recursion = 0);

    // The lexer's current stream (not owned by the caller) and its position, for the content
    // scanner, which reads inline image data from that stream directly.
    Stream* getStream();
    unsigned int getPos();

private:
    // The dictionary in obj followed by "stream": a new stream (owned by the caller) that takes
    // the dictionary over, or null when it cannot be made.
    Stream* makeStream(Object* dict, unsigned char* fileKey, CryptAlgorithm encAlgorithm,
                       int keyLength, int objNum, int objGen, int recursion);
    void shift();

    XRef* xref;
    Lexer* lexer;
    bool allowStreams;
    Object buf1, buf2;
    int inlineImg;
};
