#pragma once
// Builds small TrueType programs table by table for the parser's edge cases, and edits real
// ones (dropping a table, replacing its bytes).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace fofitest {

inline void be16put(std::string& s, unsigned v)
{
    s.push_back(static_cast<char>((v >> 8) & 0xff));
    s.push_back(static_cast<char>(v & 0xff));
}

inline void be32put(std::string& s, uint32_t v)
{
    be16put(s, v >> 16);
    be16put(s, v & 0xffff);
}

struct TrueTypeBuilder {
    // Tables in tag order (the directory's order); values are the raw table bytes.
    std::map<std::string, std::string> tables;

    // A font of nGlyphs empty glyphs with the tables every TrueType font needs.
    static TrueTypeBuilder minimal(int nGlyphs)
    {
        TrueTypeBuilder b;
        std::string head(54, '\0');
        head[2] = 0; // version 1.0
        head[1] = 1;
        head[18] = 0x04; // unitsPerEm 1024
        head[19] = 0x00;
        b.tables["head"] = head;
        std::string hhea(36, '\0');
        hhea[1] = 1;
        hhea[34] = static_cast<char>(nGlyphs >> 8);
        hhea[35] = static_cast<char>(nGlyphs & 0xff);
        b.tables["hhea"] = hhea;
        std::string maxp;
        be32put(maxp, 0x00005000);
        be16put(maxp, static_cast<unsigned>(nGlyphs));
        b.tables["maxp"] = maxp;
        std::string hmtx;
        for (int i = 0; i < nGlyphs; ++i) {
            be16put(hmtx, 500);
            be16put(hmtx, 0);
        }
        b.tables["hmtx"] = hmtx;
        std::string loca;
        for (int i = 0; i <= nGlyphs; ++i) {
            be16put(loca, 0);
        }
        b.tables["loca"] = loca;
        b.tables["glyf"] = std::string(4, '\0');
        return b;
    }

    std::string build(uint32_t version = 0x00010000) const
    {
        std::string out;
        be32put(out, version);
        be16put(out, static_cast<unsigned>(tables.size()));
        be16put(out, 0);
        be16put(out, 0);
        be16put(out, 0);
        size_t offset = 12 + 16 * tables.size();
        std::string body;
        for (const auto& [tag, bytes] : tables) {
            out += tag.substr(0, 4);
            be32put(out, 0);
            be32put(out, static_cast<uint32_t>(offset + body.size()));
            be32put(out, static_cast<uint32_t>(bytes.size()));
            body += bytes;
            while (body.size() % 4) {
                body.push_back('\0');
            }
        }
        return out + body;
    }
};

// A 'name' table of the given records (platform, encoding, language, id, bytes), strings in order.
struct NameRecord {
    unsigned platform, encoding, language, id;
    std::string bytes;
    int length = -1; // the record's length field when not the size of bytes
};

inline std::string nameTable(const std::vector<NameRecord>& records)
{
    std::string t;
    be16put(t, 0);
    be16put(t, static_cast<unsigned>(records.size()));
    be16put(t, static_cast<unsigned>(6 + 12 * records.size()));
    std::string strings;
    for (const NameRecord& r : records) {
        be16put(t, r.platform);
        be16put(t, r.encoding);
        be16put(t, r.language);
        be16put(t, r.id);
        be16put(t, static_cast<unsigned>(r.length >= 0 ? static_cast<size_t>(r.length)
                                                       : r.bytes.size()));
        be16put(t, static_cast<unsigned>(strings.size()));
        strings += r.bytes;
    }
    return t + strings;
}

// UTF-16BE of an ASCII text.
inline std::string utf16be(const std::string& ascii)
{
    std::string s;
    for (char c : ascii) {
        be16put(s, static_cast<unsigned char>(c));
    }
    return s;
}

} // namespace fofitest
