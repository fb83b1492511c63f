#pragma once
// Shared helpers of the font-program tests: reading files, the Debian font folders, a small
// builder of CFF programs, and byte sources for the stream identifier.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/ReadFile.h"
#include "tests/support/TempFolder.h"

namespace fofitest {

// A private folder for this test process, removed when it ends: shards of one program run at
// once, so a fixed name directly under the shared temporary folder would race.
inline const std::string& processFolder()
{
    static testsupport::TempFolder folder("vc-fofi");
    static const std::string path = folder.ok() ? folder.path() + "/" : std::string();
    return path;
}

inline const std::string kUrwType1Dir = "/usr/share/fonts/type1/urw-base35/";
inline const std::string kUrwOpenTypeDir = "/usr/share/fonts/opentype/urw-base35/";
inline const std::string kDejaVuDir = "/usr/share/fonts/truetype/dejavu/";
inline const std::string kFixtureDir = std::string(VC_FIXTURES_DIR) + "/fonts/";

inline std::string readBytes(const std::string& path)
{
    return testsupport::readFile(path);
}

inline bool writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

inline uint32_t be32(const std::string& s, size_t pos)
{
    return (uint32_t(uint8_t(s[pos])) << 24) | (uint32_t(uint8_t(s[pos + 1])) << 16) |
           (uint32_t(uint8_t(s[pos + 2])) << 8) | uint8_t(s[pos + 3]);
}

inline unsigned be16(const std::string& s, size_t pos)
{
    return (unsigned(uint8_t(s[pos])) << 8) | uint8_t(s[pos + 1]);
}

// The offset and length of an OpenType table, or {0, 0}.
inline std::pair<size_t, size_t> findTable(const std::string& font, const char* tag)
{
    unsigned n = be16(font, 4);
    for (unsigned i = 0; i < n; ++i) {
        size_t entry = 12 + 16 * i;
        if (font.compare(entry, 4, tag) == 0) {
            return {be32(font, entry + 8), be32(font, entry + 12)};
        }
    }
    return {0, 0};
}

// A byte source over a string that counts what it hands out.
struct CountingSource {
    const std::string* bytes;
    size_t pos = 0;

