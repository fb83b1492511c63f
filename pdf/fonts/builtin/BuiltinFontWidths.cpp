#include "pdf/fonts/builtin/BuiltinFontWidths.h"

#include <cstring>

#include "pdf/document/base/gmem.h"

BuiltinFontWidths::BuiltinFontWidths(const BuiltinFontWidth* widths, int sizeA)
    : entries(nullptr), tab(nullptr), size(sizeA > 0 && widths ? sizeA : 0)
{
    if (size == 0) {
        return;
    }
    entries = (BuiltinFontWidth*)gmallocn(size, sizeof(BuiltinFontWidth));
    tab = (BuiltinFontWidth**)gmallocn(size, sizeof(BuiltinFontWidth*));
    for (int i = 0; i < size; ++i) {
        tab[i] = nullptr;
    }
    for (int i = 0; i < size; ++i) {
        BuiltinFontWidth* entry = &entries[i];
        entry->name = widths[i].name;
        entry->width = widths[i].width;
        unsigned int bucket = bucketOf(entry->name);
        entry->next = tab[bucket];
        tab[bucket] = entry;
    }
}

BuiltinFontWidths::~BuiltinFontWidths()
{
    gfree(tab);
    gfree(entries);
}

bool BuiltinFontWidths::getWidth(const char* name, unsigned short* width) const
{
    if (size == 0 || !name) {
        return false;
    }
    for (const BuiltinFontWidth* entry = tab[bucketOf(name)]; entry; entry = entry->next) {
        if (!strcmp(entry->name, name)) {
            *width = entry->width;
            return true;
        }
    }
    return false;
}

unsigned int BuiltinFontWidths::bucketOf(const char* name) const
{
    unsigned int h = 0;
    for (const unsigned char* p = (const unsigned char*)name; *p; ++p) {
        h = h * 17 + *p;
    }
    return h % (unsigned int)size;
}
