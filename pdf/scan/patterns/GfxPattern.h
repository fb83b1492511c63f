#pragma once
// A pattern of a page's resources: 1 tiling, 2 shading. Immutable after parsing; the graphics
// state owns the current fill and stroke patterns and copies them with the state.
class Object;

class GfxPattern {
public:
    GfxPattern(int typeA, const char* nameA);
    virtual ~GfxPattern();

    GfxPattern(const GfxPattern&) = delete;
    GfxPattern& operator=(const GfxPattern&) = delete;

    // A new pattern owned by the caller, or null (silently for an unknown PatternType).
    static GfxPattern* parse(Object* obj);

    // A new, independent pattern owned by the caller.
    virtual GfxPattern* copy() = 0;

    int getType() { return type; }
    // Cut to 63 bytes.
    void setName(const char* nameA);

    char name[64];
    int type;
};
