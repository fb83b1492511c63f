#pragma once
// The font objects of one document as they were built from their dictionaries, so that every
// page of a worker does not parse the same fonts (and inflate the same embedded programs) again.
// The cache keeps each font untouched and resource levels get copies (GfxFont::copyForResource),
// because the scanner and the page parsers write into the fonts they use.
//
// Keys: a font dictionary reached through a reference is known by that reference; a font
// dictionary written directly inside a Font resource dictionary that has a reference is known
// by that reference and the font's name in it. A direct font inside a direct Font dictionary has
// no stable identity and is not cached.
//
// Ownership and threads: the cache belongs to one document (its cross-reference table) and one
// thread; it owns its fonts and deletes them when they are evicted or the cache goes. Fonts that
// failed to build are never cached, so a damaged dictionary is read (and reported) again by every
// resource level that uses it, as without the cache.
#include <cstddef>
#include <list>
#include <map>
#include <string>

class GfxFont;

struct GfxFontCacheKey {
    int num;
    int gen;
    // Empty for a font dictionary known by its own reference; otherwise the font's name in the
    // Font resource dictionary whose reference num/gen is.
    std::string name;

    bool operator<(const GfxFontCacheKey& o) const
    {
        if (num != o.num) {
            return num < o.num;
        }
        if (gen != o.gen) {
            return gen < o.gen;
        }
        return name < o.name;
    }
};

class GfxFontCache {
public:
    // Fonts kept at most. A document that draws with thousands of fonts keeps the recent ones;
    // the others are rebuilt when used again, as they would be without a cache.
    static constexpr int kMaxFonts = 128;
    // Bytes kept at most (estimated): composite fonts with large width tables and Unicode maps
    // must not push a worker past its memory budget. The newest font is always kept.
    static constexpr size_t kMaxBytes = 24u << 20;

    GfxFontCache() = default;
    ~GfxFontCache();

    GfxFontCache(const GfxFontCache&) = delete;
    GfxFontCache& operator=(const GfxFontCache&) = delete;

    // The font kept under key (owned by the cache, never to be handed to a scanner: copy it),
    // or null. A hit makes the font the most recently used.
    GfxFont* lookup(const GfxFontCacheKey& key);
    // Takes font over (a font that built ok) and keeps it under key, evicting the least
    // recently used fonts past the bounds. A font already kept under key is replaced.
    void insert(const GfxFontCacheKey& key, GfxFont* font);

    int getCount() const { return static_cast<int>(entries.size()); }
    size_t getBytes() const { return bytes; }

private:
    struct Entry {
        GfxFont* font;
        size_t size;
        std::list<GfxFontCacheKey>::iterator age;
    };

    void evict(std::map<GfxFontCacheKey, Entry>::iterator it);

    std::map<GfxFontCacheKey, Entry> entries;
    // Most recently used first.
    std::list<GfxFontCacheKey> ages;
    size_t bytes = 0;
};
