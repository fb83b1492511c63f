#pragma once
// Constant tables of the TrueType parser and its converters.

// The 258 glyph names of the standard Macintosh glyph order ('post' versions 1.0 to 2.5).
extern const char* const macGlyphNames[258];

// The tables a Type 42 font carries, in the order written, with whether each must be present.
struct T42Table {
    const char* tag;
    bool required;
};
constexpr int nT42Tables = 11;
extern const T42Table t42Tables[nT42Tables];

// A table tag's four characters as the big-endian number the directory stores.
inline unsigned int trueTypeTag(const char* tag)
{
    return (static_cast<unsigned int>(static_cast<unsigned char>(tag[0])) << 24) |
           (static_cast<unsigned int>(static_cast<unsigned char>(tag[1])) << 16) |
           (static_cast<unsigned int>(static_cast<unsigned char>(tag[2])) << 8) |
           static_cast<unsigned char>(tag[3]);
}
