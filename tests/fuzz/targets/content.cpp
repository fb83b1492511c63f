// The lexer and parser over content-stream bytes, as the page interpreter reads them: once as
// one stream, once split over two streams of a Contents array (a token may straddle the cut).
#include <climits>
#include <vector>

#include "pdf/document/objects/Array.h"
#include "pdf/document/objects/Lexer.h"
#include "pdf/document/objects/Object.h"
#include "pdf/document/objects/Parser.h"
#include "pdf/streams/MemStream.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

// Enough objects for any seed; a longer input is the lexer's speed, not its safety.
constexpr int kMaxObjects = 100000;

volatile int sink;

void parseAll(Lexer* lexer)
{
    Parser parser(nullptr, lexer, 0);
    Object obj;
    for (int n = 0; n < kMaxObjects; ++n) {
        parser.getObj(&obj);
        if (obj.isEOF()) {
            obj.free();
            break;
        }
        sink = obj.getType();
        obj.free();
    }
}

} // namespace

VC_FUZZ_TARGET(content)(const uint8_t* data, size_t size)
{
    vcFuzzSetup();
    if (size > INT_MAX / 2) {
        return 0;
    }
    std::vector<char> bytes(data, data + size);
    char* buf = bytes.data();
    unsigned int len = static_cast<unsigned int>(size);

    // The parser takes the lexer over; the lexer takes the stream over.
    parseAll(new Lexer(nullptr, new MemStream(buf, 0, len, nullptr)));

    unsigned int cut = len ? static_cast<unsigned char>(buf[0]) % (len + 1) : 0;
    Object parts, part;
    parts.initArray(nullptr);
    parts.arrayAdd(part.initStream(new MemStream(buf, 0, cut, nullptr)));
    parts.arrayAdd(part.initStream(new MemStream(buf, cut, len - cut, nullptr)));
    parseAll(new Lexer(nullptr, &parts));
    parts.free();
    return 0;
}
