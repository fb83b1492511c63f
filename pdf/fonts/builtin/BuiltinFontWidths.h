#pragma once
// Glyph widths of one standard font, looked up by glyph name.

// One (glyph name, width in 1/1000 em) pair; `next` chains the entries of a hash bucket.
struct BuiltinFontWidth {
    const char* name;
    unsigned short width;
    BuiltinFontWidth* next;
};

class BuiltinFontWidths {
public:
    // Copies the `size` entries of `widths` into buckets of its own; the names stay borrowed
    // from the caller's table, which must outlive this object (the tables are static).
    BuiltinFontWidths(const BuiltinFontWidth* widths, int size);
    ~BuiltinFontWidths();
    BuiltinFontWidths(const BuiltinFontWidths&) = delete;
    BuiltinFontWidths& operator=(const BuiltinFontWidths&) = delete;

    // True, with the width in *width, when the table holds exactly this name.
    bool getWidth(const char* name, unsigned short* width) const;
    int getSize() const { return size; }

private:
    unsigned int bucketOf(const char* name) const;

    BuiltinFontWidth* entries; // owned copies, linked through `next`
    BuiltinFontWidth** tab;    // `size` bucket heads, pointing into `entries`
    int size;
};
