/*
 * Keeps fonts in a map and their keys in a list ordered by use, each map entry holding its key's
 * list position so that a hit or an eviction needs no search through the list.
 */
#include "pdf/fonts/objects/GfxFontCache.h"

#include "pdf/fonts/objects/GfxFont.h"

GfxFontCache::~GfxFontCache()
{
    for (auto& e : entries) {
        delete e.second.font;
    }
}

GfxFont* GfxFontCache::lookup(const GfxFontCacheKey& key)
{
    auto it = entries.find(key);
    if (it == entries.end()) {
        return nullptr;
    }
    ages.splice(ages.begin(), ages, it->second.age);
    return it->second.font;
}

void GfxFontCache::insert(const GfxFontCacheKey& key, GfxFont* font)
{
    auto old = entries.find(key);
    if (old != entries.end()) {
        evict(old);
    }
    const size_t size = font->estimatedSize();
    // The key enters the list first because the map entry stores its position.
    ages.push_front(key);
    try {
        entries.emplace(key, Entry{font, size, ages.begin()});
    } catch (...) {
        ages.pop_front();
        delete font;
        throw;
    }
    bytes += size;
    while (entries.size() > 1 &&
           (entries.size() > static_cast<size_t>(kMaxFonts) || bytes > kMaxBytes)) {
        evict(entries.find(ages.back()));
    }
}

void GfxFontCache::evict(std::map<GfxFontCacheKey, Entry>::iterator it)
{
    bytes -= it->second.size;
    delete it->second.font;
    // The list position is read from the map entry, so the entry is erased last.
    ages.erase(it->second.age);
    entries.erase(it);
}