    static int getChar(void* data)
    {
        CountingSource* src = static_cast<CountingSource*>(data);
        if (src->pos >= src->bytes->size()) {
            return -1;
        }
        return uint8_t((*src->bytes)[src->pos++]);
    }
};

// A parser together with the bytes it reads, which must outlive it. Make builds the parser
// (FoFiType1::make or FoFiType1C::make); the parser may be null.
template <class Parser> struct HeldParser {
    std::string bytes;
    std::unique_ptr<Parser> parser;

    explicit HeldParser(std::string b) : bytes(std::move(b))
    {
        parser.reset(Parser::make(bytes.data(), int(bytes.size())));
    }
    HeldParser(const HeldParser&) = delete;
    HeldParser& operator=(const HeldParser&) = delete;

    Parser* operator->() const { return parser.get(); }
    Parser* get() const { return parser.get(); }
    bool operator==(std::nullptr_t) const { return !parser; }
};

template <class Parser> std::ostream& operator<<(std::ostream& os, const HeldParser<Parser>& p)
{
    return os << (p.parser ? "parser" : "null");
}

// --- CFF building ---------------------------------------------------------------------------

inline std::string u16(unsigned v)
{
    return std::string{char(v >> 8), char(v & 0xff)};
}

// A DICT integer operand in its 5-byte form, so that offsets have a fixed size.
inline std::string int5(int32_t v)
{
    uint32_t u = uint32_t(v);
    return std::string{char(29), char(u >> 24), char(u >> 16), char(u >> 8), char(u)};
}

// A DICT integer operand in its shortest form.
inline std::string dictInt(int v)
{
    if (v >= -107 && v <= 107) {
        return std::string(1, char(v + 139));
    }
    if (v >= -32768 && v <= 32767) {
        return std::string{char(28), char((v >> 8) & 0xff), char(v & 0xff)};
    }
    return int5(v);
}

inline std::string op(int code)
{
    if (code >= 0x0c00) {
        return std::string{char(12), char(code & 0xff)};
    }
    return std::string(1, char(code));
}

// An INDEX of the given entries, with offsets 4 bytes wide when needed.
inline std::string cffIndex(const std::vector<std::string>& entries)
{
    if (entries.empty()) {
        return u16(0);
    }
    size_t total = 1;
    for (const std::string& e : entries) {
        total += e.size();
    }
    int offSize = total <= 0xff ? 1 : total <= 0xffff ? 2 : 4;
    std::string out = u16(unsigned(entries.size()));
    out += char(offSize);
    size_t off = 1;
    auto putOff = [&](size_t v) {
        for (int i = offSize - 1; i >= 0; --i) {
            out += char((v >> (8 * i)) & 0xff);
        }
    };
    putOff(off);
    for (const std::string& e : entries) {
        off += e.size();
        putOff(off);
    }
    for (const std::string& e : entries) {
        out += e;
    }
    return out;
}

// The pieces of a synthetic CFF program. Offsets of the blocks are filled in by build();
// a negative predefined value leaves the operator out.
struct CffSpec {
    std::string prefix; // stray bytes before the header
    std::string name = "TestFont";
    std::string topDictHead; // Top DICT bytes before the generated offsets (e.g. ROS)
    std::vector<std::string> strings;
    int nGsubrs = 0;
    std::vector<std::string> gsubrData; // global subroutines; overrides nGsubrs when not empty
    int nGlyphs = 3;
    std::vector<std::string> charStringData; // the glyphs' charstrings; empty: each "endchar"
    bool withCharStrings = true;
    std::string charset; // raw charset; empty: charsetPredef
    int charsetPredef = 0;
    std::string encoding; // raw encoding; empty: encodingPredef
    int encodingPredef = -1;
    std::string privateDict;          // raw Private DICT; empty: no Private operator
    std::vector<std::string> fdArray; // raw font dictionaries (CID-keyed fonts)
    bool withFDArray = false;
    std::string fdSelect; // raw FDSelect; empty: none
};

inline std::string buildCff(const CffSpec& spec)
{
    std::string header{char(1), char(0), char(4), char(4)};
    std::string nameIdx = cffIndex({spec.name});
    std::string stringIdx = cffIndex(spec.strings);
    std::vector<std::string> gsubrs(size_t(spec.nGsubrs), std::string());
    std::string gsubrIdx;
    if (!spec.gsubrData.empty()) {
        gsubrIdx = cffIndex(spec.gsubrData);
    } else if (spec.nGsubrs > 0) {
        // Empty subroutines: every offset is 1.
        gsubrIdx = u16(unsigned(spec.nGsubrs)) + char(1) + std::string(size_t(spec.nGsubrs) + 1, 1);
    } else {
        gsubrIdx = u16(0);
    }

    // The Top DICT's size does not depend on the offsets it holds.
    auto topDict = [&](int charsetOff, int encodingOff, int charStringsOff, int privateOff,
                       int fdArrayOff, int fdSelectOff) {
        std::string d = spec.topDictHead;
        d += int5(charsetOff) + op(15);
        if (spec.encodingPredef >= 0 || !spec.encoding.empty()) {
            d += int5(encodingOff) + op(16);
        }
        if (spec.withCharStrings) {
            d += int5(charStringsOff) + op(17);
        }
        if (!spec.privateDict.empty()) {
            d += int5(int(spec.privateDict.size())) + int5(privateOff) + op(18);
        }
        if (spec.withFDArray) {
            d += int5(fdArrayOff) + op(0x0c24);
        }
        if (!spec.fdSelect.empty()) {
            d += int5(fdSelectOff) + op(0x0c25);
        }
        return d;
    };
    size_t topSize = cffIndex({topDict(0, 0, 0, 0, 0, 0)}).size();
    size_t pos = header.size() + nameIdx.size() + topSize + stringIdx.size() + gsubrIdx.size();

    std::vector<std::string> glyphs(size_t(spec.nGlyphs), std::string(1, char(14)));
    if (!spec.charStringData.empty()) {
        glyphs = spec.charStringData;
    }
    std::string charStrings = cffIndex(glyphs);
    int charStringsOff = int(pos);
    pos += charStrings.size();
    int charsetOff = spec.charset.empty() ? spec.charsetPredef : int(pos);
    pos += spec.charset.size();
    int encodingOff = spec.encoding.empty() ? spec.encodingPredef : int(pos);
    pos += spec.encoding.size();
    int privateOff = int(pos);
    pos += spec.privateDict.size();
    // Font dictionaries point at one shared Private DICT placed after them: their text is
    // taken as given.
    std::string fdArray = cffIndex(spec.fdArray);
    int fdArrayOff = int(pos);
    pos += spec.withFDArray ? fdArray.size() : 0;
    int fdSelectOff = int(pos);

    std::string out = spec.prefix + header + nameIdx +
                      cffIndex({topDict(charsetOff, encodingOff, charStringsOff, privateOff,
                                        fdArrayOff, fdSelectOff)}) +
                      stringIdx + gsubrIdx + charStrings + spec.charset + spec.encoding +
                      spec.privateDict;
    if (spec.withFDArray) {
        out += fdArray;
    }
    out += spec.fdSelect;
    return out;
}

// The Top DICT head of a CID-keyed font: ROS Adobe Identity 0 through standard strings.
inline std::string rosHead()
{
    // SIDs 391 and 392 would need strings; the standard "001.000" (379) keeps it short.
    return dictInt(379) + dictInt(379) + dictInt(0) + op(0x0c1e);
}

} // namespace fofitest
